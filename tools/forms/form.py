"""The proposal form, described once for both languages.

build(lang) gives the blank form; build(lang, data) the same form filled in
with data (see example.py). Every header, field label and fixed statement
below is exactly the text the checker looks for; change one only together
with the checker.
"""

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


class Form:
    """Writes the form in one language, blank (data None) or filled."""

    def __init__(self, lang, data):
        self.lang = lang
        self.data = data
        self.blank = data is None
        kind = ("PROJECT PROPOSAL", "Предложение по Проекту")
        self.doc = Document("en" if lang == EN else "ru",
                            title="KELM " + kind[EN] if lang == EN else "КЕЛМ " + kind[RU],
                            footer=("KELM Project Proposal", "Предложение по проекту КЕЛМ")[lang])
        self.kind = kind[lang]

    # --- small helpers --------------------------------------------------
    def t(self, pair):
        # Filled-in data is already in the form's language.
        return pair if isinstance(pair, str) else pair[self.lang]

    def d(self, key, default=None):
        return default if self.blank else self.data[key]

    def hint(self, en, ru):
        if self.blank:
            self.doc.para("Hint", [hint(self.t((en, ru)))])

    def header(self, sid):
        style = "PartTitle" if sid in (1, 17) else ("Block" if 37 <= sid <= 40 else
                                                      ("Subsection" if TITLES[sid][EN].count(".") >= 3 else "Section"))
        self.doc.para(style, TITLES[sid][self.lang])

    def text_section(self, sid, key, en, ru):
        """A section the checker wants text in. The blank form's hint repeats the
        title on its one line: a line holding the title is not counted as text,
        so an unfilled section is still reported."""
        self.header(sid)
        if self.blank:
            title = TITLES[sid][self.lang]
            q = ("\u201c", "\u201d") if self.lang == EN else ("\u00ab", "\u00bb")
            self.doc.para("Hint", [hint(f"{q[0]}{title}{q[1]}: {self.t((en, ru))}")])
        else:
            for paragraph in self.data[key]:
                self.doc.para("Body", paragraph)

    def none_line(self):
        self.doc.para("Plain", self.t(NONE_WORD))

    def gap(self):
        # Two tables that touch become one: keep an empty paragraph between.
        self.doc.para("Plain", "")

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

    # --- the form -----------------------------------------------------------
    def build(self):
        self.title_table()
        self.header(1)
        if self.blank:
            self.hint("Fill in the form in English. Do not change, renumber or delete the headers and the labels of "
                      "the tables; write only where the grey hints stand and delete the hints. The document must stay "
                      "within 700 KB and use only the fonts Times New Roman, Arial, Courier New or Symbol. See the "
                      "\u201cInstruction for proposal preparation\u201d and the formatting guide.",
                      "Заполните форму на русском языке. Не изменяйте, не перенумеровывайте и не удаляйте заголовки "
                      "разделов и названия полей таблиц; пишите только там, где стоят серые подсказки, и удаляйте их. "
                      "Размер документа не более 700 КБ, допустимы только шрифты Times New Roman, Arial, Courier New "
                      "и Symbol. См. \u00abИнструкцию по подготовке предложений\u00bb и руководство по оформлению.")
        self.header(2)
        self.project_title_table()
        self.header(3)
        self.manager_table()
        self.header(4)
        self.header(5)
        self.institution_table(self.d("leading_institution", {}), other=False)
        self.header(6)
        self.hint("One table per other participating institution (copy the table). With no other institution, delete "
                  "the table and write None. in its place.",
                  "Одна таблица на каждый институт-участник (копируйте таблицу). Если других институтов нет, удалите "
                  "таблицу и напишите на ее месте Нет.")
        others = self.d("other_institutions", [{}])
        if not others:
            self.none_line()
        for i, inst in enumerate(others):
            if i:
                self.gap()
            self.institution_table(inst, other=True)
        self.header(7)
        self.header(8)
        self.hint("One table per foreign collaborator. With none, delete the table and write None. in its place.",
                  "Одна таблица на каждого коллаборатора. Если их нет, удалите таблицу и напишите на ее месте Нет.")
        collaborators = self.d("collaborators", [{}])
        if not collaborators:
            self.none_line()
        for i, c in enumerate(collaborators):
            if i:
                self.gap()
            self.foreign_table(c, partner=False)
        self.header(9)
        self.hint("One table per partner. With none, delete the table and write None. in its place.",
                  "Одна таблица на каждого партнера. Если их нет, удалите таблицу и напишите на ее месте Нет.")
        partners = self.d("partners", [{}])
        if not partners:
            self.none_line()
        for i, p in enumerate(partners):
            if i:
                self.gap()
            self.foreign_table(p, partner=True)
        self.header(10)
        if self.blank:
            self.hint("Write the duration in months on this line, e.g.: 24 months (6 to 36; 3 to 60 in partner projects)",
                      "Укажите на этой строке продолжительность в месяцах, например: 24 месяца (от 6 до 36; "
                      "в партнерских проектах от 3 до 60)")
        else:
            self.doc.para("Body", self.data["duration"])
        self.header(11)
        self.location_table()
        self.header(12)
        self.effort_table()
        self.header(13)
        self.header(14)
        self.costs_table()
        self.header(15)
        self.funding_table()
        self.text_section(16, "summary", "the aim, the approach and the expected results, at most 2 pages.",
                          "цель, подход и ожидаемые результаты, не более 2 страниц.")
        self.doc.page_break()
        self.header(17)
        self.text_section(18, "introduction", "the problem, the state of the art and the idea of the project.",
                          "проблема, состояние дел и идея проекта.")
        self.text_section(19, "results", "the results expected and who will use them.",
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
        for i, (sid, en, ru) in enumerate(plan):
            self.text_section(sid, f"plan{i + 1}", en, ru)
        self.text_section(30, "goals", "how the project serves the aims of the KELM.", "вклад проекта в цели КЕЛМ.")
        self.header(31)
        self.hint("One table per task; copy the table for further tasks and the rows for further deliverables.",
                  "Одна таблица на каждую задачу; копируйте таблицу для следующих задач и строки для отчетных "
                  "материалов.")
        tasks = self.d("tasks", [{}])
        for i, task in enumerate(tasks):
            if i:
                self.gap()
            self.task_table(task, i + 1)
        self.text_section(32, "role", "the contribution of each collaborator or partner.",
                          "вклад каждого коллаборатора или партнера.")
        self.text_section(33, "approach", "methods, equipment and how results will be verified.",
                          "методы, оборудование, проверка результатов.")
        self.header(34)
        self.hint("One column per quarter of the project; a Person*days row after each task; no effort on subtasks.",
                  "Один столбец на каждый квартал; строка трудозатрат после каждой задачи; подзадачам трудозатраты "
                  "не указываются.")
        self.schedule_table()
        self.header(35)
        self.header(36)
        self.personnel()
        self.text_section(41, "management", "who leads the project and each task, and how decisions are taken.",
                          "кто руководит проектом и задачами, как принимаются решения.")
        self.header(42)
        self.header(43)
        self.institution_costs_table()
        self.header(44)
        self.payments_table()
        for sid, key, desc in ((45, "equipment", ("Equipment description", "Описание оборудования")),
                               (46, "materials", ("Materials description", "Описание материалов")),
                               (47, "other_direct", ("Direct costs description", "Прочие прямые расходы"))):
            self.header(sid)
            self.itemised_table(key, desc)
        self.header(48)
        self.travel_table()
        self.header(49)
        self.overhead_table()
        self.header(50)
        self.funding_total_table()
        self.header(51)
        self.financial_sources_table()
        self.header(52)
        self.non_financial_table()
        self.text_section(53, "other_programs", "other programs asked to fund this work, or None.",
                          "другие программы или Нет.")
        self.header(54)
        country = [hint(self.t(("[country]", "[страна]")))] if self.blank else [self.data["country_of_laws"]]
        self.doc.para("Body", [self.t(IP_FIRST) + " "] + country + [" " + self.t(IP_SECOND)])
        self.doc.para("Body", self.t(IP_THIRD))
        self.header(55)
        self.doc.para("Body", self.t(MONITORING))
        self.text_section(56, "supporting", "letters of support and other material; list what is attached.",
                          "письма поддержки и другие материалы, перечень приложений.")
        return self.doc

    # --- tables of part I -----------------------------------------------
    def title_table(self):
        org = "KELM" if self.lang == EN else "КЕЛМ"
        self.doc.table([[Cell([("Org", org)], fill=TITLE_FILL), Cell([("Kind", self.kind)], fill=TITLE_FILL),
                         Cell([("Mark", "")])]], [3.5, 11.0, 3.0])

    def project_title_table(self):
        v = self.d("project_title", [""] * 5)
        labels = [
            (("Full title:", "Полное название:"), ("at most 250 characters", "не более 250 знаков")),
            (("Short title:", "Краткое название:"), ("at most 50 characters", "не более 50 знаков")),
            (("Technology area:", "Область технологии:"),
             ("codes of the catalogue, e.g. ENV-MRA, separated by commas",
              "коды каталога, например ENV-MRA, через запятую")),
            (("Category of technology development:", "Категория разработки:"),
             ("e.g. Applied research", "например: Прикладные исследования")),
            (("Key words:", "Ключевые слова:"), ("at most 10 words", "не более 10 слов")),
        ]
        rows = [[self.L(label, note), self.V(v[i])] for i, (label, note) in enumerate(labels)]
        self.doc.table(rows, [5.0, 12.5])

    def manager_table(self):
        v = self.d("manager", {})
        g = lambda r, c: v.get((r, c), "")
        rows = [
            [self.L(("Name:", "Фамилия, Имя, Отчество:"), ("surname first", "сначала фамилия")), self.V(g(1, 2)), self.E(), self.E()],
            [self.L(TITLE_), self.V(g(2, 2)), self.L(POSITION), self.V(g(2, 4))],
            [self.L(("Street address:", "Дом, Улица:")), self.V(g(3, 2)), self.E(), self.E()],
            [self.L(CITY), self.V(g(4, 2)), self.L(REGION), self.V(g(4, 4))],
            [self.L(ZIP), self.V(g(5, 2)), self.L(COUNTRY), self.V(g(5, 4))],
            [self.L(TEL), self.V(g(6, 2)), self.L(FAX), self.V(g(6, 4))],
            [self.L(EMAIL), self.V(g(7, 2)), self.E(), self.E()],
        ]
        self.doc.table(rows, [4.2, 5.6, 2.6, 5.1])

    def institution_table(self, v, other):
        g = lambda r, c: v.get((r, c), "")
        rows = [
            [self.L(("Short reference:", "Краткое название:"),
                    ("as written in II.8.1", "как в разделе II.8.1")), self.V(g(1, 2)), self.E(), self.E()],
            [self.L(("Full name:", "Полное название:")), self.V(g(2, 2)), self.E(), self.E()],
            [self.L(("Street address:", "Дом, улица:")), self.V(g(3, 2)), self.E(), self.E()],
            [self.L(CITY), self.V(g(4, 2)), self.L(REGION), self.V(g(4, 4))],
            [self.L(ZIP), self.V(g(5, 2)), self.L(COUNTRY), self.V(g(5, 4))],
            [self.L(("Name of Signature Authority:", "Лицо, имеющее право подписи от имени института:")),
             self.V(g(6, 2)), self.E(), self.E()],
            [self.L(TITLE_), self.V(g(7, 2)), self.L(POSITION), self.V(g(7, 4))],
            [self.L(TEL), self.V(g(8, 2)), self.L(FAX), self.V(g(8, 4))],
            [self.L(EMAIL), self.V(g(9, 2)), self.E(), self.E()],
            [self.L(("Governmental Agency:", "Министерство (ведомство):")), self.V(g(10, 2)), self.E(), self.E()],
        ]
        if other:
            rows += [
                [self.L(("Sub-manager:", "Помощник Руководителя проекта в институте:")), self.V(g(11, 2)), self.E(), self.E()],
                [self.L(TITLE_), self.V(g(12, 2)), self.L(POSITION), self.V(g(12, 4))],
                [self.L(TEL), self.V(g(13, 2)), self.L(FAX), self.V(g(13, 4))],
                [self.L(EMAIL), self.V(g(14, 2)), self.E(), self.E()],
            ]
        self.doc.table(rows, [4.8, 5.6, 2.6, 4.5])

    def foreign_table(self, v, partner):
        g = lambda r, c: v.get((r, c), "")
        person = (("Signature Authority:", "Полное имя лица, обладающего правом подписи:") if partner
                  else ("Person:", "Лицо, участвующее в проекте:"))
        rows = [
            [self.L(("Institution:", "Название организации:")), self.V(g(1, 2)), self.E(), self.E()],
            [self.L(("Street address:", "Дом, улица:")), self.V(g(2, 2)), self.E(), self.E()],
            [self.L(CITY), self.V(g(3, 2)), self.L(("Region/State:", "Область/штат:")), self.V(g(3, 4))],
            [self.L(ZIP), self.V(g(4, 2)), self.L(COUNTRY), self.V(g(4, 4))],
            [self.L(person), self.V(g(5, 2)), self.E(), self.E()],
            [self.L(TITLE_), self.V(g(6, 2)), self.L(POSITION), self.V(g(6, 4))],
            [self.L(TEL), self.V(g(7, 2)), self.L(FAX), self.V(g(7, 4))],
            [self.L(EMAIL), self.V(g(8, 2)), self.E(), self.E()],
        ]
        if partner:
            rows += [
                [self.L(("Project Coordinator:", "Лицо, ответственное за контакты по проекту:")), self.V(g(9, 2)), self.E(), self.E()],
                [self.L(TITLE_), self.V(g(10, 2)), self.L(POSITION), self.V(g(10, 4))],
                [self.L(TEL), self.V(g(11, 2)), self.L(FAX), self.V(g(11, 4))],
                [self.L(EMAIL), self.V(g(12, 2)), self.E(), self.E()],
            ]
        self.doc.table(rows, [4.8, 5.6, 2.6, 4.5])

    def location_table(self):
        v = self.d("location", ["", ""])
        rows = [[self.L(INSTITUTION), self.L(("Location, Facilities and Equipment",
                                              "Местоположение, установки и оборудование"))],
                [self.L(self.inst_label(0)), self.V(v[0])]]
        for i, text in enumerate(v[1:]):
            rows.append([self.L(self.inst_label(i + 1)), self.V(text)])
        self.doc.table(rows, [5.0, 12.5])

    def inst_label(self, i):
        """Row label of institution i (0 = leading) in the institution tables."""
        names = self.d("short_names", None)
        base = LEADING if i == 0 else PARTICIPANT
        return f"{self.t(base)} ({names[i]})" if names else base

    def effort_table(self):
        v = self.d("effort", [""] * 4)
        labels = [("Total number of participants", "Общее количество участников"),
                  ("Number of weapon scientists and engineers", "Количество «оружейных» специалистов"),
                  ("Total project effort (person*days)", "Общие трудозатраты (в человеко-днях)"),
                  ("Total project effort of weapon scientists and engineers (person*days)",
                   "Общие трудозатраты «оружейных» специалистов (в человеко-днях)")]
        self.doc.table([[self.L(l), self.N(v[i])] for i, l in enumerate(labels)], [13.0, 4.5])

    def costs_table(self):
        v = self.d("costs", [""] * 8)
        labels = [TOTAL_COST_USD, ("Including:", "В том числе:"),
                  ("Payments to Individual Participants", "Выплаты индивидуальным участникам"),
                  ("Equipment", "Оборудование"), ("Materials", "Материалы"),
                  ("Other Direct Costs", "Прочие прямые расходы"), ("Travel", "Командировки"),
                  ("Overhead", "Накладные расходы")]
        rows = []
        for i, l in enumerate(labels):
            rows.append([self.L(l), self.E() if i == 1 else self.N(v[i])])
        self.doc.table(rows, [13.0, 4.5])

    def funding_table(self):
        f = self.d("funding", {"total": "", "requested": "", "other": [("", "")], "non_financial": [("", "")]})
        rows = [[self.L(TOTAL_COST_USD), self.N(f["total"])],
                [self.L(("Financial Sources:", "Источники финансирования:")), self.E()],
                [self.L(("Requested from the KELM", "Запрашивается от КЕЛМ")), self.N(f["requested"])]]
        for name, amount in f["other"]:
            rows.append([self.L(self.named(("Other financial source", "Иной источник финансирования"), name),
                                ("its name; 0 when there is none", "его название; 0, если его нет")), self.N(amount)])
        rows.append([self.L(("Non-Financial Sources:", "Источники нефинансовой поддержки:")), self.E()])
        for name, amount in f["non_financial"]:
            rows.append([self.L(self.named(("Non-financial source", "Источник нефинансовой поддержки"), name),
                                ("its name; 0 when there is none", "его название; 0, если его нет")), self.N(amount)])
        self.doc.table(rows, [13.0, 4.5])

    def named(self, label, name):
        if not name:
            return label
        return f"{self.t(label)}: {name}"

    # --- tables of part II ------------------------------------------------
    def task_table(self, v, n):
        rows = [[self.L(("Task description and main milestones", "Описание задачи и ее основных этапов")),
                 self.L(("Participating Institutions", "Институты-Участники"))],
                [self.V(v.get("description", "")), self.V(v.get("institutions", ""))],
                [self.L(("Description of deliverables", "Описание отчетных материалов")), self.E()]]
        for i, deliverable in enumerate(v.get("deliverables", ["", ""])):
            rows.append([self.V(f"{n}.{i + 1}" if deliverable or self.blank else ""), self.V(deliverable)])
        self.doc.table(rows, [12.5, 5.0])

    def schedule_table(self):
        s = self.d("schedule", None)
        quarters = s["quarters"] if s else 8
        label_width = 4.6
        width = (17.5 - label_width) / (quarters + 1)
        head = [self.E()] + [self.L((f"{QUARTER[EN]} {q}", f"{QUARTER[RU]} {q}")) for q in range(1, quarters + 1)]
        head.append(self.L(PERSON_DAYS))
        rows = [head]
        if s:
            body = s["rows"]
        else:
            body = [(("Task 1", "Задача 1"), None), (("Subtask 1.1", "Подзадача 1.1"), None),
                    (PERSON_DAYS, [""] * (quarters + 1)),
                    (("Task 2", "Задача 2"), None), (PERSON_DAYS, [""] * (quarters + 1))]
        for label, cells in body:
            row = [self.V(self.t(label))]
            row += [self.N(c) for c in (cells or [""] * (quarters + 1))]
            rows.append(row)
        totals = s["totals"] if s else [""] * (quarters + 1)
        rows.append([self.L(("TOTAL", "ИТОГО"))] + [self.N(c) for c in totals])
        self.doc.table(rows, [label_width] + [width] * (quarters + 1))

    def personnel(self):
        institutions = self.d("personnel", None)
        if institutions is None:
            institutions = [None, None]
        for i, inst in enumerate(institutions):
            name = "" if inst is None else inst["name"]
            if i == 0:
                self.doc.para("Block", self.t(TITLES[37]) + (" " + name if name else ""))
            else:
                self.doc.para("Block", self.t(PARTICIPANT_LINE) + (" " + name if name else ""))
            if self.blank:
                # No colon and no word "Participant" here: the walk reads institution
                # names from such lines in this part of the form.
                self.hint("Write the short name of the institution after the colon above, as in its Short reference "
                          "in I.3. Copy this block with its three tables for every further institution; delete a "
                          "table that has nobody and write None. in its place.",
                          "Впишите краткое название института после двоеточия выше, как в поле Краткое название "
                          "раздела I.3. Копируйте этот блок с тремя таблицами для каждого следующего института; "
                          "пустую таблицу удалите и напишите на ее месте Нет.")
            for sid in (38, 39, 40):
                self.header(sid)
                persons = None if inst is None else inst[sid]
                if persons == []:
                    self.none_line()
                    continue
                self.person_table(sid, persons)

    def person_table(self, sid, persons):
        weapon_note = ("codes 1 to 5 or Other, e.g. 1, 3", "коды 1-5 или Прочие, например 1, 3")
        if sid == 38:
            labels = [self.L(NAME), self.L(BIRTH), self.L(SCI), self.L(WEAPON, weapon_note), self.L(FUNCTION),
                      self.L(RATE, ("10 to 70", "от 10 до 70")), self.L(DAYS), self.L(GRANTS)]
            widths = [3.4, 1.5, 2.0, 2.3, 2.6, 1.7, 1.5, 2.5]
        elif sid == 39:
            labels = [self.L(NAME), self.L(BIRTH), self.L(SCI), self.L(FUNCTION),
                      self.L(RATE, ("10 to 70", "от 10 до 70")), self.L(DAYS), self.L(GRANTS)]
            widths = [3.8, 1.6, 2.4, 3.5, 2.0, 1.7, 2.5]
        else:
            labels = [self.L(("Number of persons", "Кол-во участников")), self.L(FUNCTION),
                      self.L(RATE, ("10 to 70", "от 10 до 70")), self.L(DAYS), self.L(GRANTS)]
            widths = [2.8, 5.7, 3.0, 2.5, 3.5]
        columns = len(labels)
        rows = [labels]
        numeric_from = columns - 3
        if persons is None:
            persons = [[""] * columns, [""] * columns]
            total = ("", "")
        else:
            total = (str(sum(int(p[columns - 2]) for p in persons)), str(sum(int(p[columns - 1]) for p in persons)))
        for p in persons:
            rows.append([self.N(c) if j >= numeric_from else self.V(c) for j, c in enumerate(p)])
        rows.append([self.L(TOTAL_ROW, span=columns - 2), self.N(total[0]), self.N(total[1])])
        self.doc.table(rows, widths)

    def institution_costs_table(self):
        v = self.d("institution_costs", ["", "", ""])
        rows = [[self.L(("Estimated total cost of the project", "Полная сметная стоимость проекта")), self.N(v[0])]]
        for i, amount in enumerate(v[1:]):
            rows.append([self.L(self.inst_label(i)), self.N(amount)])
        self.doc.table(rows, [13.0, 4.5])

    def institution_rows(self, key, width, blank_row):
        values = self.d(key, None)
        if values is None:
            values = [blank_row, blank_row]
        return values

    def payments_table(self):
        labels = [self.L(INSTITUTION), self.L(("Category I", "Категория I")), self.L(("Category II", "Категория II")),
                  self.L(("Supporting personnel", "Вспомогательный персонал")), self.L(TOTAL)]
        rows = [labels]
        values = self.institution_rows("payments", 4, ["", "", "", ""])
        for i, row in enumerate(values):
            rows.append([self.L(self.inst_label(i))] + [self.N(c) for c in row])
        total = "" if self.blank else str(sum(int(r[3]) for r in values))
        rows.append([self.L(TOTAL, span=4), self.N(total)])
        self.doc.table(rows, [5.1, 3.0, 3.0, 3.4, 3.0])

    def itemised_table(self, key, desc):
        rows = [[self.L(INSTITUTION), self.L(desc), self.L(COST)]]
        values = self.institution_rows(key, 2, ["", ""])
        for i, (text, amount) in enumerate(values):
            rows.append([self.L(self.inst_label(i)), self.V(text), self.N(amount)])
        total = "" if self.blank else str(sum(int(a) for _, a in values))
        rows.append([self.L(TOTAL, span=2), self.N(total)])
        self.doc.table(rows, [5.1, 8.9, 3.5])

    def travel_table(self):
        rows = [[self.L(INSTITUTION), self.L(("CIS travel", "Командировки в пределах СНГ")),
                 self.L(("International travel", "Зарубежные командировки")), self.L(TOTAL)]]
        values = self.institution_rows("travel", 3, ["", "", ""])
        for i, row in enumerate(values):
            rows.append([self.L(self.inst_label(i))] + [self.N(c) for c in row])
        if self.blank:
            totals = ["", "", ""]
        else:
            totals = [str(sum(int(r[k]) for r in values)) for k in range(3)]
        rows.append([self.L(TOTAL)] + [self.N(c) for c in totals])
        self.doc.table(rows, [5.1, 4.3, 4.3, 3.8])

    def overhead_table(self):
        rows = [[self.L(INSTITUTION), self.L(("Basis of calculation", "Основа расчета")),
                 self.L(("Amount", "Всего"))]]
        values = self.institution_rows("overhead", 2, ["", ""])
        for i, (text, amount) in enumerate(values):
            rows.append([self.L(self.inst_label(i)), self.V(text), self.N(amount)])
        total = "" if self.blank else str(sum(int(a) for _, a in values))
        rows.append([self.L(TOTAL, span=2), self.N(total)])
        self.doc.table(rows, [5.1, 8.9, 3.5])

    def funding_total_table(self):
        f = self.d("funding", {"total": ""})
        self.doc.table([[self.L(TOTAL_COST_USD), self.N(f["total"])]], [13.0, 4.5])

    def financial_sources_table(self):
        f = self.d("funding", {"requested": "", "other": [("", "")]})
        rows = [[self.L(("Financial Source", "Источник финансирования")), self.L(CONFIRM),
                 self.L(("Amount (US $)", "Сумма (долл. США)"))],
                [self.L(("Requested from the KELM", "Запрашивается от КЕЛМ")), self.E(), self.N(f["requested"])]]
        for i, (name, amount) in enumerate(f["other"]):
            confirmation = "" if self.blank else self.t(f["confirmations"][i])
            rows.append([self.L(self.named(("Other financial source", "Иной источник"), name)),
                         self.V(confirmation), self.N(amount)])
        self.doc.table(rows, [9.0, 4.5, 4.0])

    def non_financial_table(self):
        f = self.d("funding", None)
        rows = [[self.L(("Source", "Источник")),
                 self.L(("Short description of contribution", "Краткое описание вклада")),
                 self.L(CONFIRM), self.L(("Estimated amount (US $)", "Сумма оценки (долл. США)"))]]
        if f is None:
            rows.append([self.V(), self.V(), self.V(), self.N()])
        else:
            for source, description, confirmation, amount in f["non_financial_details"]:
                rows.append([self.V(self.t(source)), self.V(self.t(description)), self.V(self.t(confirmation)),
                             self.N(amount)])
        self.doc.table(rows, [4.0, 6.5, 3.5, 3.5])


def build(lang, data=None):
    return Form(lang, data).build()
