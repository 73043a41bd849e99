"""The proposal form, described once for both languages.

build(lang) gives the blank form; build(lang, sample) the same form filled in
with the content of a sample proposal (example.py reads it). Every header,
field label and fixed statement below is exactly the text the checker looks
for; change one only together with the checker.
"""

import re

from fodt import Cell, Document, LABEL_FILL, TITLE_FILL, hint

EN, RU = 0, 1

# Section headers by id (1..56); ids 37 to 40 open the blocks of II.8.1.
TITLES = [None,
    ('I. Summary Project Information', 'I. Сводная Информация по Проекту'),  # 1
    ('1. Project Title and Taxonomy', '1. Название проекта и классификация'),  # 2
    ('2. Project Manager', '2. Руководитель проекта'),  # 3
    ('3. Participating Institutions', '3. Институты-Участники'),  # 4
    ('3.1. Leading Institution', '3.1. Головной Институт'),  # 5
    ('3.2. Other Participating Institutions', '3.2. Другие Институты-Участники'),  # 6
    ('4. Foreign Collaborators/Partners', '4. Зарубежные Коллабораторы/Партнеры'),  # 7
    ('4.1. Collaborators', '4.1. Коллабораторы'),  # 8
    ('4.2. Partners', '4.2. Партнеры'),  # 9
    ('5. Project Duration', '5. Продолжительность проекта'),  # 10
    ('6. Project Location and Equipment', '6. Место выполнения проекта и оборудование'),  # 11
    ('7. Total Project Effort', '7. Общие трудозатраты по проекту'),  # 12
    ('8. Financial Information', '8. Финансовая информация'),  # 13
    ('8.1. Estimated Project Costs', '8.1. Сметная стоимость проекта'),  # 14
    ('8.2. Funding Sources', '8.2. Источники финансирования'),  # 15
    ('9. Summary of the project', '9. Краткое описание проекта'),  # 16
    ('II. Detailed Project Information', 'II. Подробная Информация по Проекту'),  # 17
    ('1. Introduction and Overview', '1. Введение и обзор'),  # 18
    ('2. Expected Results and Their Application', '2. Ожидаемые результаты и их применение'),  # 19
    ('2.1. Sustainability Implementation Plan', '2.1. План перехода к устойчивому развитию'),  # 20
    ('2.1.1. Results to be promoted', '2.1.1. Коммерциализуемые результаты проекта'),  # 21
    ('2.1.2. Uniqueness of results', '2.1.2. Уникальность результатов проекта'),  # 22
    ('2.1.3. Demand for results', '2.1.3. Наличие потенциального спроса на результаты проекта'),  # 23
    ('2.1.4. Expected income', '2.1.4. Ожидаемая прибыль'),  # 24
    ('2.1.5. IPR situation', '2.1.5. Права на интеллектуальную собственность'),  # 25
    ('2.1.6. Additional developments', '2.1.6. Дополнительные разработки'),  # 26
    ('2.1.7. Plan of implementation', '2.1.7. План перехода'),  # 27
    ('2.1.8. Additional licenses or permits', '2.1.8. Дополнительные лицензии или разрешения'),  # 28
    ('2.1.9. Business network', '2.1.9. Система бизнес-контактов'),  # 29
    ('3. Meeting KELM Goals and Objectives', '3. Реализация целей и задач КЕЛМ'),  # 30
    ('4. Scope of Activities', '4. Объем деятельности'),  # 31
    ('5. Role of Foreign Collaborators/Partners', '5. Роль зарубежных Коллабораторов/Партнеров'),  # 32
    ('6. Technical Approach and Methodology', '6. Технический подход и методология'),  # 33
    ('7. Technical Schedule', '7. Технический календарный план'),  # 34
    ('8. Personnel Commitments', '8. Участие персонала в проекте'),  # 35
    ('8.1. Individual participants', '8.1. Индивидуальные участники'),  # 36
    ('Leading Institution:', 'Головной Институт:'),  # 37
    ('Category I (weapon scientific and technical personnel)', 'Категория I («оружейные» ученые и специалисты)'),  # 38
    ('Category II (other scientific and technical personnel)', 'Категория II (другие ученые и специалисты)'),  # 39
    ('Supporting Personnel', 'Вспомогательный персонал'),  # 40
    ('8.2. Managerial responsibilities', '8.2. Организационная структура проекта'),  # 41
    ('9. Financial Information', '9. Финансовая информация'),  # 42
    ('9.1. Estimated Project Costs (US $)', '9.1. Сметная стоимость проекта (долл. США)'),  # 43
    ('9.1.1. Payments to Individual Participants (US $)', '9.1.1. Выплаты индивидуальным участникам (долл. США)'),  # 44
    ('9.1.2. Equipment', '9.1.2. Оборудование'),  # 45
    ('9.1.3. Materials', '9.1.3. Материалы'),  # 46
    ('9.1.4. Other Direct Costs', '9.1.4. Прочие прямые расходы'),  # 47
    ('9.1.5. Travel costs (US $)', '9.1.5. Расходы на командировки (долл. США)'),  # 48
    ('9.1.6. Overhead (US $)', '9.1.6. Накладные расходы (долл. США)'),  # 49
    ('9.2. Funding Sources', '9.2. Источники финансирования'),  # 50
    ('9.2.1. Financial Sources', '9.2.1. Финансовые источники'),  # 51
    ('9.2.2. Non-Financial Sources', '9.2.2. Нефинансовые взносы'),  # 52
    ('9.2.3. Submitted for Funding to Program Beside the KELM', '9.2.3. Финансирование в рамках программ, не связанных с КЕЛМ'),  # 53
    ('10. Intellectual Property Statement', '10. Заявление об интеллектуальной собственности'),  # 54
    ('11. Monitoring and Auditing Statement', '11. Заявление о гарантиях по проверкам и ревизиям'),  # 55
    ('12. Supporting Information', '12. Дополнительная информация'),  # 56
]

