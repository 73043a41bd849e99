"""The two guides that come with the form, in English and Russian.

preparation(lang): "Instruction for proposal preparation": part B.1 with the
numbered references and part C.2 with the sections and items that the
checker's messages point to ("part B.1, ref.9", "part C.2, section II,
item 8.1", ...). formatting(lang): fonts, size, page limits, deleting tables,
number formats. Both explain the rules as the checker applies them.
"""

import os
import re

from fodt import Cell, Document, LABEL_FILL, Span, bold, code
from form import EN, TITLES, IP_FIRST, IP_SECOND, NONE_WORD

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def technology_areas():
    """(code or None for a field heading, English, Russian) from the program's catalogue."""
    with open(os.path.join(ROOT, "catalogues", "technology_areas.cpp"), encoding="utf-8") as f:
        src = f.read()
    rows = re.findall(r'\{(\d+), (?:"([A-Z]{3}-[A-Z]{3})"|nullptr), u8"([^"]*)", \d+, u8"([^"]*)", \d+\}', src)
    return [(code_ or None, en, ru) for _, code_, en, ru in rows]


class Writer:
    def __init__(self, lang, title, subtitle):
        self.lang = lang
        self.doc = Document("en" if lang == EN else "ru", title=title, footer=title)
        self.doc.para("GuideTitle", title)
        self.doc.para("GuideSubtitle", subtitle)

    def t(self, en, ru):
        return en if self.lang == EN else ru

    def h1(self, en, ru):
        self.doc.para("H1", self.t(en, ru))

    def h2(self, en, ru):
        self.doc.para("H2", self.t(en, ru))

    def h3(self, en, ru):
        self.doc.para("H3", self.t(en, ru))

    def p(self, en, ru):
        self.doc.para("Body", self.t(en, ru))

    def note(self, en, ru):
        self.doc.para("Note", self.t(en, ru))

    def bullets(self, items):
        for en, ru in items:
            text = self.t(en, ru)
            parts = [Span("\u00b7", "symbol"), "\t"]
            parts += text if isinstance(text, list) else [text]
            self.doc.para("Bullet", parts)

    def codes(self, lines):
        for line in lines:
            self.doc.para("Code", line)

    def table(self, head, rows, widths):
        cells = [[Cell([("Label", h)], fill=LABEL_FILL) for h in head]]
        for row in rows:
            cells.append([Cell([("Value", c)]) for c in row])
        self.doc.table(cells, widths)

    def title(self, sid):
        return TITLES[sid][self.lang]


