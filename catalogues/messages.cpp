#include "catalogues/messages.h"

#include <array>
#include <string>
#include <utility>

#include "text/cp1251.h"

namespace prodex {
namespace {

constexpr int kLastEntry = 78;

using Table = std::array<std::array<std::string, kLastEntry + 1>, 2>;

// Written in UTF-8 for the reader; converted once to cp1251 at start-up.
std::string S(const char8_t* utf8) {
  return utf8ToCp1251(reinterpret_cast<const char*>(utf8));
}

Table build() {
  Table t;
  const std::string kOpenerEn = S(u8" (See \"Instruction for proposal preparation\", ");
  const std::string kOpenerRu = S(u8" (См. \"Инструкция по подготовке предложений\", ");
  auto set = [&t](Entry entry, std::string en, std::string ru) {
    t[0][number(entry)] = std::move(en);
    t[1][number(entry)] = std::move(ru);
  };
  set(Entry::MissingSectionHeader, S(u8"MISSING OR CHANGED SECTION HEADER") + kOpenerEn + S(u8"part B.1, ref.9) : "),
      S(u8"ОТСУТСТВУЕТ ИЛИ ИЗМЕНЕН ЗАГОЛОВОК РАЗДЕЛА") + kOpenerRu + S(u8"часть В.1, ссылка 9) : "));
  set(Entry::CriticalErrorsInDocument,
      S(u8"Critical Errors in Document. Do not change standard KELM form headers or tables structure. Observe File "
        u8"Size.") +
          kOpenerEn + S(u8"part B.1, ref.9)"),
      S(u8"Критические Ошибки в Документе. Не изменяйте стандартные заголовки разделов КЕЛМ или структуру таблиц. "
        u8"Соблюдайте ограничения на размер файла.") +
          kOpenerRu + S(u8"часть В.1, ссылка 9)"));
  set(Entry::FileTooLarge, S(u8"File Size is greater, then 700K available!"),
      S(u8"Размер файла больше разрешенных 700K !"));
  set(Entry::CriticalErrorsInContents, S(u8"Critical Errors in Document structure/contents"),
      S(u8"Критические ошибки в структуре/содержании документа"));
  set(Entry::ProjectSummaryTooLong,
      S(u8"Section I.9 is longer then 2 pages") + kOpenerEn + S(u8"part C.2, section 1, item 9) : "),
      S(u8"Раздел I.9 длиннее 2 страниц") + kOpenerRu + S(u8"часть С.2 , раздел 1, пункт 9) : "));
  set(Entry::PartTwoTooLong, S(u8"Part II is longer then 20 pages") + kOpenerEn + S(u8"part C.2, section 2) : "),
      S(u8"Часть II длиннее 20 страниц") + kOpenerRu + S(u8"часть С.2, радел 2) : "));
  set(Entry::TableMissing, S(u8"Table missing") + kOpenerEn + S(u8"part B.1, ref.2) in: "),
      S(u8"Отсутствует таблица") + kOpenerRu + S(u8"часть В.1, ссылка 2) в: "));
  set(Entry::TableProblemsFatal,
      S(u8"Fatal ERROR: Potential problems with tables detected (necessary tables not found etc.)") + kOpenerEn +
          S(u8"part B.1, ref.2)"),
      S(u8"Фатальная ОШИБКА: Возможные проблемы с таблицами (на найдены необходимые и т.д.)") + kOpenerRu +
          S(u8"часть В.1, ссылка 2)"));
  set(Entry::CisStatePlaceholder, S(u8"CIS State"), S(u8"страны СНГ"));
  set(Entry::CountryNotSpecified, S(u8"Country MUST be specified in: "), S(u8"ДОЛЖНА быть указана страна в: "));
  set(Entry::DurationOutOfRange, S(u8"Value MUST be 6-36 months (3-60 for Partner projects) in: "),
      S(u8"Значение ДОЛЖНО быть 6-36 мес. (3-60 для Партнерских проектов) в: "));
  set(Entry::SectionWithoutText, S(u8"Section should contain text") + kOpenerEn + S(u8"part B.1, ref.2) in: "),
      S(u8"Раздел должен содержать текст") + kOpenerRu + S(u8"часть В.1, ссылка 2) в: "));
  set(Entry::InvalidTableFont, S(u8"> in Table!") + kOpenerEn + S(u8"part B.1, ref.2) Section: '"),
      S(u8"> в Таблице!") + kOpenerRu + S(u8"часть В.1, ссылка 2) Раздел: '"));
  set(Entry::TableFontCellText, S(u8"', cell text--> "), S(u8"', текст ячейки--> "));
  set(Entry::WrongLastRowTotal, S(u8"Wrong calculation of TOTAL amount (last row) in: "),
      S(u8"Неправильно посчитана сумма ИТОГО (последняя строка) в: "));
  set(Entry::NoneInsteadOfTable, S(u8"Should be <None> in the place of deleted table in: "),
      S(u8"Должно быть <Нет> вместо стертых таблиц в: "));
  set(Entry::FixedTextChanged, S(u8"KELM text must not be changed") + kOpenerEn + S(u8"part B.1, ref.7,8,9) in: "),
      S(u8"Текст КЕЛМ не должен быть изменен") + kOpenerRu + S(u8"часть В.1, ссылки 7,8,9) в: "));
  set(Entry::WrongTableStructure, S(u8"Wrong table structure") + kOpenerEn + S(u8"part B.1, ref.9) in: "),
      S(u8"Нарушена структура таблицы") + kOpenerRu + S(u8"часть В.1, ссылка 9) в: "));
  set(Entry::FieldNameChanged,
      S(u8"Missing or changed recommended table Field name") + kOpenerEn + S(u8"part B.1, ref.9) in: "),
      S(u8"Изменен или отсутствует стандартный текст в ячейке таблицы") + kOpenerRu + S(u8"часть В.1, ссылка 9) в: "));
  set(Entry::EmptyCell, S(u8"Empty table cell") + kOpenerEn + S(u8"part B.1, ref.3) in: "),
      S(u8"Незаполненная ячейка таблицы") + kOpenerRu + S(u8"часть В.1, ссылка 3) в: "));
  set(Entry::NotBasedOnForm, S(u8"FATAL ERROR: This document is NOT based on a valid KELM form!!!"),
      S(u8"ФАТАЛЬНАЯ ОШИБКА: Документ НЕ соответствует стандартной форме КЕЛМ!!!"));
  set(Entry::NotANumber, S(u8"Cell must contain ONLY NUMBER in: "),
      S(u8"В ячейке таблицы должно быть ТОЛЬКО ЧИСЛО : "));
  set(Entry::WrongTotal, S(u8"Wrong calculation of TOTAL amount in: "), S(u8"Неправильно посчитана сумма ИТОГО в: "));
  set(Entry::NoCategoryIPersonnel,
      S(u8"No necessary <Category I> personnel found!!!") + kOpenerEn + S(u8"part B.1, ref.4)"),
      S(u8"Не найдено обязательного персонала <Категории I>!!!") + kOpenerRu + S(u8"часть В.1, ссылка 4)"));
  set(Entry::InvalidTechnologyArea,
      S(u8"Use ONLY valid KELM <Technology area codes>") + kOpenerEn + S(u8"part C.2 section 1.item 1) in: "),
      S(u8"Используйте ТОЛЬКО стандартные <Коды областей технологии> КЕЛМ") + kOpenerRu +
          S(u8"часть С.2, раздел I, пункт 1) в: "));
  set(Entry::InvalidWeaponExpertise,
      S(u8"Use ONLY valid KELM <Weapon Expertise Ref.>") + kOpenerEn + S(u8"part B.1, ref.5) in: "),
      S(u8"Используйте ТОЛЬКО стандартные <Коды предыдущей оружейной деятельности> КЕЛМ") + kOpenerRu +
          S(u8"часть В.1, ссылка 5) в: "));
  set(Entry::DailyRateOutOfRange, S(u8"Invalid <Daily rate> ($10-70)") + kOpenerEn + S(u8"part B.1, ref.10) in: "),
      S(u8"Неверная <Дневная ставка> ($10-70)") + kOpenerRu + S(u8"часть В.1, ссылка 10) в: "));
  set(Entry::NotWholeDollars, S(u8"Value of <Daily rate/Total grants> must be INTEGER in: "),
      S(u8"Значение <Дневной ставки/Общих выплат по грантам> должно быть ЦЕЛЫМ в: "));
  set(Entry::OtherDirectCostsLow, S(u8"<Other Direct Costs> is less then recommended 1% in: "),
      S(u8"Прочие прямые расходы менее рекомендуемых 1% в: "));
  set(Entry::OverheadTooHigh,
      S(u8"Overhead costs are extraordinary high (low) without clear justification") + kOpenerEn +
          S(u8"part C.2, section II. Item 9.1.6) in: "),
      S(u8"Накладные расходы необоснованно велики (малы)") + kOpenerRu +
          S(u8"часть С.2, раздел  II, пункт 9.1.6) в: "));
  set(Entry::DiffersFromSummaryCosts,
      S(u8"Value does not correspond to I.8 (Financial Information)") + kOpenerEn + S(u8"part B.1, ref.13) in: "),
      S(u8"Значение не совпадает с I.8 (Финансовая информация)") + kOpenerRu + S(u8"часть В.1, ссылка 13) в: "));
  set(Entry::InstitutionShortNameMissing, S(u8"Short name of Institution not found in 8.1 : "),
      S(u8"Нет краткого названия Института в 8.1: "));
  set(Entry::InstitutionNameMismatch,
      S(u8"Institution name in in II.8.1 does not correspond to I.3") + kOpenerEn + S(u8"part B.1, ref.13)"),
      S(u8"Название института в II.8.1 не соответствует I.3") + kOpenerRu + S(u8"часть В.1, ссылка 13)"));
  set(Entry::ParticipantInstitutionCount,
      S(u8"Number of Participant Institutions (II.8.1) does not correspond to number of tables in (I.3.2)") +
          kOpenerEn + S(u8"part B.1, ref.13)"),
      S(u8"Число Институтов-Участников (II.8.1) не соответствует количеству таблиц в (I.3.2)") + kOpenerRu +
          S(u8"часть В.1, ссылка 13)"));
  set(Entry::PaymentDiffersFromPersonnel,
      S(u8"Cell value does not correspond to Total of the table II.8.1") + kOpenerEn + S(u8"part B.1, ref.13) in: "),
      S(u8"Значение ячейки не соответствует Итого таблицы II.8.1") + kOpenerRu + S(u8"часть В.1, ссылка 13) в:"));
  set(Entry::ManagerRelative, S(u8"Relatives of the Project Manager supposed in: "),
      S(u8"Возможно наличие родственников Руководителя Проекта в:"));
  set(Entry::FinancialSourceMismatch,
      S(u8"Value in II.9.2.1 does not correspond to I.8.2") + kOpenerEn + S(u8"part B.1, ref.13)"),
      S(u8"Значение в II.9.2.1 не соответствует таблице I.8.2") + kOpenerRu + S(u8"часть В.1, ссылка 13)"));
  set(Entry::FinancialSourceCount,
      S(u8"Number of <Other financial sources> in II.9.2.1 does not correspond to I.8.2") + kOpenerEn +
          S(u8"part B.1, ref.13)"),
      S(u8"Количество <Иных источников финансирования> в II.9.2.1 не соответствует таблице I.8.2") + kOpenerRu +
          S(u8"ссылка 13)"));
  set(Entry::ParticipantTotalMismatch,
      S(u8"II.8.1 : Total number of participants does not correspond to table I.7") + kOpenerEn +
          S(u8"part B.1, ref.13)"),
      S(u8"II.8.1 : Общее количество участников не соответствует таблице I.7") + kOpenerRu +
          S(u8"часть В.1, ссылка 13)"));
  set(Entry::WeaponScientistCountMismatch,
      S(u8"II.8.1 : Number of weapon scientists does not correspond to table I.7") + kOpenerEn +
          S(u8"part B.1, ref.13)"),
      S(u8"II.8.1 : Количество оружейных специалистов не соответствует таблице I.7") + kOpenerRu +
          S(u8"часть В.1, ссылка 13)"));
  set(Entry::TotalEffortMismatch,
      S(u8"II.8.1 : Total project effort does not correspond to table I.7") + kOpenerEn + S(u8"part B.1, ref.13)"),
      S(u8"II.8.1 : Общие трудозатраты не соответствуют таблице I.7") + kOpenerRu + S(u8"часть В.1, ссылка 13)"));
  set(Entry::WeaponScientistEffortMismatch,
      S(u8"II.8.1 : Total project effort of weapon scientists does not correspond to table I.7") + kOpenerEn +
          S(u8"part B.1, ref.13)"),
      S(u8"II.8.1 : Общие трудозатраты оружейных специалистов  не соответствуют таблице I.7") + kOpenerRu +
          S(u8"часть В.1, ссылка 13)"));
  set(Entry::WrongQuarterNumber, S(u8"Incorrect Quarter number in: "), S(u8"Неверный номер квартала в: "));
  set(Entry::ScheduleEffortMismatch,
      S(u8"Total Project Effort does not correspond to I.7") + kOpenerEn + S(u8"part B.1, ref.13) in: "),
      S(u8"Сумма Общих трудозатрат не соответствует I.7") + kOpenerRu + S(u8"часть В.1, ссылка 13) в: "));
  set(Entry::DurationQuartersMismatch, S(u8"Project duration does not correspond to number of Quarters in: "),
      S(u8"Продолжительность проекта не соответствует числу кварталов в: "));
  set(Entry::WorkloadOutOfRange,
      S(u8"Illegal personal workloading") + kOpenerEn + S(u8"part C.2, section II, item 8.1) in: "),
      S(u8"Недопустимая персональная занятость") + kOpenerRu + S(u8"часть С.2, раздел II, пункт 8.1) в: "));
  set(Entry::SignatureAuthorityInPersonnel,
      S(u8"Supposed presence of Institution's Signature Authority") + kOpenerEn +
          S(u8"part C.2, section II, item 8.1) in: "),
      S(u8"Возможно наличие Лица имеющего право подписи от организации") + kOpenerRu +
          S(u8"часть С.2, раздел II пункт 8.1) в: "));
  set(Entry::ManagerIsSignatureAuthority,
      S(u8"Project Manager is supposed to be a Signature Authority") + kOpenerEn +
          S(u8"part C.2 section I, item 3) in: "),
      S(u8"Возможно, что Руководитель проекта - это Лицо имеющее право подписи") + kOpenerRu +
          S(u8"часть С.2, раздел I, пункт 3) в: "));
  set(Entry::ManagerWorkloadLow,
      S(u8"Potential illegal Project Manager workloading") + kOpenerEn + S(u8"part C.2 section I, item 2) in: "),
      S(u8"Возможна недопустимая персональная занятость Руководителя проекта") + kOpenerRu +
          S(u8"часть С.2, раздел 1, пункт 2) в: "));
  set(Entry::ResultReady,
      S(u8"No errors and warnings. You can send your file to the KELM. Pay attention to accompany it with letters from "
        u8"all collaborators mentioned in the item I.4"),
      S(u8"Замечаний не обнаружено. Вы можете отослать ваш файл в КЕЛМ. Не забудьте приложить письма коллабораторов, "
        u8"указанных в пункте I.4"));
  set(Entry::ResultWarnings,
      S(u8"No errors found. You can send your file to the KELM. Pay attention to WARNINGS at the beginning of "),
      S(u8"Замечаний не обнаружено. Вы можете отослать ваш файл в КЕЛМ. Обратите внимание на ПРЕДУПРЕЖДЕНИЯ в начале "
        u8"файла "));
  set(Entry::ResultErrors,
      S(u8"ERRORS found! Edit your original file and then check it using this program once again. Errors and warnings "
        u8"are stored at the beginning of"
        u8"\r\n"),
      S(u8"Найдены ОШИБКИ! Исправьте их и затем еще раз проверьте файл этой программой. Описание ошибок смотрите в "
        u8"начале файла"
        u8"\r\n"));
  set(Entry::SubManagerIsSignatureAuthority,
      S(u8"Sub-Manager is supposed to be a Signature Authority") + kOpenerEn + S(u8"part C.2 section I, item 3) in: "),
      S(u8"Возможно, что Помощник Руководителя проекта - это Лицо имеющее право подписи") + kOpenerRu +
          S(u8"часть С.2, раздел 1, пункт 3) в: "));
  set(Entry::DaysNotWhole, S(u8"Illegal value - only INTEGER allowed in: "),
      S(u8"Неверное значение - допускается только ЦЕЛОЕ значение дней в: "));
  set(Entry::ContactMissing, S(u8"TEL., FAX or EMAIL must be specified in: "),
      S(u8"TEL., FAX или EMAIL должны быть указаны в: "));
  set(Entry::CellMustBeEmpty, S(u8"Leave this cell empty in: "), S(u8"Оставьте эту ячейку пустой в: "));
  set(Entry::WrittenConfirmationMissing, S(u8"Written confirmation is obligatory in: "),
      S(u8"Наличие письменного подтверждения обязательно в: "));
  set(Entry::NonFinancialDescriptionMissing, S(u8"Description of Non-Financial source is obligatory in: "),
      S(u8"Описание нефинансового источника обязательно в: "));
  set(Entry::LeftoverTable, S(u8"It is necessary to to delete empty table and place <None> in: "),
      S(u8"Необходимо стереть пустую таблицу и написать <Нет> в: "));
  set(Entry::HeaderMisprint,
      S(u8"Possible misprint in section number (may be caused by Word auto numbering) or text was changed: "),
      S(u8"Возможна опечатка в нумерации подраздела (может быть вызвана функцией авто нумерации Word) или изменялся "
        u8"текст : "));
  set(Entry::SubtaskEffortCounted,
      S(u8"Wrong value of workload. Do not indicate workload for subtasks, only tasks workloads should be summarized "
        u8"in: "),
      S(u8"Неверная величина трудозатрат. Не указывайте трудозатраты по подзадачам, суммируются только трудозатраты по "
        u8"задачам в : "));
  set(Entry::GrantsCalculation, S(u8"Wrong calculation of <Total grants> in: "),
      S(u8"Неверный расчет <Общих выплат> в : "));
  set(Entry::TooManyTables,
      S(u8"Number of tables exceeds necessary amount. Do not use tables as elements of illustrations!"),
      S(u8"Число таблиц превышает необходимое. Не используйте таблицы как элемент иллюстраций!"));
  set(Entry::ConfirmationYesNoMissing, S(u8"Written confirmation in the form of Yes/No is obligatory in: "),
      S(u8"Обязательно указание на письменное подтверждение в форме Да/Нет в : "));
  set(Entry::TextInsteadOfTable, S(u8"Only 'None/Нет' instead of tables is permitted. No other text is admitted in : "),
      S(u8"Возможно только 'Нет/None' вместо таблиц, иной текст не допускается в : "));
  set(Entry::NonFinancialSourceMismatch,
      S(u8"Value in II.9.2.2 does not correspond to I.8.2") + kOpenerEn + S(u8"part B.1, ref.13)"),
      S(u8"Значение в II.9.2.2 не соответствует таблице I.8.2") + kOpenerRu + S(u8"часть В.1, ссылка 13)"));
  set(Entry::TotalAmountCalculation, S(u8"Wrong calculation of Total Amount in: "),
      S(u8"Неверно рассчитана Сумма проекта в: "));
  set(Entry::NonFinancialSourceCount,
      S(u8"Number of 'Non-financial source' II.9.2.2 does not correspond to I.8.2") + kOpenerEn +
          S(u8"part B.1, ref.13)"),
      S(u8"Количество 'Источников нефинансовой поддержки' в II.9.2.2 не соответствует таблице I.8.2") + kOpenerRu +
          S(u8"часть В.1, ссылка 13)"));
  set(Entry::TooManyKeywords, S(u8"Number of keywords shouldn't exceed 10 (ten)"),
      S(u8"Количество слов в ячейке не должно быть больше 10 (десяти)"));
  set(Entry::LettersReminder,
      S(u8". Don't forget to accompany it with letters from all collaborators mentioned in the item I.4"),
      S(u8". Не забудьте приложить письма коллабораторов, указанных в пункте I.4"));
  set(Entry::InstitutionCostsMismatch, S(u8"Total Amount in 9.1 does no correspond to sum of 9.1.1-9.1.6 for : "),
      S(u8"Значение Всего в 9.1 не соответствует сумме пунктов 9.1.1-9.1.6 для : "));
  set(Entry::InstitutionRowsMismatch, S(u8"Number of Participants does not correspond to 9.1 - in 9.1."),
      S(u8"Число организаций не соответствует 9.1 - в пункте 9.1."));
  set(Entry::TaskEffortMissing, S(u8"II.7.Technical Schedule - Person*days missing for: "),
      S(u8"II.7.Технический календарный план - нет Трудозатрат для: "));
  set(Entry::TaskEffortCalculation, S(u8"Wrong calculation of Person*days in : "),
      S(u8"Неверный расчет Трудозатрат в : "));
  set(Entry::TaskEffortZero, S(u8"Value of Person*days can't be zero in : "),
      S(u8"Значение Трудозатрат не может быть нулевым в : "));
  return t;
}

struct Rule {
  Entry entry;
  std::string_view name;
};

// Kept stable: scripts read these names.
constexpr Rule kRules[] = {
    {Entry::MissingSectionHeader, "missing-section-header"},
    {Entry::CriticalErrorsInDocument, "critical-errors-in-document"},
    {Entry::FileTooLarge, "file-too-large"},
    {Entry::CriticalErrorsInContents, "critical-errors-in-contents"},
    {Entry::ProjectSummaryTooLong, "project-summary-too-long"},
    {Entry::PartTwoTooLong, "part-two-too-long"},
    {Entry::TableMissing, "table-missing"},
    {Entry::TableProblemsFatal, "table-problems-fatal"},
    {Entry::CisStatePlaceholder, "cis-state-placeholder"},
    {Entry::CountryNotSpecified, "country-not-specified"},
    {Entry::DurationOutOfRange, "duration-range"},
    {Entry::SectionWithoutText, "section-without-text"},
    {Entry::InvalidTableFont, "table-font"},
    {Entry::TableFontCellText, "table-font-cell-text"},
    {Entry::WrongLastRowTotal, "total-last-row"},
    {Entry::NoneInsteadOfTable, "none-for-deleted-table"},
    {Entry::FixedTextChanged, "fixed-text-changed"},
    {Entry::WrongTableStructure, "table-structure"},
    {Entry::FieldNameChanged, "field-name"},
    {Entry::EmptyCell, "empty-cell"},
    {Entry::NotBasedOnForm, "not-based-on-form"},
    {Entry::NotANumber, "cell-not-number"},
    {Entry::WrongTotal, "total-sum"},
    {Entry::NoCategoryIPersonnel, "no-category-i-personnel"},
    {Entry::InvalidTechnologyArea, "technology-area-code"},
    {Entry::InvalidWeaponExpertise, "weapon-expertise-ref"},
    {Entry::DailyRateOutOfRange, "daily-rate-range"},
    {Entry::NotWholeDollars, "whole-dollars"},
    {Entry::OtherDirectCostsLow, "other-direct-costs-low"},
    {Entry::OverheadTooHigh, "overhead-share"},
    {Entry::DiffersFromSummaryCosts, "matches-summary-costs"},
    {Entry::InstitutionShortNameMissing, "institution-short-name"},
    {Entry::InstitutionNameMismatch, "institution-name-matches"},
    {Entry::ParticipantInstitutionCount, "participant-institution-count"},
    {Entry::PaymentDiffersFromPersonnel, "payments-match-personnel"},
    {Entry::ManagerRelative, "manager-relative"},
    {Entry::FinancialSourceMismatch, "financial-source-amount"},
    {Entry::FinancialSourceCount, "financial-source-count"},
    {Entry::ParticipantTotalMismatch, "effort-participants"},
    {Entry::WeaponScientistCountMismatch, "effort-weapon-scientists"},
    {Entry::TotalEffortMismatch, "effort-total-days"},
    {Entry::WeaponScientistEffortMismatch, "effort-weapon-scientist-days"},
    {Entry::WrongQuarterNumber, "quarter-number"},
    {Entry::ScheduleEffortMismatch, "schedule-effort-total"},
    {Entry::DurationQuartersMismatch, "duration-quarters"},
    {Entry::WorkloadOutOfRange, "personal-workload"},
    {Entry::SignatureAuthorityInPersonnel, "signature-authority-in-personnel"},
    {Entry::ManagerIsSignatureAuthority, "manager-signature-authority"},
    {Entry::ManagerWorkloadLow, "manager-workload"},
    {Entry::ResultReady, "result-ready"},
    {Entry::ResultWarnings, "result-warnings"},
    {Entry::ResultErrors, "result-errors"},
    {Entry::SubManagerIsSignatureAuthority, "sub-manager-signature-authority"},
    {Entry::DaysNotWhole, "whole-days"},
    {Entry::ContactMissing, "contact-required"},
    {Entry::CellMustBeEmpty, "cell-must-be-empty"},
    {Entry::WrittenConfirmationMissing, "written-confirmation"},
    {Entry::NonFinancialDescriptionMissing, "non-financial-description"},
    {Entry::LeftoverTable, "leftover-table"},
    {Entry::HeaderMisprint, "header-misprint"},
    {Entry::SubtaskEffortCounted, "subtask-effort"},
    {Entry::GrantsCalculation, "grants-product"},
    {Entry::TooManyTables, "too-many-tables"},
    {Entry::ConfirmationYesNoMissing, "confirmation-yes-no"},
    {Entry::TextInsteadOfTable, "text-instead-of-table"},
    {Entry::NonFinancialSourceMismatch, "non-financial-source-amount"},
    {Entry::TotalAmountCalculation, "summary-costs-total"},
    {Entry::NonFinancialSourceCount, "non-financial-source-count"},
    {Entry::TooManyKeywords, "keyword-count"},
    {Entry::LettersReminder, "result-letters-reminder"},
    {Entry::InstitutionCostsMismatch, "institution-cost-details"},
    {Entry::InstitutionRowsMismatch, "institution-rows"},
    {Entry::TaskEffortMissing, "task-effort-missing"},
    {Entry::TaskEffortCalculation, "task-effort-sum"},
    {Entry::TaskEffortZero, "task-effort-zero"},
};

constexpr std::array<Entry, std::size(kRules)> kEntries = [] {
  std::array<Entry, std::size(kRules)> entries{};
  for (size_t i = 0; i < std::size(kRules); ++i) entries[i] = kRules[i].entry;
  return entries;
}();

const Table& table() {
  static const Table t = build();
  return t;
}

}  // namespace

std::span<const Entry> catalogueEntries() {
  return kEntries;
}

void loadMessageCatalogue() {
  (void)table();
}

const std::string& messageText(int language, Entry entry) {
  static const std::string kEmpty;
  const int k = number(entry);
  if (k < 0 || k > kLastEntry) return kEmpty;
  return table()[language != 0 ? 1 : 0][k];
}

std::string_view ruleName(Entry entry) {
  for (const Rule& r : kRules)
    if (r.entry == entry) return r.name;
  return {};
}

}  // namespace prodex