# Section 10: the author writes the country between the two parts.
IP_FIRST = ("The rights for intellectual property that are generated during the course of the project will be "
            "regulated by the laws of",
            "Права на интеллектуальную собственность, возникающую в процессе выполнения проекта, регулируются "
            "законами")
IP_SECOND = ("and by the procedures, which have been developed by the KELM.",
             "и процедурами, разработанными в КЕЛМ.")
IP_THIRD = ("The general conditions on Intellectual Property Rights as described in the Model Project Agreement "
            "will be observed.",
            "Общие условия, касающиеся прав на интеллектуальную собственность, изложенные в типовом Соглашении по "
            "проекту, будут соблюдены.")
MONITORING = (
    "In accordance with Article VIII of the KELM Agreement, project recipients will give to the Center and to each "
    "Party which wholly or partly finances a project the right of access to carry out on-site monitoring and audit "
    "of all activities of the project. Project agreements will specify the portions of facilities, equipment, "
    "documentation, information, data systems, materials, supplies, personnel, and services which will concern the "
    "project and therefore will be made accessible for monitoring and audit. Project recipients shall have the "
    "right to protect those portions of facilities that are not related to the project.",
    "В соответствии со Статьей VIII Соглашения об учреждении КЕЛМ исполнители проекта предоставят Центру и каждой "
    "из финансирующих полностью или частично данный проект Сторон право доступа для осуществления на месте "
    "осуществления проекта проверки и ревизии всей деятельности по проекту. В соглашении по проекту будут "
    "определены участки объектов, оборудование, документация, информация, системы данных, поставки, персонал и "
    "услуги, имеющие отношение к проекту и таким образом доступные для проверки и ревизии. Исполнители проектов "
    "имеют право на защиту тех участков объекта, которые не относятся к проекту.")

NONE_WORD = ("None.", "Нет.")
PARTICIPANT_LINE = ("Participant Institution:", "Институт-Участник:")

# Field labels (English, Russian).
LEADING = ("Leading Institution", "Головной Институт")
PARTICIPANT = ("Participant Institution", "Институт-Участник")
INSTITUTION = ("Institution", "Организация")
TOTAL_COST_USD = ("Estimated total cost of the project (US $)", "Полная сметная стоимость проекта (долл. США)")
TEL, FAX, EMAIL = ("Tel.:", "Телефон:"), ("Fax:", "Факс:"), ("E-mail:", "Эл. почта:")
TITLE_, POSITION = ("Title:", "Звание:"), ("Position:", "Должность:")
CITY, ZIP = ("City:", "Город:"), ("ZIP:", "Индекс:")
COUNTRY, REGION = ("Country:", "Страна:"), ("Region:", "Область:")
NAME, BIRTH, SCI = ("Name", "ФИО"), ("Birth Year", "Год рождения"), ("Scientific Title", "Ученая степень (звание)")
WEAPON = ("Weapon Expertise Ref.", "Опыт оружейной деятельности (ссылка)")
FUNCTION = ("Function in project", "Роль в проекте")
RATE, DAYS = ("Daily rate (US$)", "Дневная ставка (долл. США)"), ("Total days", "Всего дней")
GRANTS = ("Total grants (US$)", "Общие выплаты по грантам (долл. США)")
TOTAL_ROW = ("Total:", "Итого:")
TOTAL = ("Total", "Итого")
COST = ("Cost (US $)", "Стоимость (долл. США)")
CONFIRM = ("Written confirmation (Y/N)", "Письменное подтверждение (да/нет)")
PERSON_DAYS = ("Person*days", "Трудозатраты (чел.*дн.)")
QUARTER = ("Quarter", "Квартал")