def preparation(lang):
    w = Writer(lang, ("Instruction for proposal preparation", "Инструкция по подготовке предложений")[lang],
               ("KELM project proposals: how to fill in the standard form and what the checking program verifies",
                "Предложения по проектам КЕЛМ: как заполнить стандартную форму и что проверяет программа "
                "проверки")[lang])
    T = w.title

    w.h1("Part A. General", "Часть А. Общие положения")
    w.p("A project proposal is written into the standard KELM form (the \u201cProposal Template\u201d that the "
        "checking program saves on request) and sent as one Word document (.doc). The form has two parts: "
        f"\u201c{TITLES[1][0]}\u201d, a short summary in tables, and \u201c{TITLES[17][0]}\u201d, the full "
        "description. Every figure of the summary part must agree with the detailed part.",
        "Предложение по проекту пишется в стандартную форму КЕЛМ (\u00abШаблон предложения\u00bb, который "
        "программа проверки сохраняет по запросу) и направляется одним документом Word (.doc). Форма состоит из "
        f"двух частей: \u00ab{TITLES[1][1]}\u00bb \u2013 краткие сведения в таблицах, и \u00ab{TITLES[17][1]}\u00bb "
        "\u2013 полное описание. Все цифры сводной части должны совпадать с подробной частью.")
    w.p("Before sending the proposal, check it with the checking program: press the validate button and choose "
        "the file. The program writes a copy of the document beside it with the report at the top and the faulty "
        "places marked (turquoise highlight, coloured cells). The copy is named after the outcome:",
        "Перед отправкой проверьте предложение программой проверки: нажмите кнопку проверки и выберите файл. "
        "Программа записывает рядом с документом его копию с отчетом в начале и отмеченными ошибочными местами "
        "(бирюзовое выделение, цветные ячейки). Имя копии говорит о результате:")
    w.bullets([
        ([code("_error.doc"), " \u2013 errors were found; the proposal is not ready. Correct the original file "
          "(not the copy) and check it again."],
         [code("_error.doc"), " \u2013 найдены ошибки, предложение не готово. Исправьте исходный файл (не копию) "
          "и проверьте его снова."]),
        ([code("_warns.doc"), " \u2013 no errors, only warnings: the proposal may be sent, but read every "
          "warning."],
         [code("_warns.doc"), " \u2013 ошибок нет, только предупреждения: предложение можно отправлять, но "
          "прочтите каждое предупреждение."]),
        ([code("_ready.doc"), " \u2013 no errors and no warnings: the proposal may be sent."],
         [code("_ready.doc"), " \u2013 нет ни ошибок, ни предупреждений: предложение можно отправлять."]),
    ])
    w.p("The checks run in four steps, each only when the step before found no error: the section headers, the "
        "texts and fixed statements, the number of tables, and finally the contents of every table. A proposal "
        "with a missing header therefore shows only that error at first; check again after correcting it. "
        "When a proposal passes without errors, the program also puts an invisible mark into the original file.",
        "Проверка идет в четыре этапа, каждый следующий \u2013 только если на предыдущем не найдено ошибок: "
        "заголовки разделов, тексты и обязательные заявления, количество таблиц и, наконец, содержимое каждой "
        "таблицы. Поэтому при отсутствующем заголовке сначала сообщается только эта ошибка; после исправления "
        "проверьте документ снова. Если ошибок нет, программа ставит в исходный файл невидимую отметку.")
    w.p("Every message of the report names the reference of this Instruction that explains the rule, for "
        "example (See \u201cInstruction for proposal preparation\u201d, part B.1, ref.9) or (\u2026, part C.2, "
        "section II, item 8.1). The references are explained below.",
        "Каждое сообщение отчета называет пункт этой Инструкции, который объясняет правило, например (См. "
        "\u00abИнструкция по подготовке предложений\u00bb, часть В.1, ссылка 9) или (\u2026, часть С.2, раздел II, "
        "пункт 8.1). Ссылки объяснены ниже.")

    w.h2("Before sending: a checklist", "Перед отправкой: перечень проверок")
    w.bullets([
        ("Every header of the form is there, unchanged and without automatic numbering.",
         "Все заголовки формы на месте, без изменений и без автоматической нумерации."),
        ("Every grey hint of the blank form is replaced by your text or deleted.",
         "Каждая серая подсказка бланка заменена вашим текстом или удалена."),
        ("Deleted tables are replaced by None. (Нет. in the Russian form).",
         "Удаленные таблицы заменены словом Нет. (None. в английской форме)."),
        ("The figures of part I equal those of part II (B.1, ref. 13).",
         "Цифры части I совпадают с цифрами части II (В.1, ссылка 13)."),
        ("The document uses only the allowed fonts and is not larger than 700 KB.",
         "В документе только разрешенные шрифты, размер не более 700 КБ."),
        ("The checking program reports no error, and every warning was read.",
         "Программа проверки не находит ошибок, все предупреждения прочитаны."),
        ("The letters of the collaborators named in I.4 are ready to be sent with the proposal.",
         "Письма коллабораторов, указанных в I.4, готовы к отправке вместе с предложением."),
    ])

    w.h1("Part B. Rules of the standard form", "Часть В. Правила стандартной формы")
    w.h2("B.1. References", "В.1. Ссылки")
    w.p("The numbers below are the references (\u201cref.\u201d) quoted in the messages of the checking program.",
        "Ниже приведены ссылки (\u00abссылка N\u00bb), на которые указывают сообщения программы проверки.")

    w.h3("Ref. 1. Language of the proposal", "Ссылка 1. Язык предложения")
    w.p("Use the English form for a proposal in English and the Russian form for a proposal in Russian. The "
        "program recognises the form by the title table at the top of the document (\u201cPROJECT PROPOSAL\u201d "
        "or \u201cПредложение по Проекту\u201d); a document without it is not accepted as a KELM proposal.",
        "Для предложения на английском языке используйте английскую форму, на русском \u2013 русскую. Программа "
        "узнает форму по титульной таблице в начале документа (\u00abPROJECT PROPOSAL\u00bb или \u00abПредложение по "
        "Проекту\u00bb); документ без нее не принимается как предложение КЕЛМ.")

    w.h3("Ref. 2. Required sections, texts and tables", "Ссылка 2. Обязательные разделы, тексты и таблицы")
    w.p("Every section of the form stays in the document, in the order of the form. These sections must contain "
        "your own text (at least a few words; a line that only repeats the section header does not count):",
        "Все разделы формы остаются в документе в порядке формы. Следующие разделы должны содержать ваш "
        "собственный текст (хотя бы несколько слов; строка, только повторяющая заголовок, не считается):")
    w.bullets([(f"Part I: {TITLES[16][0]}", f"Часть I: {TITLES[16][1]}")] +
              [(f"Part II: {TITLES[s][0]}", f"Часть II: {TITLES[s][1]}") for s in (18, 19, 21, 22, 23, 24, 25, 26,
                                                                                  27, 28, 29, 30, 32, 33, 41, 53, 56)])
    w.p("In 9.2.3 write None. when the project was not submitted to another program. Section 12 may stay empty "
        "only in a partner project.",
        "В 9.2.3 напишите Нет., если проект не подавался в другие программы. Раздел 12 может оставаться пустым "
        "только в партнерском проекте.")
    w.p("These sections must keep at least one table: I.1, I.2, I.3.1, I.6, I.7, I.8.1, I.8.2, II.4 (one per task), "
        "II.7 and the Category I table of II.8.1. Sections II.9.1 to II.9.2.2 must have exactly one table each. "
        "Do not add tables of your own (for example as frames of pictures): a document with more tables than the "
        "form expects is rejected. Cells of tables, like the text, may use only the allowed fonts (see the "
        "formatting guide).",
        "Эти разделы должны содержать хотя бы одну таблицу: I.1, I.2, I.3.1, I.6, I.7, I.8.1, I.8.2, II.4 (по одной "
        "на задачу), II.7 и таблица Категории I в II.8.1. Разделы II.9.1 \u2013 II.9.2.2 должны содержать ровно по "
        "одной таблице. Не добавляйте собственных таблиц (например, как рамки рисунков): документ, в котором "
        "таблиц больше, чем предусматривает форма, отклоняется. В ячейках таблиц, как и в тексте, допустимы "
        "только разрешенные шрифты (см. руководство по оформлению).")

    w.h3("Ref. 3. Filled cells", "Ссылка 3. Заполнение ячеек")
    w.p("A value cell next to a field name must be filled. Empty required cells are errors and are shaded gold "
        "in the checked copy; empty recommended cells are warnings and are shaded green. Required are, among "
        "others: all five values of I.1; the name, position, city, ZIP and country of the project manager and at "
        "least one of telephone, fax or e-mail; the short reference, full name, city, ZIP, country, signature "
        "authority and telephone of every institution (and the sub-manager and his telephone for the other "
        "institutions); institution, country and person of every collaborator or partner; every location of "
        "I.6; every value of I.7, I.8.1 and I.8.2; the task description and every deliverable of II.4. In the "
        "personnel and cost tables of part II every cell of a person or institution row should be filled.",
        "Ячейка значения рядом с названием поля должна быть заполнена. Незаполненные обязательные ячейки \u2013 "
        "ошибки, в проверенной копии они закрашиваются золотым; незаполненные рекомендуемые ячейки \u2013 "
        "предупреждения, закрашиваются зеленым. Обязательны, в частности: все пять значений I.1; фамилия, "
        "должность, город, индекс и страна руководителя проекта и хотя бы один из телефона, факса или "
        "электронной почты; краткое название, полное название, город, индекс, страна, лицо с правом подписи и "
        "телефон каждого института (для других институтов также помощник руководителя и его телефон); "
        "организация, страна и лицо каждого коллаборатора или партнера; каждое место выполнения в I.6; все "
        "значения I.7, I.8.1 и I.8.2; описание задачи и каждый отчетный материал в II.4. В таблицах персонала и "
        "расходов части II следует заполнять все ячейки строки человека или института.")
    w.p("A table that you keep but leave entirely empty (for example a second institution that does not exist) is "
        "reported: delete it and write None. instead (see the formatting guide).",
        "Оставленная, но полностью пустая таблица (например, несуществующего второго института) отмечается: "
        "удалите ее и напишите вместо нее Нет. (см. руководство по оформлению).")

    w.h3("Ref. 4. Category I personnel", "Ссылка 4. Персонал Категории I")
    w.p("A KELM project must employ weapon scientists and engineers. At least one person with a full name must be "
        f"listed in a table \u201c{TITLES[38][0]}\u201d of II.8.1; a proposal without any is an error.",
        "Проект КЕЛМ должен занимать \u00abоружейных\u00bb ученых и специалистов. Хотя бы один человек с полным "
        f"именем должен быть указан в таблице \u00ab{TITLES[38][1]}\u00bb раздела II.8.1; предложение без них "
        "содержит ошибку.")

    w.h3("Ref. 5. Weapon expertise references", "Ссылка 5. Коды оружейной деятельности")
    w.p("The column \u201cWeapon Expertise Ref.\u201d of the Category I tables holds only code numbers of the "
        "person's former weapon or dual-use expertise: 1 Missile, 2 Chemical, 3 Biological, 4 Nuclear, 5 Other "
        "(the word Other may be written instead of 5). Several codes are separated by commas, semicolons or line "
        "breaks: 1, 4 or 2; 5. Codes separated by blanks only (1 4), other words or an empty cell are errors.",
        "Столбец \u00abОпыт оружейной деятельности (ссылка)\u00bb таблиц Категории I содержит только коды прежней "
        "оружейной деятельности или деятельности двойного назначения: 1 Ракетные, 2 Химические, 3 Биологические, "
        "4 Ядерные, 5 Прочие (вместо 5 можно написать слово Прочие). Несколько кодов разделяются запятыми, точкой "
        "с запятой или переводом строки: 1, 4 или 2; 5. Коды, разделенные только пробелами (1 4), другие слова и "
        "пустая ячейка \u2013 ошибки.")

    w.h3("Ref. 6. Currency and amounts", "Ссылка 6. Валюта и суммы")
    w.p("All amounts are in US dollars. Cost figures and grants are whole dollars. How numbers may be written is "
        "described in the formatting guide.",
        "Все суммы указываются в долларах США. Расходы и выплаты \u2013 в целых долларах. Допустимая запись чисел "
        "описана в руководстве по оформлению.")

    w.h3("Ref. 7. The Intellectual Property Statement", "Ссылка 7. Заявление об интеллектуальной собственности")
    w.p(f"Section II.10 keeps the statement of the form unchanged and directly below its header. Only the country "
        f"whose laws apply is written into it, after \u201c{IP_FIRST[0][-20:]}\u201d and before \u201c"
        f"{IP_SECOND[0][:20]}\u201d. The placeholder CIS State must not remain.",
        f"Раздел II.10 сохраняет заявление формы без изменений и сразу под заголовком. В него вписывается только "
        f"страна, законы которой применяются, после слова \u00ab{IP_FIRST[1].split()[-1]}\u00bb и перед \u00ab"
        f"{IP_SECOND[1][:14]}\u00bb. Заполнитель \u00abстраны СНГ\u00bb не должен оставаться.")

    w.h3("Ref. 8. The Monitoring and Auditing Statement", "Ссылка 8. Заявление о гарантиях по проверкам и ревизиям")
    w.p("Section II.11 keeps the statement of the form word for word, and the statement closes the section: "
        "write nothing after it. The checking program compares the statement with the form's text letter by "
        "letter (blanks do not matter) and reports any changed, added or missing word.",
        "Раздел II.11 сохраняет заявление формы слово в слово, и заявление завершает раздел: ничего не пишите "
        "после него. Программа проверки сравнивает заявление с текстом формы побуквенно (пробелы не учитываются) "
        "и отмечает любое измененное, добавленное или пропущенное слово.")

    w.h3("Ref. 9. Headers, table structure and field names", "Ссылка 9. Заголовки, структура таблиц и названия полей")
    w.p("The headers of all sections, the names of the fields in the tables and the structure of the tables are "
        "fixed. Do not rename, renumber, reorder or delete them, and do not let Word number the headers "
        "automatically (a number produced by automatic numbering is not part of the text, so the header is not "
        "found). A header that is missing or changed is an error; so is a table with another number of columns "
        "than the form, or with a changed field name. Only the changes listed in the formatting guide are allowed "
        "(copying tables, rows and columns where the form provides for it). The document must not be larger than "
        "700 KB.",
        "Заголовки всех разделов, названия полей таблиц и структура таблиц неизменны. Не переименовывайте, не "
        "перенумеровывайте, не переставляйте и не удаляйте их и не включайте автоматическую нумерацию заголовков "
        "Word (номер, созданный автонумерацией, не является частью текста, и заголовок не будет найден). "
        "Отсутствующий или измененный заголовок \u2013 ошибка; так же как таблица с другим числом столбцов или с "
        "измененным названием поля. Допустимы только изменения, перечисленные в руководстве по оформлению "
        "(копирование таблиц, строк и столбцов там, где форма это предусматривает). Размер документа не должен "
        "превышать 700 КБ.")

    w.h3("Ref. 10. Daily rates", "Ссылка 10. Дневные ставки")
    w.p("The daily rate of every person (Category I, Category II, supporting personnel) is a whole number of "
        "US dollars from 10 to 70. A rate outside this range is an error (a warning in partner projects). Total "
        "grants are the daily rate multiplied by the total days.",
        "Дневная ставка каждого участника (Категория I, Категория II, вспомогательный персонал) \u2013 целое число "
        "долларов США от 10 до 70. Ставка вне этого диапазона \u2013 ошибка (в партнерских проектах \u2013 "
        "предупреждение). Общие выплаты равны дневной ставке, умноженной на общее число дней.")

    w.h3("Ref. 11. Project duration", "Ссылка 11. Продолжительность проекта")
    w.p(f"Section I.5 gives the duration in months as a number, for example 24 months. A project lasts 6 to 36 "
        "months; a partner project 3 to 60 months.",
        "Раздел I.5 указывает продолжительность в месяцах числом, например 24 месяца. Проект длится от 6 до 36 "
        "месяцев, партнерский проект \u2013 от 3 до 60 месяцев.")

    w.h3("Ref. 12. Letters of the collaborators", "Ссылка 12. Письма коллабораторов")
    w.p("Send with the proposal a letter of every foreign collaborator named in I.4, confirming the collaboration.",
        "Вместе с предложением направьте письмо каждого зарубежного коллаборатора, указанного в I.4, "
        "подтверждающее сотрудничество.")

    w.h3("Ref. 13. Agreement of the two parts", "Ссылка 13. Согласованность двух частей")
    w.p("Figures given twice must be equal. The checking program compares:",
        "Цифры, приводимые дважды, должны совпадать. Программа проверки сравнивает:")
    w.bullets([
        ("the short names after \u201cLeading Institution:\u201d and after each \u201cParticipant Institution:\u201d "
         "in II.8.1 with the Short reference of the institution tables of I.3, and the number of participant "
         "institutions in II.8.1 with the number of tables in I.3.2;",
         "краткие названия после \u00abГоловной Институт:\u00bb и после каждого \u00abИнститут-Участник:\u00bb в II.8.1 "
         "с полем \u00abКраткое название\u00bb таблиц институтов I.3, а число институтов-участников в II.8.1 \u2013 с "
         "числом таблиц в I.3.2;"),
        ("the number of participants, of weapon scientists and the effort in person*days of table I.7 with the "
         "sums of the personnel tables of II.8.1, and the total effort with the TOTAL of the schedule II.7;",
         "число участников, «оружейных» специалистов и трудозатраты в человеко-днях таблицы I.7 с суммами таблиц "
         "персонала II.8.1, а общие трудозатраты \u2013 с ИТОГО календарного плана II.7;"),
        ("the estimated total cost and the cost items of I.8.1 with the totals of tables II.9.1 to II.9.1.6, the "
         "payments of II.9.1.1 with the total grants of the personnel tables, and each institution's cost in "
         "II.9.1 with the sum of its amounts in II.9.1.1 to II.9.1.6;",
         "полную сметную стоимость и статьи расходов I.8.1 с итогами таблиц II.9.1 \u2013 II.9.1.6, выплаты II.9.1.1 "
         "с общими выплатами таблиц персонала, стоимость каждого института в II.9.1 с суммой его расходов в "
         "II.9.1.1 \u2013 II.9.1.6;"),
        ("the amounts and the number of financial and non-financial sources of I.8.2 with tables II.9.2.1 and "
         "II.9.2.2, and the estimated total cost of I.8.2 and II.9.2 with I.8.1.",
         "суммы и число финансовых и нефинансовых источников I.8.2 с таблицами II.9.2.1 и II.9.2.2, а полную "
         "сметную стоимость I.8.2 и II.9.2 \u2013 с I.8.1."),
    ])

    w.h1("Part C. Contents of the proposal", "Часть С. Содержание предложения")
    w.h2("C.1. General", "С.1. Общие требования")
    w.p("Write concisely. The summary of the project (I.9) takes at most 2 pages; part II at most 20 pages. Pictures "
        "may be inserted as pictures, never built from tables.",
        "Пишите кратко. Краткое описание проекта (I.9) занимает не более 2 страниц, часть II \u2013 не более 20 "
        "страниц. Рисунки вставляются как рисунки и никогда не строятся из таблиц.")
    w.h2("C.2. Sections and items", "С.2. Разделы и пункты")

    w.h3("Section I (section 1): Summary Project Information", "Раздел I (раздел 1): Сводная информация по проекту")
    items_i = [
        ("Item 1. Project title and taxonomy", "Пункт 1. Название проекта и классификация",
         "Give the full and the short title, the technology areas, the category of technology development and at "
         "most 10 key words (each word counts, also within a phrase). Technology areas are written only as codes of "
         "the KELM catalogue (the appendix below, or the Technology Area button of the checking program), separated "
         "by commas, for example ENV-MIN, ENV-RED. Any other text in this cell, a missing code or a trailing comma is "
         "an error.",
         "Укажите полное и краткое название, области технологии, категорию разработки и не более 10 ключевых слов "
         "(считается каждое слово, в том числе внутри словосочетания). Области технологии указываются только "
         "кодами каталога КЕЛМ (приложение ниже или кнопка \u00abОбласть технологии\u00bb программы проверки) через "
         "запятую, например ENV-MIN, ENV-RED. Любой иной текст в ячейке, отсутствие кода или запятая в конце \u2013 "
         "ошибка."),
        ("Item 2. Project manager", "Пункт 2. Руководитель проекта",
         "Write the name surname first. The project manager works on the project at least half of its working days "
         "(220 working days a year; a 24-month project has 440): his row in the Category I table of the leading "
         "institution shows at least that many days. Other persons whose surname begins like the manager's are "
         "reported as possible relatives.",
         "Указывайте сначала фамилию. Руководитель проекта занят в проекте не менее половины его рабочих дней "
         "(220 рабочих дней в год; у проекта длительностью 24 месяца их 440): его строка в таблице Категории I "
         "головного института показывает не меньше дней. Другие лица, чья фамилия начинается так же, как у "
         "руководителя, отмечаются как возможные родственники."),
        ("Item 3. Participating institutions", "Пункт 3. Институты-участники",
         "One table for the leading institution and one for each other participating institution. The signature "
         "authority is the person who signs for the institution; he should be neither the project manager nor the "
         "institution's sub-manager, and should not be paid from the project. The Short reference is the name used "
         "for the institution in II.8.1.",
         "Одна таблица для головного института и по одной для каждого другого института-участника. Лицо с правом "
         "подписи подписывает документы от имени института; оно не должно быть ни руководителем проекта, ни "
         "помощником руководителя в институте и не должно получать выплаты из проекта. Краткое название \u2013 "
         "название института, используемое в II.8.1."),
        ("Item 4. Foreign collaborators and partners", "Пункт 4. Зарубежные коллабораторы и партнеры",
         "One table per collaborator (4.1) and per partner (4.2), each with at least one way of contact. Without "
         "collaborators or partners, delete the table and write None. under the header; write no other text there. "
         "A partner table that is filled in makes the proposal a partner project.",
         "По одной таблице на каждого коллаборатора (4.1) и партнера (4.2), в каждой хотя бы один способ связи. Если "
         "коллабораторов или партнеров нет, удалите таблицу и напишите под заголовком Нет.; другой текст там не "
         "допускается. Заполненная таблица партнера делает проект партнерским."),
        ("Item 5. Project duration", "Пункт 5. Продолжительность проекта",
         "The number of months on the line under the header (see B.1, ref. 11). The technical schedule has one "
         "column per quarter of this duration.",
         "Число месяцев в строке под заголовком (см. В.1, ссылка 11). Технический календарный план содержит по "
         "одному столбцу на каждый квартал этого срока."),
        ("Item 6. Project location and equipment", "Пункт 6. Место выполнения проекта и оборудование",
         "One row per institution, the leading institution first.",
         "По одной строке на каждый институт, первым \u2013 головной."),
        ("Item 7. Total project effort", "Пункт 7. Общие трудозатраты по проекту",
         "Four whole numbers that must equal the sums of II.8.1 (B.1, ref. 13).",
         "Четыре целых числа, равные суммам II.8.1 (В.1, ссылка 13)."),
        ("Item 8. Financial information", "Пункт 8. Финансовая информация",
         "Table 8.1: whole dollars; the total equals the sum of the six items; other direct costs are at least 1 % "
         "of the payments to individual participants (a warning otherwise); overhead is at most 10 % of the total "
         "without travel, equipment and overhead. Table 8.2: the total, the amount requested from the KELM, one "
         "row per other financial source and one row per non-financial source (keep one row with 0 when there is "
         "none).",
         "Таблица 8.1: целые доллары; полная стоимость равна сумме шести статей; прочие прямые расходы составляют "
         "не менее 1 % выплат индивидуальным участникам (иначе предупреждение); накладные расходы \u2013 не более "
         "10 % полной стоимости без командировок, оборудования и накладных расходов. Таблица 8.2: полная "
         "стоимость, сумма, запрашиваемая от КЕЛМ, по строке на каждый иной финансовый источник и на каждый "
         "нефинансовый источник (если их нет, оставьте одну строку с 0)."),
        ("Item 9. Summary of the project", "Пункт 9. Краткое описание проекта",
         "At most 2 pages (a third page is tolerated only for a short text that just runs over).",
         "Не более 2 страниц (третья страница допускается только для короткого текста, немного выходящего за "
         "предел)."),
    ]
    for head_en, head_ru, en, ru in items_i:
        w.doc.para("Body", [bold(w.t(head_en, head_ru) + ". "), w.t(en, ru)])

    w.h3("Section II (section 2): Detailed Project Information", "Раздел II (раздел 2): Подробная информация по проекту")
    w.p("Part II takes at most 20 pages (a longer part II gets a warning).",
        "Часть II занимает не более 20 страниц (более длинная часть II получает предупреждение).")
    items_ii = [
        ("Items 1 to 6", "Пункты 1\u20136",
         "Introduction, expected results with the sustainability plan 2.1.1 to 2.1.9, the KELM goals, the scope of "
         "activities (one table per task with its deliverables), the role of the collaborators and the technical "
         "approach. Each needs your own text.",
         "Введение, ожидаемые результаты с планом перехода 2.1.1 \u2013 2.1.9, цели КЕЛМ, объем деятельности (по "
         "таблице на задачу с отчетными материалами), роль коллабораторов и технический подход. Каждый пункт "
         "требует собственного текста."),
        ("Item 7. Technical schedule", "Пункт 7. Технический календарный план",
         "One column per quarter, headed Quarter 1, Quarter 2, \u2026; rows for each task (Task \u2026), its "
         "subtasks (Subtask \u2026) and one Person*days row that closes the task. Effort is given for tasks only, "
         "never for subtasks; the last column of a Person*days row is the sum of its quarters; the TOTAL row adds "
         "up the columns and equals the total effort of I.7.",
         "По столбцу на каждый квартал с заголовками Квартал 1, Квартал 2, \u2026; строки для каждой задачи "
         "(Задача \u2026), ее подзадач (Подзадача \u2026) и строка трудозатрат, закрывающая задачу. Трудозатраты "
         "указываются только для задач, не для подзадач; последний столбец строки трудозатрат равен сумме ее "
         "кварталов; строка ИТОГО суммирует столбцы и равна общим трудозатратам I.7."),
        ("Item 8.1. Individual participants", "Пункт 8.1. Индивидуальные участники",
         "A block per institution: the line Leading Institution: or Participant Institution: with the short name, then "
         "the Category I, Category II and Supporting Personnel tables, each closed by its Total: row. Every person "
         "works at least 10 % and at most 100 % of the project's working days (220 a year): other workloads are "
         "warned about. Days and grants are whole numbers. The signature authority of an institution should not be "
         "listed among the personnel (a warning).",
         "По блоку на институт: строка Головной Институт: или Институт-Участник: с кратким названием, затем таблицы "
         "Категории I, Категории II и вспомогательного персонала, каждая со строкой Итого:. Каждый участник занят не "
         "менее 10 % и не более 100 % рабочих дней проекта (220 в год); о другой занятости выдается "
         "предупреждение. Дни и выплаты \u2013 целые числа. Лицо с правом подписи от института не следует включать "
         "в число исполнителей (предупреждение)."),
        ("Item 8.2. Managerial responsibilities", "Пункт 8.2. Организационная структура проекта",
         "Who manages the project, each task and each institution's part.",
         "Кто руководит проектом, каждой задачей и работой каждого института."),
        ("Items 9.1 to 9.1.5", "Пункты 9.1\u20139.1.5",
         "One row per institution in the order of table 9.1 (the leading institution first) and a total row. The "
         "amounts of each institution in 9.1.1 to 9.1.6 add up to its cost in 9.1.",
         "По строке на каждый институт в порядке таблицы 9.1 (первым \u2013 головной) и строка итога. Суммы каждого "
         "института в 9.1.1 \u2013 9.1.6 в сумме дают его стоимость в 9.1."),
        ("Item 9.1.6. Overhead", "Пункт 9.1.6. Накладные расходы",
         "Overhead above 10 % of the costs other than travel, equipment and overhead needs a clear justification and "
         "is reported as an error by the checking program; an unusually low overhead should be explained as well.",
         "Накладные расходы свыше 10 % расходов без командировок, оборудования и накладных расходов требуют ясного "
         "обоснования и отмечаются программой проверки как ошибка; необычно низкие накладные расходы также "
         "следует объяснить."),
        ("Items 9.2 to 9.2.3. Funding sources", "Пункты 9.2\u20139.2.3. Источники финансирования",
         "9.2.1: leave the confirmation cell of the requested amount empty; every other financial source with an "
         "amount has a written confirmation (Yes/Да). 9.2.2: every non-financial source with an amount has a "
         "description and a confirmation Yes or No (Да/Нет). 9.2.3: text or None.",
         "9.2.1: ячейку подтверждения для запрашиваемой суммы оставьте пустой; у каждого иного финансового "
         "источника с суммой есть письменное подтверждение (Да/Yes). 9.2.2: у каждого нефинансового источника с "
         "суммой есть описание и подтверждение Да или Нет. 9.2.3: текст или Нет."),
        ("Items 10 to 12", "Пункты 10\u201312",
         "The two statements (B.1, ref. 7 and 8) and the supporting information.",
         "Два заявления (В.1, ссылки 7 и 8) и дополнительная информация."),
    ]
    for head_en, head_ru, en, ru in items_ii:
        w.doc.para("Body", [bold(w.t(head_en, head_ru) + ". "), w.t(en, ru)])

    w.h1("Appendix. Technology area codes", "Приложение. Коды областей технологии")
    rows = []
    for code_, en, ru in technology_areas():
        rows.append([code_ or "", w.t(en, ru) if code_ else w.t(en, ru).upper()])
    w.table([w.t("Code", "Код"), w.t("Technology area", "Область технологии")], rows, [3.0, 14.5])
    return w.doc


