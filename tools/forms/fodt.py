"""A small writer of Flat ODF text documents (.fodt) for the office to convert.

Only the four fonts the checker accepts are ever named: Times New Roman for
the body, Arial for headings of the guides and the page footer, Courier New
for samples of cell contents, Symbol for bullets of the guides.
"""

from xml.sax.saxutils import escape

FONTS = ("Times New Roman", "Arial", "Courier New", "Symbol")

NS = (
    'xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
    'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" '
    'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
    'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
    'xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" '
    'xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" '
    'xmlns:dc="http://purl.org/dc/elements/1.1/" '
    'xmlns:meta="urn:oasis:names:tc:opendocument:xmlns:meta:1.0" '
    'office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text"'
)

GREY = "#6d6d6d"
LABEL_FILL = "#e8edf3"
TITLE_FILL = "#1f3b5c"


def _font(name):
    # Asian and complex scripts get the same face, or the office would name
    # its own defaults in the saved document.
    return (f'style:font-name="{name}" style:font-name-asian="{name}" '
            f'style:font-name-complex="{name}"')


def _size(pt):
    return f'fo:font-size="{pt}pt" style:font-size-asian="{pt}pt" style:font-size-complex="{pt}pt"'


# Paragraph styles: name -> (parent font, size, bold, italic, colour, extra paragraph properties)
PARAGRAPH_STYLES = {
    "Body": ("Times New Roman", 12, False, False, None, 'fo:margin-top="0cm" fo:margin-bottom="0.12cm" fo:text-align="justify"'),
    "Plain": ("Times New Roman", 12, False, False, None, 'fo:margin-top="0cm" fo:margin-bottom="0cm"'),
    "Hint": ("Times New Roman", 10, False, True, GREY, 'fo:margin-top="0cm" fo:margin-bottom="0.1cm"'),
    "HintNext": ("Times New Roman", 10, False, True, GREY, 'fo:margin-top="0cm" fo:margin-bottom="0.1cm" fo:keep-with-next="always"'),
    "PartTitle": ("Times New Roman", 14, True, False, None, 'fo:margin-top="0.35cm" fo:margin-bottom="0.25cm" fo:text-align="center" fo:keep-with-next="always"'),
    "Section": ("Times New Roman", 12, True, False, None, 'fo:margin-top="0.3cm" fo:margin-bottom="0.12cm" fo:keep-with-next="always"'),
    "Subsection": ("Times New Roman", 12, True, True, None, 'fo:margin-top="0.2cm" fo:margin-bottom="0.1cm" fo:keep-with-next="always"'),
    "Block": ("Times New Roman", 12, True, False, None, 'fo:margin-top="0.25cm" fo:margin-bottom="0.1cm" fo:keep-with-next="always"'),
    "Label": ("Times New Roman", 10, True, False, None, 'fo:margin-top="0cm" fo:margin-bottom="0cm"'),
    "Value": ("Times New Roman", 10, False, False, None, 'fo:margin-top="0cm" fo:margin-bottom="0cm"'),
    "Number": ("Times New Roman", 10, False, False, None, 'fo:margin-top="0cm" fo:margin-bottom="0cm" fo:text-align="end"'),
    "CellHint": ("Times New Roman", 9, False, True, GREY, 'fo:margin-top="0cm" fo:margin-bottom="0cm"'),
    "Org": ("Arial", 14, True, False, "#ffffff", 'fo:text-align="center"'),
    "Kind": ("Arial", 16, True, False, "#ffffff", 'fo:text-align="center"'),
    "Mark": ("Times New Roman", 8, False, False, None, 'fo:text-align="center"'),
    "Footer": ("Arial", 8, False, False, GREY, 'fo:text-align="center"'),
    "GuideTitle": ("Arial", 18, True, False, TITLE_FILL, 'fo:margin-top="0cm" fo:margin-bottom="0.2cm" fo:text-align="center"'),
    "GuideSubtitle": ("Arial", 11, False, True, GREY, 'fo:margin-top="0cm" fo:margin-bottom="0.5cm" fo:text-align="center"'),
    "H1": ("Arial", 14, True, False, TITLE_FILL, 'fo:margin-top="0.5cm" fo:margin-bottom="0.2cm" fo:keep-with-next="always"'),
    "H2": ("Arial", 12, True, False, TITLE_FILL, 'fo:margin-top="0.35cm" fo:margin-bottom="0.15cm" fo:keep-with-next="always"'),
    "H3": ("Arial", 11, True, False, None, 'fo:margin-top="0.25cm" fo:margin-bottom="0.1cm" fo:keep-with-next="always"'),
    "Bullet": ("Times New Roman", 12, False, False, None, 'fo:margin-left="0.9cm" fo:text-indent="-0.5cm" fo:margin-top="0cm" fo:margin-bottom="0.08cm" fo:text-align="justify"'),
    "Code": ("Courier New", 10, False, False, None, 'fo:margin-left="0.9cm" fo:margin-top="0cm" fo:margin-bottom="0cm"'),
    "Note": ("Times New Roman", 11, False, True, None, 'fo:margin-left="0.5cm" fo:margin-right="0.5cm" fo:padding="0.15cm" fo:border="0.5pt solid #999999" fo:background-color="#f4f4f4" fo:margin-top="0.1cm" fo:margin-bottom="0.2cm"'),
}

