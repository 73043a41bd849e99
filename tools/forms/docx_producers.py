#!/usr/bin/python3
"""The example proposal written as .docx by producers other than the office.

    docx_producers.py --producer python-docx|plain --lang en|ru
                      [--part-two paragraph|section|before] [--change NAME] OUT.docx

Real proposals come from many programs, and each writes its own package:
  python-docx  Debian's python3-docx with its default template left as it is
               (pretty-printed styles, stylesWithEffects.xml, customXml, a
               thumbnail); only the Normal style's font is set, as authors do.
  plain        a minimal package written by hand: the main part and its
               relationships, no styles, settings, theme or fonts part.
Part II starts on a new page by a page-break paragraph, by a section break,
or by "page break before" on its first header.

--change edits the written package's XML as people and word processors
change real proposals (see CHANGES); everything else stays as written.
"""

import argparse
import io
import os
import re
import sys
import zipfile
from xml.sax.saxutils import escape

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import example  # noqa: E402
import form  # noqa: E402
from fodt import LABEL_FILL, PARAGRAPH_STYLES, TEXT_STYLES, TITLE_FILL, Span  # noqa: E402

W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PKG_REL = "http://schemas.openxmlformats.org/package/2006/relationships"


def _parts(parts):
    """[(text, (font, size, bold, italic, colour) or None)] of a para's inline parts."""
    if isinstance(parts, (str, Span)):
        parts = [parts]
    out = []
    for part in parts:
        if isinstance(part, Span):
            out.append((part.text, TEXT_STYLES[part.style]))
        else:
            out.append((part, None))
    return out


def _look(style, span):
    font, size, bold, italic, colour, _ = PARAGRAPH_STYLES[style]
    if span:
        sfont, ssize, sbold, sitalic, scolour = span
        font = sfont or font
        size = ssize or size
        bold = bold or sbold
        italic = italic or sitalic
        colour = scolour or colour
    return font, size, bold, italic, colour


def _align(style):
    extra = PARAGRAPH_STYLES[style][5]
    if 'text-align="center"' in extra:
        return "center"
    if 'text-align="end"' in extra:
        return "right"
    if 'text-align="justify"' in extra:
        return "both"
    return None


class PythonDocxDocument:
    """The writer interface of fodt.Document, on python-docx."""

    def __init__(self, language, title, footer, part_two="paragraph"):
        import docx
        from docx.shared import Cm, Pt

        self._docx = docx
        self.d = docx.Document()
        self.one_line_hints = []
        self.part_two = part_two
        self.break_before_next = False
        normal = self.d.styles["Normal"]
        normal.font.name = "Times New Roman"
        normal.font.size = Pt(12)
        section = self.d.sections[0]
        section.page_width, section.page_height = Cm(21), Cm(29.7)
        section.top_margin, section.bottom_margin = Cm(1.5), Cm(1.2)
        section.left_margin, section.right_margin = Cm(2), Cm(1.5)
        self.d.core_properties.title = title
        self.d.core_properties.language = "en-GB" if language == "en" else "ru-RU"

    def _fill(self, paragraph, style, parts):
        from docx.enum.text import WD_ALIGN_PARAGRAPH
        from docx.shared import Pt, RGBColor

        align = _align(style)
        if align:
            paragraph.alignment = {"center": WD_ALIGN_PARAGRAPH.CENTER, "right": WD_ALIGN_PARAGRAPH.RIGHT,
                                   "both": WD_ALIGN_PARAGRAPH.JUSTIFY}[align]
        paragraph.paragraph_format.space_before = Pt(0)
        paragraph.paragraph_format.space_after = Pt(2)
        for text, span in _parts(parts):
            if not text:
                continue
            font, size, bold, italic, colour = _look(style, span)
            run = paragraph.add_run(text)
            run.font.name = font
            run.font.size = Pt(size)
            run.font.bold = bold or None
            run.font.italic = italic or None
            if colour:
                run.font.color.rgb = RGBColor.from_string(colour.lstrip("#").upper())

    def para(self, style, parts=""):
        paragraph = self.d.add_paragraph()
        if self.break_before_next:
            paragraph.paragraph_format.page_break_before = True
            self.break_before_next = False
        self._fill(paragraph, style, parts)

    def page_break(self):
        from docx.enum.section import WD_SECTION
        from docx.enum.text import WD_BREAK

        if self.part_two == "paragraph":
            self.d.add_paragraph().add_run().add_break(WD_BREAK.PAGE)
        elif self.part_two == "section":
            self.d.add_section(WD_SECTION.NEW_PAGE)
        else:
            self.break_before_next = True

    def table(self, rows, widths, kind="grid"):
        from docx.oxml import OxmlElement
        from docx.oxml.ns import qn
        from docx.shared import Cm

        table = self.d.add_table(rows=len(rows), cols=len(widths))
        table.style = "Table Grid"
        for c, width in enumerate(widths):
            table.columns[c].width = Cm(width)
        for r, row in enumerate(rows):
            c = 0
            for cell in row:
                target = table.cell(r, c)
                if cell.span > 1:
                    target = target.merge(table.cell(r, c + cell.span - 1))
                c += cell.span
                if cell.fill:
                    shading = OxmlElement("w:shd")
                    shading.set(qn("w:val"), "clear")
                    shading.set(qn("w:color"), "auto")
                    shading.set(qn("w:fill"), cell.fill.lstrip("#"))
                    target._tc.get_or_add_tcPr().append(shading)
                paragraphs = cell.paragraphs or [("Value", "")]
                for i, (style, parts) in enumerate(paragraphs):
                    paragraph = target.paragraphs[0] if i == 0 else target.add_paragraph()
                    self._fill(paragraph, style, parts)

    def save(self, path):
        self.d.save(path)