NUMBER = re.compile(r"^[\d\s.,$\u00a0+-]+$")


class Form:
    """Writes the form in one language, blank (sample None) or filled in.

    A sample is a list of blocks, {"p": text} or {"table": rows}, in the order
    of the form. Filled in, the form keeps its own headers, statements and
    layout and takes from the sample the texts under each header and the rows
    of each table; a sample table whose columns do not match the form's is
    refused, so the examples cannot drift from the blank form.
    """

    def __init__(self, lang, sample, make_document=Document):
        self.lang = lang
        self.blank = sample is None
        kind = ("PROJECT PROPOSAL", "Предложение по Проекту")
        self.doc = make_document("en" if lang == EN else "ru",
                            title="KELM " + kind[EN] if lang == EN else "КЕЛМ " + kind[RU],
                            footer=("KELM Project Proposal", "Предложение по проекту КЕЛМ")[lang])
        self.kind = kind[lang]
        self.content = {} if self.blank else self.split(sample)

    # --- the sample, section by section ---------------------------------
    def split(self, sample):
        """{section id: [blocks]}; for ids 37 to 40 one list per institution."""
        content = {"institutions": []}
        current = 0
        titles = [t[self.lang] if t else None for t in TITLES]
        for block in sample:
            text = block.get("p")
            sid = 0
            if text is not None:
                if text.startswith(titles[37]) or text.startswith(PARTICIPANT_LINE[self.lang]):
                    content["institutions"].append({"line": text, 38: [], 39: [], 40: []})
                    current = 37
                    continue
                for candidate in range(current + 1 if current < 37 else 38, len(titles)):
                    if text == titles[candidate]:
                        sid = candidate
                        break
                if not sid and 38 <= current <= 40 and text in titles[38:41]:
                    sid = titles.index(text)
            if sid:
                current = sid
                if 38 <= sid <= 40:
                    content["institutions"][-1][sid] = []
                else:
                    content[sid] = []
                continue
            if 38 <= current <= 40:
                content["institutions"][-1][current].append(block)
            elif current == 37:
                raise ValueError(f"text between an institution line and its first category: {block}")
            else:
                content.setdefault(current, []).append(block)
        return content

    def blocks(self, sid):
        if sid not in self.content:
            raise ValueError(f"the sample has no section {TITLES[sid][EN]}")
        return self.content[sid]

    def paragraphs(self, sid):
        return [b["p"] for b in self.blocks(sid) if b.get("p")]

    def tables(self, blocks):
        return [b["table"] for b in blocks if "table" in b]

    # --- small helpers --------------------------------------------------
    def t(self, pair):
        return pair if isinstance(pair, str) else pair[self.lang]

    def hint(self, en, ru):
        # These hints lead into the table or header below them.
        if self.blank:
            self.doc.para("HintNext", [hint(self.t((en, ru)))])

    def header(self, sid):
        style = "PartTitle" if sid in (1, 17) else ("Block" if 37 <= sid <= 40 else
                                                      ("Subsection" if TITLES[sid][EN].count(".") >= 3 else "Section"))
        self.doc.para(style, TITLES[sid][self.lang])

    def text_section(self, sid, en, ru):
        """A section the checker wants text in. The blank form's hint repeats the
        title on its one line: a line holding the title is not counted as text,
        so an unfilled section is still reported."""
        self.header(sid)
        if self.blank:
            title = TITLES[sid][self.lang]
            q = ("\u201c", "\u201d") if self.lang == EN else ("\u00ab", "\u00bb")
            line = f"{q[0]}{title}{q[1]}: {self.t((en, ru))}"
            self.doc.one_line_hints.append(line)
            self.doc.para("Hint", [hint(line)])
            return
        texts = self.paragraphs(sid)
        if not texts:
            raise ValueError(f"the sample has no text in {TITLES[sid][EN]}")
        for text in texts:
            self.doc.para("Body", text)

    def none_line(self):
        self.doc.para("Plain", self.t(NONE_WORD))

    def gap(self):
        # Two tables that touch become one: keep an empty paragraph between.
        self.doc.para("Plain", "")

    def optional_tables(self, sid, make):
        """Tables that may be deleted and replaced by the none line."""
        tables = [None] if self.blank else self.tables(self.blocks(sid))
        if not tables:
            if self.t(NONE_WORD) not in self.paragraphs(sid):
                raise ValueError(f"the sample deletes the tables of {TITLES[sid][EN]} without the none line")
            self.none_line()
        for i, rows in enumerate(tables):
            if i:
                self.gap()
            make(rows)

    # --- cells ------------------------------------------------------------
    def L(self, pair, note=None, span=1):
        paras = [("Label", self.t(pair))]
        if note and self.blank:
            paras.append(("CellHint", [hint(self.t(note))]))
        return Cell(paras, span=span, fill=LABEL_FILL)

    def V(self, text="", number=False, span=1):
        return Cell([("Number" if number else "Value", text or "")], span=span)

    def E(self, span=1):
        return Cell([("Value", "")], span=span, fill=LABEL_FILL)

    def N(self, text=""):
        return self.V(text, number=True)

    def emit(self, rows, widths, sample=None):
        """Writes a table: the blank layout, or the sample's rows styled like it."""
        if self.blank:
            self.doc.table(rows, widths)
            return
        columns = len(widths)
        labels = set()
        for row in rows:
            for cell in row:
                if cell.fill == LABEL_FILL and cell.paragraphs[0][1]:
                    labels.add(cell.paragraphs[0][1])
        # Right-aligned only where the blank form has an amount column.
        numeric = {}
        for row in rows:
            for c, cell in enumerate(row):
                if cell.paragraphs[0][0] == "Number":
                    numeric.setdefault(len(row), set()).add(c)
        out = []
        for r, row in enumerate(sample):
            if len(row) > columns:
                raise ValueError(f"sample row {row} is wider than the form's table ({columns} columns)")
            same_shape = r < len(rows) and len(rows[r]) == len(row)
            cells = []
            for c, text in enumerate(row):
                span = columns - len(row) + 1 if c == 0 else 1
                text = text.replace("\r", "\n")
                blank_cell = rows[r][c] if same_shape else None
                is_label = any(text == label or text.startswith(label) for label in labels) or (
                    blank_cell is not None and blank_cell.fill == LABEL_FILL
                    and (r == 0 or blank_cell.paragraphs[0][1] in ("", text)))
                amount = c in numeric.get(len(row), ())
                paras = [("Label" if is_label else ("Number" if amount and NUMBER.match(p) else "Value"), p)
                         for p in text.split("\n")]
                cells.append(Cell(paras, span=span, fill=LABEL_FILL if is_label else None))
            out.append(cells)
        self.doc.table(out, widths)

    # --- the form -----------------------------------------------------------
    def build(self):
        self.title_table()
        self.header(1)
        self.hint("Fill in the form in English. Do not change, renumber or delete the headers and the labels of "
                  "the tables; write only where the grey hints stand and delete the hints. The document must stay "
                  "within 700 KB and use only the fonts Times New Roman, Arial, Courier New or Symbol. See the "
                  "\u201cInstruction for proposal preparation\u201d and the formatting guide.",
                  "Заполните форму на русском языке. Не изменяйте, не перенумеровывайте и не удаляйте заголовки "
                  "разделов и названия полей таблиц; пишите только там, где стоят серые подсказки, и удаляйте их. "
                  "Размер документа не более 700 КБ, допустимы только шрифты Times New Roman, Arial, Courier New "
                  "и Symbol. См. \u00abИнструкцию по подготовке предложений\u00bb и руководство по оформлению.")
        self.header(2)
        self.project_title_table(self.first(2))
        self.header(3)
        self.manager_table(self.first(3))
        self.header(4)
        self.header(5)
        self.institution_table(self.first(5), other=False)
        self.header(6)
        self.hint("One table per other participating institution (copy the table). With no other institution, delete "
                  "the table and write None. in its place.",
                  "Одна таблица на каждый институт-участник (копируйте таблицу). Если других институтов нет, удалите "
                  "таблицу и напишите на ее месте Нет.")
        self.optional_tables(6, lambda rows: self.institution_table(rows, other=True))
        self.header(7)
        self.header(8)
        self.hint("One table per foreign collaborator. With none, delete the table and write None. in its place.",
                  "Одна таблица на каждого коллаборатора. Если их нет, удалите таблицу и напишите на ее месте Нет.")
        self.optional_tables(8, lambda rows: self.foreign_table(rows, partner=False))
        self.header(9)
        self.hint("One table per partner. With none, delete the table and write None. in its place.",
                  "Одна таблица на каждого партнера. Если их нет, удалите таблицу и напишите на ее месте Нет.")
        self.optional_tables(9, lambda rows: self.foreign_table(rows, partner=True))
        self.header(10)
        if self.blank:
            # Short, and no number where a line could start: the walk takes the
            # first number that begins a line of this section as the duration.
            self.hint("Write the duration in months here, e.g. 24 months.",
                      "Укажите здесь продолжительность в месяцах, например 24 месяца.")
        else:
            for text in self.paragraphs(10):
                self.doc.para("Body", text)
        self.header(11)
        self.location_table(self.first(11))
        self.header(12)
        self.effort_table(self.first(12))
        self.header(13)
        self.header(14)
        self.costs_table(self.first(14))
        self.header(15)
        self.funding_table(self.first(15))
        self.text_section(16, "the aim, the approach and the expected results, at most 2 pages.",
                          "цель, подход и ожидаемые результаты, не более 2 страниц.")
        self.doc.page_break()
        self.header(17)
        self.text_section(18, "the problem, the state of the art and the idea of the project.",
                          "проблема, состояние дел и идея проекта.")
        self.text_section(19, "the results expected and who will use them.",
                          "ожидаемые результаты и их потребители.")
        self.header(20)
        plan = [
            (21, "what will be offered to users or the market.", "что будет предложено потребителям."),
            (22, "what is new compared with existing solutions.", "новизна по сравнению с известными решениями."),
            (23, "who needs the results, and why.", "кому и зачем нужны результаты."),
            (24, "income from sales, licences or services.", "доход от продаж, лицензий или услуг."),
            (25, "who owns the results; patents and licences.", "владельцы результатов, патенты, лицензии."),
            (26, "work still needed after the project.", "работы, нужные после проекта."),
            (27, "steps and time to bring the results into use.", "шаги и сроки внедрения."),
            (28, "licences or permits needed, or state that none are needed.",
             "нужные лицензии или разрешения."),
            (29, "industrial and business contacts.", "деловые и промышленные контакты."),
        ]
        for sid, en, ru in plan:
            self.text_section(sid, en, ru)
        self.text_section(30, "how the project serves the aims of the KELM.", "вклад проекта в цели КЕЛМ.")
        self.header(31)
        self.hint("One table per task; copy the table for further tasks and the rows for further deliverables.",
                  "Одна таблица на каждую задачу; копируйте таблицу для следующих задач и строки для отчетных "
                  "материалов.")
        tasks = [None] if self.blank else self.tables(self.blocks(31))
        for i, rows in enumerate(tasks):
            if i:
                self.gap()
            self.task_table(rows)
        self.text_section(32, "the contribution of each collaborator or partner.",
                          "вклад каждого коллаборатора или партнера.")
        self.text_section(33, "methods, equipment and how results will be verified.",
                          "методы, оборудование, проверка результатов.")
        self.header(34)
        self.hint("One column per quarter of the project; a Person*days row after each task; no effort on subtasks.",
                  "Один столбец на каждый квартал; строка трудозатрат после каждой задачи; подзадачам трудозатраты "
                  "не указываются.")
        self.schedule_table(self.first(34))
        self.header(35)
        self.header(36)
        self.personnel()
        self.text_section(41, "who leads the project and each task, and how decisions are taken.",
                          "кто руководит проектом и задачами, как принимаются решения.")
        self.header(42)
        self.header(43)
        self.institution_costs_table(self.first(43))
        self.header(44)
        self.payments_table(self.first(44))
        for sid, desc in ((45, ("Equipment description", "Описание оборудования")),
                          (46, ("Materials description", "Описание материалов")),
                          (47, ("Direct costs description", "Прочие прямые расходы"))):
            self.header(sid)
            self.itemised_table(self.first(sid), desc)
        self.header(48)
        self.travel_table(self.first(48))
        self.header(49)
        self.overhead_table(self.first(49))
        self.header(50)
        self.funding_total_table(self.first(50))
        self.header(51)
        self.financial_sources_table(self.first(51))
        self.header(52)
        self.non_financial_table(self.first(52))
        self.text_section(53, "other programs asked to fund this work, or None.", "другие программы или Нет.")
        self.header(54)
        first = self.t(IP_FIRST) + " "
        second = " " + self.t(IP_SECOND)
        if self.blank:
            country = [hint(self.t(("[country]", "[страна]")))]
        else:
            text = self.paragraphs(54)[0]
            if not (text.startswith(self.t(IP_FIRST)) and text.endswith(self.t(IP_SECOND))):
                raise ValueError("the sample changes the intellectual property statement")
            country = [text[len(first):len(text) - len(second)]]
        self.doc.para("Body", [first] + country + [second])
        self.doc.para("Body", self.t(IP_THIRD))
        self.header(55)
        self.doc.para("Body", self.t(MONITORING))
        self.text_section(56, "letters of support and other material; list what is attached.",
                          "письма поддержки и другие материалы, перечень приложений.")
        return self.doc

    def first(self, sid):
        if self.blank:
            return None
        tables = self.tables(self.blocks(sid))
        if not tables:
            raise ValueError(f"the sample has no table in {TITLES[sid][EN]}")
        return tables[0]

    # --- tables of part I -----------------------------------------------
    def title_table(self):
        org = "KELM" if self.lang == EN else "КЕЛМ"
        self.doc.table([[Cell([("Org", org)], fill=TITLE_FILL), Cell([("Kind", self.kind)], fill=TITLE_FILL),
                         Cell([("Mark", "")])]], [3.5, 11.0, 3.0])

    def project_title_table(self, sample):
        labels = [
            (("Full title:", "Полное название:"), ("at most 250 characters", "не более 250 знаков")),
            (("Short title:", "Краткое название:"), ("at most 50 characters", "не более 50 знаков")),
            (("Technology area:", "Область технологии:"),
             ("codes of the catalogue, e.g. ENV-MIN, separated by commas",
              "коды каталога, например ENV-MIN, через запятую")),
            (("Category of technology development:", "Категория разработки:"),
             ("e.g. Applied research", "например: Прикладные исследования")),
            (("Key words:", "Ключевые слова:"), ("at most 10 words", "не более 10 слов")),
        ]
        self.emit([[self.L(label, note), self.V()] for label, note in labels], [5.0, 12.5], sample)

    def manager_table(self, sample):
        rows = [
            [self.L(("Name:", "Фамилия, Имя, Отчество:"), ("surname first", "сначала фамилия")), self.V(), self.E(), self.E()],
            [self.L(TITLE_), self.V(), self.L(POSITION), self.V()],
            [self.L(("Street address:", "Дом, Улица:")), self.V(), self.E(), self.E()],
            [self.L(CITY), self.V(), self.L(REGION), self.V()],
            [self.L(ZIP), self.V(), self.L(COUNTRY), self.V()],
            [self.L(TEL), self.V(), self.L(FAX), self.V()],
            [self.L(EMAIL), self.V(), self.E(), self.E()],
        ]
        self.emit(rows, [4.2, 5.6, 2.6, 5.1], sample)

    def institution_table(self, sample, other):
        rows = [
            [self.L(("Short reference:", "Краткое название:"),
                    ("as written in II.8.1", "как в разделе II.8.1")), self.V(), self.E(), self.E()],
            [self.L(("Full name:", "Полное название:")), self.V(), self.E(), self.E()],
            [self.L(("Street address:", "Дом, улица:")), self.V(), self.E(), self.E()],
            [self.L(CITY), self.V(), self.L(REGION), self.V()],
            [self.L(ZIP), self.V(), self.L(COUNTRY), self.V()],
            [self.L(("Name of Signature Authority:", "Лицо, имеющее право подписи от имени института:")),
             self.V(), self.E(), self.E()],
            [self.L(TITLE_), self.V(), self.L(POSITION), self.V()],
            [self.L(TEL), self.V(), self.L(FAX), self.V()],
            [self.L(EMAIL), self.V(), self.E(), self.E()],
            [self.L(("Governmental Agency:", "Министерство (ведомство):")), self.V(), self.E(), self.E()],
        ]
        if other:
            rows += [
                [self.L(("Sub-manager:", "Помощник Руководителя проекта в институте:")), self.V(), self.E(), self.E()],
                [self.L(TITLE_), self.V(), self.L(POSITION), self.V()],
                [self.L(TEL), self.V(), self.L(FAX), self.V()],
                [self.L(EMAIL), self.V(), self.E(), self.E()],
            ]
        self.emit(rows, [4.8, 5.6, 2.6, 4.5], sample)

    def foreign_table(self, sample, partner):
        person = (("Signature Authority:", "Полное имя лица, обладающего правом подписи:") if partner
                  else ("Person:", "Лицо, участвующее в проекте:"))
        rows = [
            [self.L(("Institution:", "Название организации:")), self.V(), self.E(), self.E()],
            [self.L(("Street address:", "Дом, улица:")), self.V(), self.E(), self.E()],
            [self.L(CITY), self.V(), self.L(("Region/State:", "Область/штат:")), self.V()],
            [self.L(ZIP), self.V(), self.L(COUNTRY), self.V()],
            [self.L(person), self.V(), self.E(), self.E()],
            [self.L(TITLE_), self.V(), self.L(POSITION), self.V()],
            [self.L(TEL), self.V(), self.L(FAX), self.V()],
            [self.L(EMAIL), self.V(), self.E(), self.E()],
        ]
        if partner:
            rows += [
                [self.L(("Project Coordinator:", "Лицо, ответственное за контакты по проекту:")), self.V(), self.E(), self.E()],
                [self.L(TITLE_), self.V(), self.L(POSITION), self.V()],
                [self.L(TEL), self.V(), self.L(FAX), self.V()],
                [self.L(EMAIL), self.V(), self.E(), self.E()],
            ]
        self.emit(rows, [4.8, 5.6, 2.6, 4.5], sample)

    def location_table(self, sample):
        rows = [[self.L(INSTITUTION), self.L(("Location, Facilities and Equipment",
                                              "Местоположение, установки и оборудование"))],
                [self.L(LEADING), self.V()],
                [self.L(PARTICIPANT), self.V()]]
        self.emit(rows, [5.0, 12.5], sample)

    def effort_table(self, sample):
        labels = [("Total number of participants", "Общее количество участников"),
                  ("Number of weapon scientists and engineers", "Количество «оружейных» специалистов"),
                  ("Total project effort (person*days)", "Общие трудозатраты (в человеко-днях)"),
                  ("Total project effort of weapon scientists and engineers (person*days)",
                   "Общие трудозатраты «оружейных» специалистов (в человеко-днях)")]
        self.emit([[self.L(l), self.N()] for l in labels], [13.0, 4.5], sample)

    def costs_table(self, sample):
        labels = [TOTAL_COST_USD, ("Including:", "В том числе:"),
                  ("Payments to Individual Participants", "Выплаты индивидуальным участникам"),
                  ("Equipment", "Оборудование"), ("Materials", "Материалы"),
                  ("Other Direct Costs", "Прочие прямые расходы"), ("Travel", "Командировки"),
                  ("Overhead", "Накладные расходы")]
        self.emit([[self.L(l), self.E() if i == 1 else self.N()] for i, l in enumerate(labels)], [13.0, 4.5], sample)

    def funding_table(self, sample):
        note = ("its name after a colon; 0 when there is none", "его название после двоеточия; 0, если его нет")
        rows = [[self.L(TOTAL_COST_USD), self.N()],
                [self.L(("Financial Sources:", "Источники финансирования:")), self.E()],
                [self.L(("Requested from the KELM", "Запрашивается от КЕЛМ")), self.N()],
                [self.L(("Other financial source", "Иной источник финансирования"), note), self.N()],
                [self.L(("Non-Financial Sources:", "Источники нефинансовой поддержки:")), self.E()],
                [self.L(("Non-financial source", "Источник нефинансовой поддержки"), note), self.N()]]
        self.emit(rows, [13.0, 4.5], sample)

    # --- tables of part II ------------------------------------------------
    def task_table(self, sample):
        rows = [[self.L(("Task description and main milestones", "Описание задачи и ее основных этапов")),
                 self.L(("Participating Institutions", "Институты-Участники"))],
                [self.V(), self.V()],
                [self.L(("Description of deliverables", "Описание отчетных материалов")), self.E()],
                [self.V(), self.V()],
                [self.V(), self.V()]]
        self.emit(rows, [12.5, 5.0], sample)

    def schedule_table(self, sample):
        quarters = 8 if self.blank else len(sample[0]) - 2
        label_width = 4.6
        width = (17.5 - label_width) / (quarters + 1)
        head = [self.L(("Tasks", "Задачи"))]
        head += [self.L((f"{QUARTER[EN]} {q}", f"{QUARTER[RU]} {q}")) for q in range(1, quarters + 1)]
        head.append(self.L(PERSON_DAYS))
        rows = [head]
        for label in (("Task 1", "Задача 1"), ("Subtask 1.1", "Подзадача 1.1"), PERSON_DAYS,
                      ("Task 2", "Задача 2"), PERSON_DAYS):
            rows.append([self.L(label) if label is PERSON_DAYS else self.V(self.t(label))] +
                        [self.N() for _ in range(quarters + 1)])
        rows.append([self.L(("TOTAL", "ИТОГО"))] + [self.N() for _ in range(quarters + 1)])
        self.emit(rows, [label_width] + [width] * (quarters + 1), sample)

    def personnel(self):
        institutions = [None, None] if self.blank else self.content["institutions"]
        if not institutions:
            raise ValueError("the sample names no institution in II.8.1")
        for i, inst in enumerate(institutions):
            # Above the institution's line, not below it: the walk reads the
            # short name from every line up to the first category, and a hint
            # left there would blank it. No word "Participant" in it either.
            self.hint("Write the short name of the institution after the colon below, as in its Short reference "
                      "in I.3. Copy the block with its three tables for every further institution; delete a "
                      "table that has nobody and write None. in its place.",
                      "Впишите краткое название института после двоеточия ниже, как в поле Краткое название "
                      "раздела I.3. Копируйте блок с тремя таблицами для каждого следующего института; "
                      "пустую таблицу удалите и напишите на ее месте Нет.")
            if inst is None:
                self.doc.para("Block", self.t(TITLES[37] if i == 0 else PARTICIPANT_LINE))
            else:
                self.doc.para("Block", inst["line"])
            for sid in (38, 39, 40):
                self.header(sid)
                if inst is None:
                    self.person_table(sid, None)
                    continue
                tables = self.tables(inst[sid])
                if not tables:
                    if sid == 38 or self.t(NONE_WORD) not in [b.get("p") for b in inst[sid]]:
                        raise ValueError(f"institution {inst['line']}: no table and no none line in {TITLES[sid][EN]}")
                    self.none_line()
                for rows in tables:
                    self.person_table(sid, rows)

    def person_table(self, sid, sample):
        weapon_note = ("codes 1 to 5 or Other, e.g. 1, 3", "коды 1-5 или Прочие, например 1, 3")
        rate_note = ("10 to 70", "от 10 до 70")
        if sid == 38:
            labels = [self.L(NAME), self.L(BIRTH), self.L(SCI), self.L(WEAPON, weapon_note), self.L(FUNCTION),
                      self.L(RATE, rate_note), self.L(DAYS), self.L(GRANTS)]
            widths = [3.4, 1.5, 2.0, 2.3, 2.6, 1.7, 1.5, 2.5]
        elif sid == 39:
            labels = [self.L(NAME), self.L(BIRTH), self.L(SCI), self.L(FUNCTION),
                      self.L(RATE, rate_note), self.L(DAYS), self.L(GRANTS)]
            widths = [3.8, 1.6, 2.4, 3.5, 2.0, 1.7, 2.5]
        else:
            labels = [self.L(("Number of persons", "Кол-во участников")), self.L(FUNCTION),
                      self.L(RATE, rate_note), self.L(DAYS), self.L(GRANTS)]
            widths = [2.8, 5.7, 3.0, 2.5, 3.5]
        columns = len(labels)
        person = [self.V() for _ in range(columns - 3)] + [self.N(), self.N(), self.N()]
        # The Total row has three cells: the label, the days and the grants.
        rows = [labels, person, list(person), [self.L(TOTAL_ROW, span=columns - 2), self.N(), self.N()]]
        self.emit(rows, widths, sample)

    def institution_costs_table(self, sample):
        rows = [[self.L(("Estimated total cost of the project", "Полная сметная стоимость проекта")), self.N()],
                [self.L(LEADING), self.N()], [self.L(PARTICIPANT), self.N()]]
        self.emit(rows, [13.0, 4.5], sample)

    def payments_table(self, sample):
        rows = [[self.L(INSTITUTION), self.L(("Category I", "Категория I")), self.L(("Category II", "Категория II")),
                 self.L(("Supporting personnel", "Вспомогательный персонал")), self.L(TOTAL)],
                [self.L(LEADING)] + [self.N() for _ in range(4)],
                [self.L(PARTICIPANT)] + [self.N() for _ in range(4)],
                [self.L(TOTAL, span=4), self.N()]]
        self.emit(rows, [5.1, 3.0, 3.0, 3.4, 3.0], sample)

    def itemised_table(self, sample, desc):
        rows = [[self.L(INSTITUTION), self.L(desc), self.L(COST)],
                [self.L(LEADING), self.V(), self.N()],
                [self.L(PARTICIPANT), self.V(), self.N()],
                [self.L(TOTAL, span=2), self.N()]]
        self.emit(rows, [5.1, 8.9, 3.5], sample)

    def travel_table(self, sample):
        rows = [[self.L(INSTITUTION), self.L(("CIS travel", "Командировки в пределах СНГ")),
                 self.L(("International travel", "Зарубежные командировки")), self.L(TOTAL)],
                [self.L(LEADING), self.N(), self.N(), self.N()],
                [self.L(PARTICIPANT), self.N(), self.N(), self.N()],
                [self.L(TOTAL), self.N(), self.N(), self.N()]]
        self.emit(rows, [5.1, 4.3, 4.3, 3.8], sample)

    def overhead_table(self, sample):
        rows = [[self.L(INSTITUTION), self.L(("Items covered", "Статьи расходов")), self.L(("Amount", "Всего"))],
                [self.L(LEADING), self.V(), self.N()],
                [self.L(PARTICIPANT), self.V(), self.N()],
                [self.L(TOTAL, span=2), self.N()]]
        self.emit(rows, [5.1, 8.9, 3.5], sample)

    def funding_total_table(self, sample):
        self.emit([[self.L(TOTAL_COST_USD), self.N()]], [13.0, 4.5], sample)

    def financial_sources_table(self, sample):
        rows = [[self.L(("Financial Source", "Источник финансирования")), self.L(CONFIRM),
                 self.L(("Amount (US $)", "Сумма (долл. США)"))],
                # The confirmation of the requested amount stays empty.
                [self.L(("Requested from the KELM", "Запрашивается от КЕЛМ")), self.E(), self.N()],
                [self.L(("Other financial source", "Иной источник"),
                        ("its name after a colon", "его название после двоеточия")), self.V(), self.N()]]
        self.emit(rows, [9.0, 4.5, 4.0], sample)

    def non_financial_table(self, sample):
        rows = [[self.L(("Source", "Источник")),
                 self.L(("Short description of contribution", "Краткое описание вклада")),
                 self.L(CONFIRM), self.L(("Estimated amount (US $)", "Сумма оценки (долл. США)"))],
                [self.V(), self.V(), self.V(), self.N()]]
        self.emit(rows, [4.0, 6.5, 3.5, 3.5], sample)


def build(lang, sample=None, make_document=Document):
    """make_document: the writer (fodt.Document, or another with its methods)."""
    return Form(lang, sample, make_document).build()
