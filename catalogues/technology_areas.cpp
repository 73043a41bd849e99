/*
 * Keeps the technology area catalogue as one ordered table in which field headings, marked by
 * number 0, are followed by their coded areas numbered 1 to 124, and derives two products from it.
 * technologyAreaCodes turns the table into an array indexed by area number. technologyAreaListing
 * renders the table as cp1251 text in English or Russian for the text panel. Both are built on
 * first use into function-local statics and returned by reference, so every caller shares the same
 * objects and the table is walked once per product.
 */
#include "catalogues/technology_areas.h"

#include "text/cp1251.h"

namespace prodex {
namespace {

// A row without a number is a field heading. The TAB counts line the codes
// up in the text panel.
struct Row {
  // Area number: 1 to 124 for coded rows and 0 for a field heading. Both buildListing and
  // technologyAreaCodes branch on zero, so a coded row given 0 would be printed as a heading and
  // left out of the codes array.
  int number;
  // Null on heading rows; it is read only when number is above zero, so a null here is never
  // appended or copied.
  const char* code;
  const char8_t* english;
  // Count of TABs placed between the English name and the code. Longer names get fewer, for
  // example 1 after "Cytology, Genetics and Molecular Biology" against 4 after "Biochemistry".
  // Headings carry 0 and never use it.
  int englishTabs;
  const char8_t* russian;
  // Counted separately from the English count because the Russian names differ in length, as with
  // 3 for the cytology row against 1 in English.
  int russianTabs;
};

// Rows in the order they appear in the listing, since buildListing prints them as they stand; each
// heading is printed above the coded rows that follow it up to the next heading. Numbers must stay
// within 1 to technologyAreaCount, because technologyAreaCodes writes them into a fixed-size array
// by index.
const Row kRows[] = {
    {0, nullptr, u8"Biotechnology", 0, u8"Биотехнологии", 0},
    {1, "BIO-CGM", u8"Cytology, Genetics and Molecular Biology", 1, u8"Цитология, генетика и молекулярная биология", 3},
    {2, "BIO-CHM", u8"Biochemistry", 4, u8"Биохимия", 7},
    {3, "BIO-MIB", u8"Microbiology", 4, u8"Микробиология", 7},
    {4, "BIO-RAD", u8"Radiobiology", 4, u8"Радиобиология", 7},
    {5, "BIO-OTH", u8"Other", 5, u8"Прочие", 8},
    {6, "BIO-DIV", u8"Biodiversity", 4, u8"Биоразнообразие", 7},
    {7, "BIO-IND", u8"Industrial Biotechnology", 3, u8"Промышленная биотехнология", 5},
    {8, "BIO-INF", u8"Bioinformatics", 4, u8"Биоинформатика", 7},
    {9, "BIO-REM", u8"Bioremediation", 4, u8"Биоремедиация", 7},
    {10, "BIO-SFS", u8"Biosafety and BioSecurity", 3, u8"Биобезопасность и биозащита", 5},
    {0, nullptr, u8"Medicine", 0, u8"Медицина", 0},
    {11, "MED-DID", u8"Diagnostics & Devices", 3, u8"Диагностика и приборы", 6},
    {12, "MED-DIS", u8"Disease Surveillance", 3, u8"Мониторинг заболеваний", 6},
    {13, "MED-DRG", u8"Drug Discovery", 4, u8"Разработка лекарственных препаратов", 4},
    {14, "MED-RAD", u8"Radiomedicine", 4, u8"Радиомедицина", 7},
    {15, "MED-VAC", u8"Vaccines", 5, u8"Вакцины", 8},
    {16, "MED-OTH", u8"Other", 5, u8"Прочие", 8},
    {0, nullptr, u8"Agriculture", 0, u8"Сельское хозяйство", 0},
    {17, "AGR-DIG", u8"Diagnostics", 4, u8"Диагностика", 7},
    {18, "AGR-DIS", u8"Disease Surveillance", 3, u8"Контроль за заболеваниями", 5},
    {19, "AGR-FOD", u8"Food & Nutrition", 4, u8"Питание", 8},
    {20, "AGR-PPR", u8"Plant Protection", 4, u8"Защита растений", 7},
    {21, "AGR-VTH", u8"Vaccines and Theraupetics", 3, u8"Вакцинация и лечение", 6},
    {22, "ARG-OTH", u8"Other", 5, u8"Прочие", 8},
    {0, nullptr, u8"Chemistry", 0, u8"Химия", 0},
    {23, "CHE-ANL", u8"Analytical Chemistry", 4, u8"Аналитическая химия", 6},
    {24, "CHE-IND", u8"Industrial Chemistry and Chemical Process Eng.", 1,
     u8"Промышленная химия и технологии химических процессов", 2},
    {25, "CHE-POL", u8"Polymer Chemistry", 4, u8"Химия полимеров", 7},
    {26, "CHE-RAD", u8"Photo and Radiation Chemistry", 2, u8"Фотохимия и радиохимия", 6},
    {27, "CHE-SYN", u8"Basic and Synthetic Chemistry", 3, u8"Общая химия и химический синтез", 5},
    {28, "CHE-THE", u8"Physical and Theoretical Chemistry", 2, u8"Физическая и теоретическая химия", 5},
    {29, "CHE-OTH", u8"Other", 5, u8"Прочие", 8},
    {30, "CHE-CAA", u8"Control and Accounting", 3, u8"Учет и контроль", 7},
    {31, "CHE-DAC", u8"Destruction and Conversion", 3, u8"Уничтожение и конверсия", 6},
    {32, "CHE-SAS", u8"Safety and Security", 4, u8"Безопасность и защита", 6},
    {0, nullptr, u8"Environment", 0, u8"Экология", 0},
    {33, "ENV-APC", u8"Air Pollution and Control", 3, u8"Загрязнения и контроль за состоянием атмосферы", 3},
    {34, "ENV-EHS", u8"Environmental Health and Safety", 2, u8"Здоровое состояние и безопасность окружающей среды", 2},
    {35, "ENV-MIN", u8"Monitoring and Instrumentation", 2, u8"Мониторинг и контрольно-измерительные приборы", 3},
    {36, "ENV-MRA", u8"Modeling and Risk Assessment", 2, u8"Моделирование и анализ рисков", 5},
    {37, "ENV-RED", u8"Reclamation and Decontamination", 2, u8"Дезактивация и реабилитация территорий", 4},
    {38, "ENV-RWT", u8"Radioactive Waste Treatment", 3, u8"Обработка радиоактивных отходов", 5},
    {39, "ENV-SEM", u8"Seismic Monitoring", 4, u8"Сейсмический мониторинг", 6},
    {40, "ENV-SPC", u8"Solid Waste Pollution and Control", 2, u8"Загрязнения твердыми отходами и контроль", 4},
    {41, "ENV-WDS", u8"Waste Disposal", 4, u8"Захоронение отходов", 6},
    {42, "ENV-WPC", u8"Water Pollution and Control", 3, u8"Загрязнения и контроль водной среды", 4},
    {43, "ENV-OTH", u8"Other", 5, u8"Прочие", 8},
    {44, "ENV-DMT", u8"Dangerous Materials Transportation", 2, u8"Транспортировка опасных материалов", 4},
    {0, nullptr, u8"Fission Reactors", 0, u8"Ядерные реакторы", 0},
    {45, "FIR-DEC", u8"Decommissioning", 4, u8"Вывод из эксплуатации", 6},
    {46, "FIR-ENG", u8"Reactor Engineering and NPP", 3, u8"Реакторные технологии и АЭС", 5},
    {47, "FIR-EXP", u8"Experiments", 4, u8"Эксперименты", 7},
    {48, "FIR-FUC", u8"Fuel Cycle", 4, u8"Топливный цикл", 7},
    {49, "FIR-FUE", u8"Reactor Fuels and Fuel Engineering", 2, u8"Реакторное топливо и топливные технологии", 4},
    {50, "FIR-INS", u8"Nuclear Instrumentation", 3, u8"Ядерное приборостроение", 6},
    {51, "FIR-ISO", u8"Isotopes", 5, u8"Изотопы", 8},
    {52, "FIR-MAT", u8"Materials and Materials Conversion", 2, u8"Материаловедение и конверсия материалов", 4},
    {53, "FIR-MOD", u8"Modeling", 5, u8"Моделирование", 7},
    {54, "FIR-NOT", u8"Nuclear and Other Technical Data", 2, u8"Ядерные и прочие технические данные", 4},
    {55, "FIR-NSS", u8"Nuclear Safety and Safeguarding", 2, u8"Ядерная безопасность и системы гарантий", 4},
    {56, "FIR-REA", u8"Reactor Concept", 4, u8"Реакторные концепции", 6},
    {57, "FIR-OTH", u8"Other", 5, u8"Прочие", 8},
    {58, "FIR-CAA", u8"Control and Accounting", 3, u8"Учет и контроль", 7},
    {59, "FIR-PSS", u8"Physical Safety and Security at Facilities", 2, u8"Физическая безопасность и защита объектов",
     4},
    {0, nullptr, u8"Fusion", 0, u8"Ядерный синтез", 0},
    {60, "FUS-HSF", u8"Hybrid Systems and Fuel Cycle", 2, u8"Гибридные системы и топливные циклы", 4},
    {61, "FUS-ICS", u8"Inertial Confinement Systems", 3, u8"Системы инерциального удержания плазмы", 4},
    {62, "FUS-MCS", u8"Magnetic Confinement Systems", 2, u8"Системы магнитного удержания плазмы", 4},
    {63, "FUS-PLA", u8"Plasma Physics", 4, u8"Физика плазмы", 7},
    {64, "FUS-OTH", u8"Other", 5, u8"Прочие", 8},
    {0, nullptr, u8"Information and Communications", 0, u8"Информатика и телекоммуникации", 0},
    {65, "INF-COM", u8"High Performance Computing and Networking", 1,
     u8"Высокопроизводительные компьютерные и сетевые технологии", 2},
    {66, "INF-DAT", u8"Data Storage and Peripherals", 3, u8"Хранение данных и периферийные устройства", 4},
    {67, "INF-ELE", u8"Microelectronics and Opto-electronics", 2, u8"Микроэлектроника и оптоэлектроника", 4},
    {68, "INF-IMA", u8"High-Definition Imaging and Displays", 2, u8"Визуализация высокой четкости и дисплеи", 4},
    {69, "INF-SIG", u8"Sensors and Signal Processing", 2, u8"Датчики и обработка сигналов", 5},
    {70, "INF-SOF", u8"Software", 5, u8"Программное обеспечение", 6},
    {71, "INF-OTH", u8"Other", 5, u8"Прочие", 8},
    {0, nullptr, u8"Instrumentation", 0, u8"Приборостроение", 0},
    {72, "INS-DET", u8"Detection Devices", 4, u8"Детектирующие устройства", 6},
    {73, "INS-MEA", u8"Measuring Instruments", 3, u8"Измерительная техника", 6},
    {74, "INS-OTH", u8"Other", 5, u8"Прочие", 8},
    {0, nullptr, u8"Manufacturing Technology", 0, u8"Производственные технологии", 0},
    {75, "MAN-COM", u8"CAD and CAM", 4, u8"САПР и АСУП", 7},
    {76, "MAN-MAT", u8"Engineering Materials", 3, u8"Технологические материалы", 5},
    {77, "MAN-MCH", u8"Machinery and Tools", 3, u8"Станки и инструменты", 6},
    {78, "MAN-MPS", u8"Manufacturing, Planning, Processing and Control", 1,
     u8"Производство, планирование, техпроцессы и управление", 2},
    {79, "MAN-PDM", u8"Plant Design and Maintenance", 2, u8"Проектирование и эксплуатация производств", 4},
    {80, "MAN-ROB", u8"Robotics", 5, u8"Робототехника", 7},
    {81, "MAN-TRI", u8"Tribology", 5, u8"Трибология", 7},
    {82, "MAN-OTH", u8"Other", 5, u8"Прочие", 8},
    {0, nullptr, u8"Materials", 0, u8"Материаловедение", 0},
    {83, "MAT-ALL", u8"High Performance Metals and Alloys", 2, u8"Металлы и сплавы с улучшенными характеристиками", 3},
    {84, "MAT-CER", u8"Ceramics", 5, u8"Керамика", 7},
    {85, "MAT-COM", u8"Composites", 4, u8"Композиты", 7},
    {86, "MAT-ELE", u8"Organic Materials and Plastics", 3, u8"Органические материалы и пластмассы", 4},
    {87, "MAT-EXP", u8"Explosives", 4, u8"Взрывчатые вещества", 6},
    {88, "MAT-SYN", u8"Materials Synthesis and Processing", 2, u8"Синтез и обработка материалов", 5},
    {89, "MAT-OTH", u8"Other", 5, u8"Прочие", 8},
    {90, "MAT-CAA", u8"Control and Accounting", 3, u8"Учет и контроль", 7},
    {0, nullptr, u8"Non-Nuclear Energy", 0, u8"Неядерная энергетика", 0},
    {91, "NNE-BCM", u8"Batteries and Components", 3, u8"Батареи и их компоненты", 6},
    {92, "NNE-EPP", u8"Electric Power Production", 3, u8"Производство электроэнергии", 5},
    {93, "NNE-FCN", u8"Fuel Conversion", 4, u8"Конверсия топлива", 6},
    {94, "NNE-FUE", u8"Fuels", 5, u8"Виды топлива", 7},
    {95, "NNE-GEN", u8"Geothermal Energy", 4, u8"Геотермическая энергия", 6},
    {96, "NNE-HCS", u8"Heating and Cooling Systems", 3, u8"Системы обогрева и охлаждения", 5},
    {97, "NNE-MEC", u8"Miscellaneous Energy Conversion", 2, u8"Преобразование различных видов энергии", 4},
    {98, "NNE-SOL", u8"Solar Energy", 4, u8"Солнечная энергия", 6},
    {99, "NNE-OTH", u8"Other", 5, u8"Прочие", 8},
    {0, nullptr, u8"Other", 0, u8"Прочие", 0},
    {100, "OTH-BIT", u8"Building Industry Technology", 3, u8"Строительные технологии", 6},
    {101, "OTH-ELE", u8"Electrotechnology", 4, u8"Электротехника", 7},
    {102, "OTH-OTH", u8"Other", 5, u8"Прочие", 8},
    {0, nullptr, u8"Other Basic Sciences", 0, u8"Прочие фундаментальные исследования", 0},
    {103, "OBS-GEO", u8"Geology", 5, u8"Геология", 8},
    {104, "OBS-NAT", u8"Natural Resources and Earth Sciences", 2, u8"Природные ресурсы и науки о Земле", 5},
    {105, "OBS-OTH", u8"Other", 5, u8"Прочие", 8},
    {0, nullptr, u8"Physics", 0, u8"Физика", 0},
    {106, "PHY-ANU", u8"Atomic and Nuclear Physics", 3, u8"Атомная и ядерная физика", 6},
    {107, "PHY-NGD", u8"Fluid Mechanics and Gas Dynamics", 2, u8"Гидромеханика и газодинамика", 5},
    {108, "PHY-OPL", u8"Optics and Lasers", 4, u8"Оптика и лазеры", 7},
    {109, "PHY-PFA", u8"Particles, Fields and Accelerator Physics", 2,
     u8"Физика элементарных частиц, полей и ускорителей", 3},
    {110, "PHY-PLS", u8"Plasma Physics", 4, u8"Физика плазмы", 7},
    {111, "PHY-RAW", u8"Radiofrequency Waves", 3, u8"Радиофизика", 7},
    {112, "PHY-SSP", u8"Solid State Physics", 4, u8"Физика твердого тела", 6},
    {113, "PHY-STM", u8"Structural Mechanics", 3, u8"Структурная механика", 6},
    {114, "PHY-OTH", u8"Other", 5, u8"Прочие", 8},
    {0, nullptr, u8"Space, Aircraft and Surface Transportation", 0, u8"Авиакосмические технологии и наземный транспорт",
     0},
    {115, "SAT-AER", u8"Aeronautics", 4, u8"Аэронавтика", 7},
    {116, "SAT-AST", u8"Astronomy", 4, u8"Астрономия", 7},
    {117, "SAT-EXP", u8"Extraterrestrial Exploration", 3, u8"Исследования космического пространства", 4},
    {118, "SAT-MAS", u8"Manned Space Station", 3, u8"Пилотируемые космические станции", 5},
    {119, "SAT-SAF", u8"Space Safety", 4, u8"Безопасность космических полетов", 5},
    {120, "SAT-STM", u8"Spacecraft Trajectories and Mechanics", 2, u8"Космические орбиты и механика полетов", 4},
    {121, "SAT-SUF", u8"Surface Transportation", 3, u8"Наземный транспорт", 6},
    {122, "SAT-UNM", u8"Unmanned Spacecraft", 3, u8"Непилотируемые космические аппараты", 4},
    {123, "SAT-VEC", u8"Space Vehicles and Support Equipment", 2,
     u8"Оборудование космических кораблей и вспомогательное оборудование", 1},
    {124, "SAT-OTH", u8"Other", 5, u8"Прочие", 8},
};

// Converts a UTF-8 literal to the cp1251 form the listing is returned in. The cast is needed
// because u8 literals have type char8_t in C++20 while utf8ToCp1251 takes const char*.
std::string cp(const char8_t* utf8) {
  return utf8ToCp1251(reinterpret_cast<const char*>(utf8));
}

// Renders one language's listing. A heading becomes its name on a line by itself, and a coded row
// becomes TAB, name, that language's TAB count, code, CR LF. Row 2 in English thus gives
// "\tBiochemistry\t\t\t\tBIO-CHM\r\n", and the first heading gives "Biotechnology\r\n".
std::string buildListing(Language language) {
  // Any language other than Russian produces the English listing.
  const bool russian = language == Language::Russian;
  std::string out;
  for (const Row& row : kRows) {
    const char8_t* name = russian ? row.russian : row.english;
    // Headings get no leading TAB, which sets them off from the indented area rows, and they skip
    // the code column since their code is null.
    if (row.number == 0) {
      out += cp(name) + "\r\n";
      continue;
    }
    out += '\t';
    out += cp(name);
    // The TAB run is taken from kRows rather than computed from the name's length, so renaming an
    // area can shift its code out of line with its neighbours unless its count is changed too.
    out.append(static_cast<size_t>(russian ? row.russianTabs : row.englishTabs), '\t');
    // In the Russian listing only, area 22 shows "AGR-OTH"; the English listing and
    // technologyAreaCodes keep the row's own "ARG-OTH".
    out += (russian && row.number == 22) ? "AGR-OTH" : row.code;
    out += "\r\n";
  }
  return out;
}

}  // namespace

// Returns the codes indexed by area number, with entry 0 left empty because no coded row has
// number 0. Since the table's numbers run from 1 to 124 once each, every other entry is filled.
const std::array<std::string, technologyAreaCount + 1>& technologyAreaCodes() {
  // Built by an immediately invoked lambda on the first call; C++ initialises function-local
  // statics once even with concurrent callers, and later calls return the same array.
  static const auto codes = [] {
    std::array<std::string, technologyAreaCount + 1> c;
    // Heading rows are skipped, which also keeps their null code pointers from reaching the
    // std::string assignment.
    for (const Row& row : kRows)
      if (row.number > 0) c[row.number] = row.code;
    return c;
  }();
  return codes;
}

// Returns the cp1251 listing for a language: Russian for Language::Russian and English for any
// other value.
const std::string& technologyAreaListing(Language language) {
  // Both listings are built on the first call, whichever language it asks for, and are then reused
  // for the life of the program.
  static const std::string en = buildListing(Language::English);
  static const std::string ru = buildListing(Language::Russian);
  return language == Language::Russian ? ru : en;
}

}  // namespace prodex