def _rpr(font, size, bold, italic, colour):
    out = [f'<w:rFonts w:ascii="{font}" w:hAnsi="{font}" w:cs="{font}" w:eastAsia="{font}"/>']
    if bold:
        out.append("<w:b/>")
    if italic:
        out.append("<w:i/>")
    if colour:
        out.append(f'<w:color w:val="{colour.lstrip("#")}"/>')
    out.append(f'<w:sz w:val="{size * 2}"/><w:szCs w:val="{size * 2}"/>')
    return "<w:rPr>" + "".join(out) + "</w:rPr>"


class PlainDocument:
    """The writer interface of fodt.Document as hand-written WordprocessingML:
    every run names its font, nothing relies on a styles part."""

    def __init__(self, language, title, footer, part_two="paragraph"):
        self.body = []
        self.one_line_hints = []
        self.part_two = part_two
        self.break_before_next = False
        self.language = language

    def _p(self, style, parts, extra_ppr=""):
        ppr = extra_ppr
        align = _align(style)
        if align:
            ppr += f'<w:jc w:val="{align}"/>'
        runs = []
        for text, span in _parts(parts):
            if text:
                runs.append(f'<w:r>{_rpr(*_look(style, span))}<w:t xml:space="preserve">{escape(text)}</w:t></w:r>')
        mark = _rpr(*_look(style, None))
        return f"<w:p><w:pPr>{ppr}{mark}</w:pPr>{''.join(runs)}</w:p>"

    def para(self, style, parts=""):
        extra = ""
        if self.break_before_next:
            extra = "<w:pageBreakBefore/>"
            self.break_before_next = False
        self.body.append(self._p(style, parts, extra))

    def page_break(self):
        if self.part_two == "paragraph":
            self.body.append('<w:p><w:r><w:br w:type="page"/></w:r></w:p>')
        elif self.part_two == "section":
            self.body.append('<w:p><w:pPr><w:sectPr><w:pgSz w:w="11906" w:h="16838"/>'
                             '<w:pgMar w:top="850" w:right="850" w:bottom="680" w:left="1134" w:header="709" '
                             'w:footer="709" w:gutter="0"/></w:sectPr></w:pPr></w:p>')
        else:
            self.break_before_next = True

    def table(self, rows, widths, kind="grid"):
        twips = [int(w * 567) for w in widths]
        border = "".join(f'<w:{side} w:val="single" w:sz="4" w:space="0" w:color="000000"/>'
                         for side in ("top", "left", "bottom", "right", "insideH", "insideV"))
        out = [f'<w:tbl><w:tblPr><w:tblW w:w="{sum(twips)}" w:type="dxa"/><w:tblBorders>{border}</w:tblBorders>'
               '<w:tblLayout w:type="fixed"/></w:tblPr><w:tblGrid>']
        out += [f'<w:gridCol w:w="{t}"/>' for t in twips]
        out.append("</w:tblGrid>")
        for row in rows:
            out.append("<w:tr>")
            c = 0
            for cell in row:
                width = sum(twips[c:c + cell.span])
                c += cell.span
                tcpr = f'<w:tcW w:w="{width}" w:type="dxa"/>'
                if cell.span > 1:
                    tcpr += f'<w:gridSpan w:val="{cell.span}"/>'
                if cell.fill:
                    tcpr += f'<w:shd w:val="clear" w:color="auto" w:fill="{cell.fill.lstrip("#")}"/>'
                out.append(f"<w:tc><w:tcPr>{tcpr}</w:tcPr>")
                for style, parts in cell.paragraphs or [("Value", "")]:
                    out.append(self._p(style, parts))
                out.append("</w:tc>")
            out.append("</w:tr>")
        out.append("</w:tbl>")
        self.body.append("".join(out))

    def save(self, path):
        document = (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<w:document xmlns:w="{W}" '
                    f'xmlns:r="{REL}"><w:body>{"".join(self.body)}<w:sectPr><w:pgSz w:w="11906" w:h="16838"/>'
                    '<w:pgMar w:top="850" w:right="850" w:bottom="680" w:left="1134" w:header="709" w:footer="709" '
                    'w:gutter="0"/></w:sectPr></w:body></w:document>')
        types = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
                 '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
                 '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
                 '<Default Extension="xml" ContentType="application/xml"/>'
                 '<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-'
                 'officedocument.wordprocessingml.document.main+xml"/></Types>')
        rels = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
                f'<Relationships xmlns="{PKG_REL}"><Relationship Id="rId1" '
                f'Type="{REL}/officeDocument" Target="word/document.xml"/></Relationships>')
        with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
            z.writestr("[Content_Types].xml", types)
            z.writestr("_rels/.rels", rels)
            z.writestr("word/document.xml", document)


