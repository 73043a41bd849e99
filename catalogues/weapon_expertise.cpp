/*
 * Supplies the accepted weapon expertise tokens and the explanation text for the five codes, both
 * in cp1251. Each is built once into a function-local static and returned by reference.
 */
#include "catalogues/weapon_expertise.h"

#include "text/cp1251.h"

namespace prodex {
namespace {

std::string cp(const char8_t* utf8) {
  return utf8ToCp1251(reinterpret_cast<const char*>(utf8));
}

// Explanation text whose lines end in CR LF, with the code lines indented by two TABs;
// weaponExpertiseExplanation converts it to cp1251 once.
const char8_t* const kEnglish =
    u8"\tThe authors of the KELM proposal while describing weapon or dual use technology \r\n"
    u8"expertise in the <personal commitments> section should select one of the following \r\n"
    u8"definitions (only corresponding code number should be inserted into the table). \r\n"
    u8"\r\n"
    u8"\t\t1.\tMissile,\r\n"
    u8"\t\t2.\tChemical,\r\n"
    u8"\t\t3.\tBiological,\r\n"
    u8"\t\t4.\tNuclear,\r\n"
    u8"\t\t5.\tOther.\r\n"
    u8"\r\n"
    u8"\tCategory I of project participants shall exclusively imply university or university \r\n"
    u8"equivalent graduates and other people that occupy engineering, technical and scientific \r\n"
    u8"positions. \r\n";

const char8_t* const kRussian =
    u8"\tПри описании опыта работы в оружейных технологиях или технологиях двойного применения \r\n"
    u8"в разделе <индивидуальные обязательства> авторы предложений по проектам КЕЛМ должны выбрать \r\n"
    u8"одно из нижеследующих обозначений (в таблице указывается только соответствующий цифровой код):\r\n"
    u8"\r\n"
    u8"\t\t1.\tРакетные,\r\n"
    u8"\t\t2.\tХимические,\r\n"
    u8"\t\t3.\tБиологические,\r\n"
    u8"\t\t4.\tЯдерные,\r\n"
    u8"\t\t5.\tПрочие.\r\n"
    u8"\r\n"
    u8"\tК первой категории участников проекта относятся только специалисты с высшим \r\n"
    u8"образованием и друге специалисты, которые занимают инженерно-технические или научные\r\n"
    u8"должности.\r\n";

}  // namespace

const std::array<std::string, weaponExpertiseCount + 1>& weaponExpertiseCodes() {
  // Index 0 is empty, 1 to 5 are the digit codes, 6 to 8 are three spellings of "Other" and 9 to
  // 11 are the same three in Russian. The Russian ones are converted so they match cp1251 text
  // byte for byte.
  static const std::array<std::string, weaponExpertiseCount + 1> codes = {
      "", "1", "2", "3", "4", "5", "Other", "OTHER", "other", cp(u8"Прочие"), cp(u8"ПРОЧИЕ"), cp(u8"прочие")};
  return codes;
}

// Any language but Russian gets the English text.
const std::string& weaponExpertiseExplanation(Language language) {
  static const std::string en = cp(kEnglish);
  static const std::string ru = cp(kRussian);
  return language == Language::Russian ? ru : en;
}

}  // namespace prodex