TEXT_STYLES = {
    "hint": ("Times New Roman", None, False, True, GREY),
    "bold": ("Times New Roman", None, True, False, None),
    "italic": ("Times New Roman", None, False, True, None),
    "code": ("Courier New", None, False, False, None),
    "symbol": ("Symbol", None, False, False, None),
}


def _text_props(font, size, bold, italic, colour):
    p = [_font(font)]
    if size:
        p.append(_size(size))
    if bold:
        p.append('fo:font-weight="bold" style:font-weight-asian="bold" style:font-weight-complex="bold"')
    if italic:
        p.append('fo:font-style="italic" style:font-style-asian="italic" style:font-style-complex="italic"')
    if colour:
        p.append(f'fo:color="{colour}"')
    return " ".join(p)


class Span:
    """Inline text with a character style (hint, bold, italic, code, symbol)."""

    def __init__(self, text, style):
        self.text = text
        self.style = style


def hint(text):
    return Span(text, "hint")


def bold(text):
    return Span(text, "bold")


def code(text):
    return Span(text, "code")


def _inline(parts):
    if isinstance(parts, (str, Span)):
        parts = [parts]
    out = []
    for part in parts:
        if isinstance(part, Span):
            out.append(f'<text:span text:style-name="{part.style}">{_escape(part.text)}</text:span>')
        else:
            out.append(_escape(part))
    return "".join(out)


def _escape(text):
    # Runs of blanks survive only as text:s; the checks do not care, readers do.
    s = escape(text)
    out = []
    i = 0
    while i < len(s):
        if s[i] == " " and i + 1 < len(s) and s[i + 1] == " ":
            j = i
            while j < len(s) and s[j] == " ":
                j += 1
            out.append(f' <text:s text:c="{j - i - 1}"/>')
            i = j
        elif s[i] == "\t":
            out.append("<text:tab/>")
            i += 1
        else:
            out.append(s[i])
            i += 1
    return "".join(out)


class Cell:
    """A table cell: paragraphs of (style, inline parts); span = columns it covers."""

    def __init__(self, paragraphs=(), span=1, fill=None, align=None):
        self.paragraphs = list(paragraphs)
        self.span = span
        self.fill = fill
        self.align = align