# --- changes made to the written package ---------------------------------

RUN = re.compile(r"<w:r(?: [^>]*)?>((?:(?!</w:r>).)*?)<w:t(?: [^>]*)?>([^<]*)</w:t></w:r>", re.S)
DATE = 'w:author="Reviewer" w:date="2026-01-05T10:00:00Z"'


def _split_run(xml, needle, make, nth=0):
    """Finds the nth run whose text holds needle (XML-escaped text) and hands
    (rPr, text before, needle, text after) to make, which gives the XML that
    replaces the run."""
    seen = 0
    for m in RUN.finditer(xml):
        text = m.group(2)
        at = text.find(needle)
        if at < 0:
            continue
        if seen < nth:
            seen += 1
            continue
        rpr = re.search(r"<w:rPr>.*?</w:rPr>", m.group(1), re.S)
        rpr = rpr.group(0) if rpr else ""
        new = make(rpr, text[:at], needle, text[at + len(needle):])
        return xml[:m.start()] + new + xml[m.end():]
    raise ValueError(f"no run holds {needle!r}")


def _r(rpr, text, tag="w:t"):
    return f'<w:r>{rpr}<{tag} xml:space="preserve">{text}</{tag}></w:r>' if text else ""


class Ids:
    def __init__(self):
        self.n = 100

    def __call__(self):
        self.n += 1
        return self.n


def _comment(xml, needle, text, ids, comments, nth=0):
    cid = len(comments)
    comments.append((cid, text))
    return _split_run(xml, needle, lambda rpr, a, n, b: (
        _r(rpr, a) + f'<w:commentRangeStart w:id="{cid}"/>' + _r(rpr, n) + f'<w:commentRangeEnd w:id="{cid}"/>'
        f'<w:r><w:commentReference w:id="{cid}"/></w:r>' + _r(rpr, b)), nth)