def formatting(lang):
    w = Writer(lang, ("Formatting guide for KELM proposals", "Руководство по оформлению предложений КЕЛМ")[lang],
               ("What the document must look like so that the checking program can read it",
                "Каким должен быть документ, чтобы программа проверки могла его прочесть")[lang])
    w.h1("1. File", "1. Файл")
    w.p("Save the proposal as a Word document (.doc) of at most 700 KB (716 800 bytes). Larger files are rejected: "
        "compress pictures or leave them out.",
        "Сохраните предложение как документ Word (.doc) размером не более 700 КБ (716 800 байт). Файлы большего "
        "размера отклоняются: сожмите рисунки или не включайте их.")
    w.h1("2. Fonts", "2. Шрифты")
    w.p("Use only the fonts Times New Roman, Arial, Courier New and Symbol, in the text and in the tables. Text "
        "in any other font (also text pasted from other documents, such as Calibri or Cambria) is reported with "
        "the font's name and the section, and marked in the checked copy. To clean pasted text, select it and set "
        "the font to Times New Roman.",
        "Используйте только шрифты Times New Roman, Arial, Courier New и Symbol \u2013 в тексте и в таблицах. "
        "Текст в любом другом шрифте (в том числе вставленный из других документов, например Calibri или Cambria) "
        "отмечается с названием шрифта и раздела и выделяется в проверенной копии. Чтобы исправить вставленный "
        "текст, выделите его и установите шрифт Times New Roman.")
    w.h1("3. Length", "3. Объем")
    w.bullets([("I.9 Summary of the project: at most 2 pages.", "I.9 Краткое описание проекта: не более 2 страниц."),
               ("Part II: at most 20 pages, counted from its header to the end of the document.",
                "Часть II: не более 20 страниц, от ее заголовка до конца документа.")])
    w.h1("4. Headers", "4. Заголовки")
    w.p("Keep every header of the form exactly as it is, on a line of its own. Do not use automatic numbering or "
        "heading numbering of the word processor: the numbers (1., 2.1.3. and so on) are typed characters of the "
        "header. Do not add one-line paragraphs that repeat a header of the form.",
        "Сохраняйте каждый заголовок формы в точности, на отдельной строке. Не используйте автоматическую нумерацию "
        "или нумерацию заголовков текстового редактора: номера (1., 2.1.3. и т. д.) \u2013 набранные символы "
        "заголовка. Не добавляйте однострочных абзацев, повторяющих заголовки формы.")
    w.h1("5. Tables", "5. Таблицы")
    w.p("Do not change the field names or the number of columns of the tables, and do not merge or split cells. "
        "Do not use tables for layout or as parts of illustrations. Only these changes are allowed:",
        "Не изменяйте названия полей и число столбцов таблиц, не объединяйте и не разделяйте ячейки. Не используйте "
        "таблицы для верстки или как элементы иллюстраций. Допустимы только следующие изменения:")
    w.bullets([
        ("copy a whole table for every further institution (I.3.2), collaborator (I.4.1), partner (I.4.2) and task "
         "(II.4), with an empty line between two tables;",
         "копирование всей таблицы для каждого следующего института (I.3.2), коллаборатора (I.4.1), партнера "
         "(I.4.2) и задачи (II.4) с пустой строкой между таблицами;"),
        ("copy the block of II.8.1 (the line with the institution and its three tables) for every institution;",
         "копирование блока II.8.1 (строка с институтом и три его таблицы) для каждого института;"),
        ("add or delete rows of persons, institutions, sources, deliverables and schedule lines (in I.6, I.8.2, II.4, "
         "II.7, II.8.1, II.9.1 to II.9.2.2);",
         "добавление и удаление строк участников, институтов, источников, отчетных материалов и строк плана (в I.6, "
         "I.8.2, II.4, II.7, II.8.1, II.9.1 \u2013 II.9.2.2);"),
        ("add or delete quarter columns of the technical schedule II.7 (one per quarter of the project).",
         "добавление и удаление столбцов кварталов календарного плана II.7 (по одному на квартал проекта)."),
    ])
    w.note("Important: a deleted Total, Total: or TOTAL row (Итого, Итого:, ИТОГО) can only be restored by copying it "
           "from the blank form.",
           "Важно: удаленную строку Total, Total:, TOTAL (Итого, Итого:, ИТОГО) можно восстановить только "
           "копированием из бланка формы.")
    w.h1("6. Deleting optional tables: None.", "6. Удаление необязательных таблиц: Нет.")
    w.p(f"When a project has no other participating institution (I.3.2), no collaborator (I.4.1), no partner "
        f"(I.4.2), or an institution has no Category II or no supporting personnel (II.8.1), delete the empty table "
        f"and write on the line under the header only the word {NONE_WORD[EN]} (Russian form: {NONE_WORD[1]}):",
        f"Если в проекте нет других институтов-участников (I.3.2), коллабораторов (I.4.1), партнеров (I.4.2) или "
        f"у института нет персонала Категории II или вспомогательного персонала (II.8.1), удалите пустую таблицу и "
        f"напишите в строке под заголовком только слово {NONE_WORD[1]} (английская форма: {NONE_WORD[EN]}):")
    w.codes([TITLES[9][lang], NONE_WORD[lang]])
    w.p("An empty table that is left in place, or a deleted table without None., is reported. Under I.4.1 no "
        "other text than None. is allowed.",
        "Оставленная пустая таблица или удаленная таблица без слова Нет. отмечаются. В разделе I.4.1 другой текст, "
        "кроме Нет., не допускается.")
    w.h1("7. Numbers", "7. Числа")
    w.p("Amounts, days and counts are written as plain numbers. The checking program reads:",
        "Суммы, дни и количества записываются обычными числами. Программа проверки читает:")
    w.table([w.t("Written", "Запись"), w.t("Read as", "Читается как")],
            [["12000, 12 000, 12,000, $12,000", "12000"],
             ["1,234.56  1.234,56  1 234,56", "1234.56"],
             ["0,5  0.5", "0.5"],
             [w.t("100 and 250 on two lines of one cell", "100 и 250 в двух строках одной ячейки"), "350"],
             ["1000 USD", "1000"]],
            [9.0, 8.5])
    w.p("A comma or point followed by at most two digits is the decimal separator; other commas and points, "
        "blanks and the $ sign are ignored. Cost figures, daily rates, days and grants must be whole numbers. A "
        "cell that must hold a number may not begin with text: n/a, approx. 500 or twelve are errors; write 0 "
        "when there is nothing. Do not separate thousands by non-breaking spaces. Quarter columns of II.7 are "
        "headed Quarter 1, Quarter 2, \u2026 (Квартал 1, \u2026) with a single blank before the number.",
        "Запятая или точка, за которой следуют не более двух цифр, \u2013 десятичный разделитель; прочие запятые и "
        "точки, пробелы и знак $ не учитываются. Расходы, дневные ставки, дни и выплаты \u2013 целые числа. Ячейка, "
        "которая должна содержать число, не может начинаться с текста: н/д, около 500 или двенадцать \u2013 "
        "ошибки; если ничего нет, пишите 0. Не разделяйте тысячи неразрывными пробелами. Столбцы кварталов II.7 "
        "озаглавлены Квартал 1, Квартал 2, \u2026 (Quarter 1, \u2026) с одним пробелом перед номером.")
    w.h1("8. The title table", "8. Титульная таблица")
    w.p("Keep the title table at the top of the document unchanged and leave its right-hand cell empty: the "
        "checking program uses it to recognise the form and to mark a proposal that passed.",
        "Сохраняйте титульную таблицу в начале документа без изменений и оставляйте ее правую ячейку пустой: "
        "программа проверки узнает по ней форму и отмечает в ней прошедшее проверку предложение.")
    return w.doc