class Document:
    def __init__(self, language, title, footer):
        self.language = language  # "en" or "ru"
        self.title = title
        self.footer = footer
        self.body = []
        self.table_styles = []
        self.cell_styles = {}
        self.tables = 0
        self.one_line_hints = []  # paragraphs that must be laid out on one line

    # --- body ---------------------------------------------------------
    def para(self, style, parts=""):
        self.body.append(f'<text:p text:style-name="{style}">{_inline(parts)}</text:p>')

    def page_break(self):
        self.body.append('<text:p text:style-name="Break"/>')

    def table(self, rows, widths, kind="grid"):
        """rows: list of lists of Cell; widths: column widths in cm."""
        self.tables += 1
        name = f"Table{self.tables}"
        total = sum(widths)
        self.table_styles.append(
            f'<style:style style:name="{name}" style:family="table">'
            f'<style:table-properties style:width="{total:.2f}cm" table:align="center" '
            f'fo:margin-top="0.05cm" fo:margin-bottom="0.15cm" '
            # A short table stays on one page with the header above it.
            f'style:may-break-between-rows="{"true" if len(rows) > 16 else "false"}"/></style:style>')
        for i, w in enumerate(widths):
            self.table_styles.append(
                f'<style:style style:name="{name}.C{i}" style:family="table-column">'
                f'<style:table-column-properties style:column-width="{w:.2f}cm"/></style:style>')
        xml = [f'<table:table table:name="{name}" table:style-name="{name}">']
        for i in range(len(widths)):
            xml.append(f'<table:table-column table:style-name="{name}.C{i}"/>')
        for row in rows:
            xml.append("<table:table-row>")
            for cell in row:
                style = self._cell_style(kind, cell.fill)
                span = f' table:number-columns-spanned="{cell.span}"' if cell.span > 1 else ""
                xml.append(f'<table:table-cell table:style-name="{style}" office:value-type="string"{span}>')
                paragraphs = cell.paragraphs or [("Value", "")]
                for pstyle, parts in paragraphs:
                    xml.append(f'<text:p text:style-name="{pstyle}">{_inline(parts)}</text:p>')
                xml.append("</table:table-cell>")
                for _ in range(cell.span - 1):
                    xml.append("<table:covered-table-cell/>")
            xml.append("</table:table-row>")
        xml.append("</table:table>")
        self.body.append("".join(xml))

    def _cell_style(self, kind, fill):
        key = (kind, fill)
        if key not in self.cell_styles:
            name = f"Cell{len(self.cell_styles) + 1}"
            border = "none" if kind == "plain" else "0.5pt solid #000000"
            bg = f' fo:background-color="{fill}"' if fill else ""
            self.cell_styles[key] = (
                name,
                f'<style:style style:name="{name}" style:family="table-cell">'
                f'<style:table-cell-properties fo:padding="0.08cm" fo:border="{border}"{bg} '
                f'style:vertical-align="middle"/></style:style>')
        return self.cell_styles[key][0]

    # --- output -------------------------------------------------------
    def xml(self):
        lang, country = ("en", "GB") if self.language == "en" else ("ru", "RU")
        faces = "".join(
            f'<style:font-face style:name="{f}" svg:font-family="&apos;{f}&apos;" '
            f'style:font-family-generic="{g}" style:font-pitch="{p}"{cs}/>'
            for f, g, p, cs in (
                ("Times New Roman", "roman", "variable", ""),
                ("Arial", "swiss", "variable", ""),
                ("Courier New", "modern", "fixed", ""),
                ("Symbol", "roman", "variable", ' style:font-charset="x-symbol"'),
            ))
        styles = [
            '<style:default-style style:family="paragraph">'
            '<style:paragraph-properties fo:orphans="2" fo:widows="2" style:writing-mode="lr-tb"/>'
            f'<style:text-properties {_font("Times New Roman")} {_size(12)} '
            f'fo:language="{lang}" fo:country="{country}" style:language-asian="{lang}" style:country-asian="{country}" '
            f'style:language-complex="{lang}" style:country-complex="{country}" fo:hyphenate="false"/>'
            '</style:default-style>',
            '<style:default-style style:family="table"><style:table-properties table:border-model="collapsing"/></style:default-style>',
            '<style:default-style style:family="graphic">'
            f'<style:text-properties {_font("Times New Roman")} {_size(12)}/></style:default-style>',
            '<style:style style:name="Standard" style:family="paragraph" style:class="text">'
            f'<style:text-properties {_font("Times New Roman")}/></style:style>',
        ]
        # The office's own paragraph styles go into every saved document; left
        # alone they would name its default fonts.
        for name, font in (("Heading", "Arial"), ("Text_20_body", "Times New Roman"), ("List", "Times New Roman"),
                           ("Caption", "Times New Roman"), ("Index", "Times New Roman"),
                           ("Table_20_Contents", "Times New Roman"), ("Table_20_Heading", "Times New Roman"),
                           ("Header_20_and_20_Footer", "Times New Roman"), ("Header", "Times New Roman"),
                           ("Footer", "Arial")):
            if name in PARAGRAPH_STYLES:
                continue
            styles.append(f'<style:style style:name="{name}" style:family="paragraph" '
                          f'style:parent-style-name="Standard"><style:text-properties {_font(font)}/></style:style>')
        for name, (font, size, b, i, colour, extra) in PARAGRAPH_STYLES.items():
            styles.append(
                f'<style:style style:name="{name}" style:family="paragraph" style:parent-style-name="Standard">'
                f'<style:paragraph-properties {extra}/>'
                f'<style:text-properties {_text_props(font, size, b, i, colour)}/></style:style>')
        for name, (font, size, b, i, colour) in TEXT_STYLES.items():
            styles.append(
                f'<style:style style:name="{name}" style:family="text">'
                f'<style:text-properties {_text_props(font, size, b, i, colour)}/></style:style>')
        automatic = [
            '<style:page-layout style:name="Page"><style:page-layout-properties fo:page-width="21cm" '
            'fo:page-height="29.7cm" style:print-orientation="portrait" fo:margin-top="1.5cm" '
            'fo:margin-bottom="1.2cm" fo:margin-left="2cm" fo:margin-right="1.5cm"/>'
            '<style:footer-style><style:header-footer-properties fo:min-height="0.6cm" fo:margin-top="0.3cm"/>'
            '</style:footer-style></style:page-layout>',
            '<style:style style:name="Break" style:family="paragraph" style:parent-style-name="Plain">'
            '<style:paragraph-properties fo:break-before="page"/></style:style>',
        ]
        automatic += self.table_styles
        automatic += [xml for _, xml in self.cell_styles.values()]
        footer = (f'<text:p text:style-name="Footer">{_escape(self.footer)} \u2013 '
                  f'<text:page-number text:select-page="current">1</text:page-number></text:p>')
        return (
            '<?xml version="1.0" encoding="UTF-8"?>\n'
            f'<office:document {NS}>'
            f'<office:meta><dc:title>{_escape(self.title)}</dc:title><dc:language>{lang}-{country}</dc:language></office:meta>'
            f'<office:font-face-decls>{faces}</office:font-face-decls>'
            f'<office:styles>{"".join(styles)}</office:styles>'
            f'<office:automatic-styles>{"".join(automatic)}</office:automatic-styles>'
            '<office:master-styles><style:master-page style:name="Standard" style:page-layout-name="Page">'
            f'<style:footer>{footer}</style:footer></style:master-page></office:master-styles>'
            f'<office:body><office:text>{"".join(self.body)}</office:text></office:body>'
            '</office:document>\n')