def _three_runs(xml, needle, between):
    """The run holding needle cut into three, with `between` at each cut."""
    def make(rpr, a, n, b):
        third = max(1, len(n) // 3)
        pieces = [a + n[:third], n[third:2 * third], n[2 * third:] + b]
        return between(0) + _r(rpr, pieces[0]) + between(1) + _r(rpr, pieces[1]) + between(2) + _r(rpr, pieces[2])
    return _split_run(xml, needle, make)


def change_xml(xml, change, lang, comments):
    ids = Ids()
    en = lang == form.EN
    header = "8.2. Funding Sources" if en else "8.2. Источники финансирования"
    label = "Full title:" if en else "Полное название:"
    amount = "63,000" if en else "63 000"
    if change == "tracked insertion":
        needle = "at great cost" if en else "дорого"
        return _split_run(xml, needle, lambda rpr, a, n, b: _r(rpr, a + n) + f'<w:ins w:id="{ids()}" {DATE}>'
                          + _r(rpr, " for every site" if en else " для каждого участка") + "</w:ins>" + _r(rpr, b))
    if change == "tracked deletion":
        needle = "at great cost" if en else "дорого"
        return _split_run(xml, needle, lambda rpr, a, n, b: _r(rpr, a + n) + f'<w:del w:id="{ids()}" {DATE}>'
                          + _r(rpr, " and only by hand" if en else " и только вручную", "w:delText") + "</w:del>"
                          + _r(rpr, b))
    if change == "tracked replacement of an amount":
        wrong = amount.replace("63", "62")
        return _split_run(xml, amount, lambda rpr, a, n, b: _r(rpr, a) + f'<w:del w:id="{ids()}" {DATE}>'
                          + _r(rpr, wrong, "w:delText") + f'</w:del><w:ins w:id="{ids()}" {DATE}>' + _r(rpr, n)
                          + "</w:ins>" + _r(rpr, b))
    if change == "tracked replacement of the placeholder":
        country = "Russia" if en else "России"
        placeholder = "CIS State" if en else "страны СНГ"
        return _split_run(xml, country, lambda rpr, a, n, b: _r(rpr, a) + f'<w:del w:id="{ids()}" {DATE}>'
                          + _r(rpr, placeholder, "w:delText") + f'</w:del><w:ins w:id="{ids()}" {DATE}>'
                          + _r(rpr, n) + "</w:ins>" + _r(rpr, b))
    if change == "tracked deletion of a section's text":
        needle = "Contacts with three instrument makers." if en else "Контакты с тремя изготовителями приборов."
        return _split_run(xml, needle, lambda rpr, a, n, b: f'<w:del w:id="{ids()}" {DATE}>'
                          + _r(rpr, a + n + b, "w:delText") + "</w:del>")
    if change == "comments on a header, a label and an amount":
        xml = _comment(xml, header, "Check the sources.", ids, comments)
        xml = _comment(xml, label, "Shorter?", ids, comments)
        return _comment(xml, amount, "Is this right?", ids, comments)
    if change == "hidden text":
        needle = "at great cost" if en else "дорого"
        return _split_run(xml, needle, lambda rpr, a, n, b: _r(rpr, a + n) + "<w:r><w:rPr><w:vanish/></w:rPr>"
                          '<w:t xml:space="preserve"> (see the annex)</w:t></w:r>' + _r(rpr, b))
    if change == "hidden text in a header and a label":
        def hide(rpr, a, n, b):
            half = len(n) // 2
            # w:vanish stands before the colour and size in the schema's order.
            at = min(i for i in (rpr.find(t) for t in ("<w:color", "<w:sz", "<w:lang", "</w:rPr>")) if i >= 0)
            return (_r(rpr, a + n[:half]) + "<w:r>" + rpr[:at] + "<w:vanish/>" + rpr[at:]
                    + '<w:t xml:space="preserve">zz </w:t></w:r>' + _r(rpr, n[half:] + b))
        for needle in (header, label):
            xml = _split_run(xml, needle, lambda rpr, a, n, b: hide(rpr or "<w:rPr></w:rPr>", a, n, b))
        return xml
    if change == "bookmarks":
        for needle, name in ((header, "funding"), (label, "title"), (amount, "payments")):
            bid = ids()
            xml = _split_run(xml, needle, lambda rpr, a, n, b, bid=bid, name=name: (
                _r(rpr, a) + f'<w:bookmarkStart w:id="{bid}" w:name="{name}"/>' + _r(rpr, n)
                + f'<w:bookmarkEnd w:id="{bid}"/>' + _r(rpr, b)))
        return xml
    if change == "a field":
        needle = "at great cost" if en else "дорого"
        return _split_run(xml, needle, lambda rpr, a, n, b: _r(rpr, a + n) + (
            f'<w:r>{rpr}<w:fldChar w:fldCharType="begin"/></w:r><w:r>{rpr}<w:instrText xml:space="preserve">'
            f' DOCPROPERTY Title </w:instrText></w:r><w:r>{rpr}<w:fldChar w:fldCharType="separate"/></w:r>'
            f'<w:r>{rpr}<w:t xml:space="preserve"> (field)</w:t></w:r><w:r>{rpr}<w:fldChar w:fldCharType="end"/></w:r>')
            + _r(rpr, b))
    if change == "runs split by revision ids":
        for needle in (header, label, amount):
            xml = _three_runs(xml, needle, lambda i: "")
        return re.sub(r"<w:r>(?=<w:rPr>)", lambda m: '<w:r w:rsidR="00A1B2C3" w:rsidRPr="00D4E5F6">', xml)
    if change == "proofing marks":
        marks = lambda i: ('<w:proofErr w:type="spellStart"/>', '<w:proofErr w:type="spellEnd"/>',  # noqa: E731
                           '<w:proofErr w:type="gramStart"/>')[i]
        for needle in (header, label, amount):
            xml = _three_runs(xml, needle, marks)
        return xml
    if change == "a table grid listed once per row":
        # As AbiWord writes a .doc it turns into .docx: the cells unchanged.
        def widen(m):
            table = m.group(0)
            rows = len(re.findall(r"<w:tr[ >]", table))
            return re.sub(r"(<w:tblGrid>)(.*?)(</w:tblGrid>)", lambda g: g.group(1) + g.group(2) * rows + g.group(3),
                          table, count=1, flags=re.S)
        return re.sub(r"<w:tbl>.*?</w:tbl>", widen, xml, flags=re.S)
    if change == "table paragraphs in a style the styles part does not define":
        # As pandoc writes its tables' "Compact" paragraphs with a reference document that lacks it.
        def restyle(m):
            cell = re.sub(r"<w:pStyle [^>]*/>", "", m.group(0))
            cell = cell.replace("<w:p><w:pPr>", '<w:p><w:pPr><w:pStyle w:val="Compact"/>')
            return cell.replace("<w:p>", '<w:p><w:pPr><w:pStyle w:val="Compact"/></w:pPr>').replace(
                '<w:pPr><w:pStyle w:val="Compact"/></w:pPr><w:pPr><w:pStyle w:val="Compact"/>',
                '<w:pPr><w:pStyle w:val="Compact"/>')
        return re.sub(r"<w:tc>.*?</w:tc>", restyle, xml, flags=re.S)
    raise ValueError(f"unknown change {change!r}")


# Changes that add parts or settings rather than edit the text.
PACKAGE_CHANGES = ["variables, custom XML and a glossary"]

CHANGES = PACKAGE_CHANGES + ["tracked insertion", "tracked deletion", "tracked replacement of an amount",
           "tracked replacement of the placeholder", "tracked deletion of a section's text",
           "comments on a header, a label and an amount", "hidden text", "hidden text in a header and a label",
           "bookmarks", "a field",
           "runs split by revision ids", "proofing marks", "a table grid listed once per row",
           "table paragraphs in a style the styles part does not define"]


GLOSSARY = (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<w:glossaryDocument xmlns:w="{W}"><w:docParts>'
            '<w:docPart><w:docPartPr><w:name w:val="Disclaimer"/><w:category><w:name w:val="General"/>'
            '<w:gallery w:val="autoTxt"/></w:category></w:docPartPr><w:docPartBody><w:p><w:r>'
            '<w:t>Figures are estimates.</w:t></w:r></w:p></w:docPartBody></w:docPart></w:docParts>'
            '</w:glossaryDocument>')


def add_parts(parts):
    """Document variables in the settings, a custom XML item and a glossary."""
    out = []
    for name, data in parts:
        if name == "word/settings.xml":
            text = data.decode("utf-8")
            text = re.sub(r"(<w:settings[^>]*>)", r'\1<w:docVars><w:docVar w:name="ProjectId" w:val="K-2026-117"/>'
                          "</w:docVars>", text, count=1) if "<w:docVars" not in text else text
            data = text.encode("utf-8")
        elif name == "[Content_Types].xml":
            data = data.decode().replace(
                "</Types>", '<Override PartName="/word/glossary/document.xml" ContentType="application/vnd.'
                'openxmlformats-officedocument.wordprocessingml.document.glossary+xml"/>'
                '<Override PartName="/customXml/item9.xml" ContentType="application/xml"/></Types>').encode()
        elif name == "word/_rels/document.xml.rels":
            data = data.decode().replace(
                "</Relationships>", f'<Relationship Id="rIdGlossary" Type="{REL}/glossaryDocument" '
                'Target="glossary/document.xml"/><Relationship Id="rIdItem9" Type="'
                f'{REL}/customXml" Target="../customXml/item9.xml"/></Relationships>').encode()
        out.append((name, data))
    out.append(("word/glossary/document.xml", GLOSSARY.encode("utf-8")))
    out.append(("customXml/item9.xml", b'<?xml version="1.0"?><proposal xmlns="urn:example:intake"><id>K-2026-117'
                                       b'</id><received>2026-12-01</received></proposal>'))
    return out


def apply_change(path, change, lang):
    with zipfile.ZipFile(path) as z:
        parts = [(info, z.read(info.filename)) for info in z.infolist()]
    if change in PACKAGE_CHANGES:
        out = add_parts([(info.filename, data) for info, data in parts])
        with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
            for name, data in out:
                z.writestr(name, data)
        return
    comments = []
    out = []
    for info, data in parts:
        if info.filename == "word/document.xml":
            data = change_xml(data.decode("utf-8"), change, lang, comments).encode("utf-8")
        out.append((info.filename, data))
    if comments:
        body = "".join(f'<w:comment w:id="{cid}" w:author="Reviewer" w:date="2026-01-05T10:00:00Z" w:initials="R">'
                       f'<w:p><w:r><w:t>{escape(text)}</w:t></w:r></w:p></w:comment>' for cid, text in comments)
        xml = (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<w:comments xmlns:w="{W}">{body}'
               "</w:comments>")
        fixed = []
        rels_name = "word/_rels/document.xml.rels"
        have_rels = any(name == rels_name for name, _ in out)
        for name, data in out:
            if name == "[Content_Types].xml":
                data = data.decode().replace(
                    "</Types>", '<Override PartName="/word/comments.xml" ContentType="application/vnd.'
                    'openxmlformats-officedocument.wordprocessingml.comments+xml"/></Types>').encode()
            if name == rels_name:
                data = data.decode().replace(
                    "</Relationships>", f'<Relationship Id="rIdComments" Type="{REL}/comments" '
                    'Target="comments.xml"/></Relationships>').encode()
            fixed.append((name, data))
        if not have_rels:
            fixed.append((rels_name, (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<Relationships '
                                      f'xmlns="{PKG_REL}"><Relationship Id="rIdComments" Type="{REL}/comments" '
                                      'Target="comments.xml"/></Relationships>').encode()))
        fixed.append(("word/comments.xml", xml.encode("utf-8")))
        out = fixed
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in out:
            z.writestr(name, data)


def write(path, producer, lang, part_two="paragraph", change=None):
    maker = {"python-docx": PythonDocxDocument, "plain": PlainDocument}[producer]
    doc = form.build(lang, example.sample(lang), lambda *a, **k: maker(*a, part_two=part_two, **k))
    doc.save(path)
    if change:
        apply_change(path, change, lang)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--producer", choices=["python-docx", "plain"], required=True)
    parser.add_argument("--lang", choices=["en", "ru"], required=True)
    parser.add_argument("--part-two", choices=["paragraph", "section", "before"], default="paragraph")
    parser.add_argument("--change", choices=CHANGES)
    parser.add_argument("--list-changes", action="store_true")
    parser.add_argument("out", nargs="?")
    args = parser.parse_args()
    if args.list_changes:
        print("\n".join(CHANGES))
        return
    if not args.out:
        parser.error("the output path is missing")
    write(args.out, args.producer, form.EN if args.lang == "en" else form.RU, args.part_two, args.change)


if __name__ == "__main__":
    main()
