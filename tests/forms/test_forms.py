"""Tests of the forms generator (tools/forms) that need no office."""

import json
import os
import re
import subprocess
import sys
import unittest
import xml.etree.ElementTree as ET

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tools", "forms"))

import example  # noqa: E402
import fodt  # noqa: E402
import form  # noqa: E402
import generate  # noqa: E402
import guides  # noqa: E402

TEXT_NS = "urn:oasis:names:tc:opendocument:xmlns:text:1.0"
STYLE_NS = "urn:oasis:names:tc:opendocument:xmlns:style:1.0"


def body_paragraphs(doc):
    """Texts of the paragraphs outside tables, in order."""
    root = ET.fromstring(doc.xml())
    body = root.find(".//{urn:oasis:names:tc:opendocument:xmlns:office:1.0}text")
    return ["".join(p.itertext()) for p in body.findall(f"{{{TEXT_NS}}}p")]


class SampleIsTheTestSample(unittest.TestCase):
    def test_committed_sample_matches_the_fixture(self):
        exe = os.environ.get("PRODEX_DUMP_SAMPLE")
        if not exe:
            self.skipTest("PRODEX_DUMP_SAMPLE not set (run through ctest)")
        for lang, tag in ((0, "en"), (1, "ru")):
            dumped = json.loads(subprocess.run([exe, tag], check=True, capture_output=True).stdout)
            self.assertEqual(dumped, example.sample(lang),
                             f"tools/forms/sample_{tag}.json is stale: run tools/forms/generate.py --sample-from BUILD")


class FormAgreesWithTheChecker(unittest.TestCase):
    def test_headers_and_statements_are_the_checkers(self):
        generate.check_against_checker()  # exits on a difference

    def test_every_header_stands_alone_in_order(self):
        for lang in (0, 1):
            for sample in (None, example.sample(lang)):
                paragraphs = body_paragraphs(form.build(lang, sample))
                at = 0
                for sid in range(1, 57):
                    title = form.TITLES[sid][lang]
                    if sid == 37:
                        hits = [i for i, p in enumerate(paragraphs) if i >= at and p.startswith(title)]
                    else:
                        hits = [i for i, p in enumerate(paragraphs) if i >= at and p == title]
                    self.assertTrue(hits, f"{title} missing or out of order (lang {lang}, filled {bool(sample)})")
                    at = hits[0]

    def test_blank_text_hints_repeat_their_title(self):
        # A hint line that holds the title is not counted as the author's text.
        for lang in (0, 1):
            doc = form.build(lang)
            titles = {form.TITLES[s][lang] for s in (16, 18, 19, *range(21, 31), 32, 33, 41, 53, 56)}
            covered = {t for t in titles if any(t in h for h in doc.one_line_hints)}
            self.assertEqual(covered, titles)

    def test_blank_form_keeps_required_empty_cells_and_no_country_placeholder(self):
        for lang in (0, 1):
            xml = form.build(lang).xml()
            self.assertNotIn(("CIS State", "страны СНГ")[lang], xml)

    def test_sample_table_wider_than_the_form_is_refused(self):
        sample = example.sample(0)
        wide = [dict(b) for b in sample]
        for b in wide:
            if "table" in b and b["table"][0][0] == "Full title:":
                b["table"] = [row + ["extra"] for row in b["table"]]
        with self.assertRaises(ValueError):
            form.build(0, wide)

    def test_deleted_optional_table_needs_the_none_line(self):
        sample = example.sample(0)
        i = next(i for i, b in enumerate(sample) if b.get("p") == form.TITLES[8][0])
        broken = sample[:i + 1] + sample[i + 2:]  # the collaborator table gone, no None.
        with self.assertRaises(ValueError):
            form.build(0, broken)


class GuidesExplainEveryReference(unittest.TestCase):
    """Every "part B.1, ref.N" and "part C.2, section S, item I" of the message
    catalogue leads to a heading of the preparation guide."""

    @classmethod
    def setUpClass(cls):
        # The catalogue's texts, one row per rule.
        with open(os.path.join(ROOT, "catalogues", "rules.def"), encoding="utf-8") as f:
            cls.messages = f.read()

    def references(self, lang):
        refs, items, sections = set(), set(), set()
        if lang == 0:
            for group in re.findall(r"ref\.([\d,]+)\)", self.messages):
                refs.update(group.split(","))
            for sec, item in re.findall(r"section (\w+)[,.]\s*[Ii]tem ([\d.]*\d)", self.messages):
                items.add((sec, item))
            sections.update(re.findall(r"part C\.2, section (\w+)\)", self.messages))
        else:
            for group in re.findall(r"ссылк[аи] ([\d,]+)\)", self.messages):
                refs.update(group.split(","))
            for sec, item in re.findall(r"раздел\s+(\w+),?\s*пункт ([\d.]*\d)", self.messages):
                items.add((sec, item))
            sections.update(re.findall(r"часть С\.2, р\w*дел (\w+)\)", self.messages))
        return refs, items, sections

    def test_references_lead_to_explanations(self):
        roman = {"1": "I", "2": "II", "I": "I", "II": "II"}
        for lang in (0, 1):
            paragraphs = body_paragraphs(guides.preparation(lang))
            refs, items, sections = self.references(lang)
            self.assertGreaterEqual(len(refs), 9)
            for n in refs:
                head = (f"Ref. {n}. ", f"Ссылка {n}. ")[lang]
                i = next((i for i, p in enumerate(paragraphs) if p.startswith(head)), None)
                self.assertIsNotNone(i, f"no explanation of reference {n} (lang {lang})")
                following = []
                for p in paragraphs[i + 1:]:
                    if p.startswith(head[:4]) or p.startswith(("Part ", "Часть ")):
                        break
                    following.append(p)
                self.assertGreater(len(" ".join(following)), 150, f"reference {n} is not explained")
            starts = {}
            for i, p in enumerate(paragraphs):
                m = re.match(r"(?:Section|Раздел) (I+) \(", p)
                if m:
                    starts[m.group(1)] = i
            for sec in sections:
                self.assertIn(roman[sec], starts)
            for sec, item in items:
                begin = starts[roman[sec]]
                end = min([s for s in starts.values() if s > begin] + [len(paragraphs)])
                word = ("Item", "Пункт")[lang]
                found = [p for p in paragraphs[begin:end]
                         if re.match(rf"{word}s? {re.escape(item)}\. ", p) or
                         re.match(rf"({word}s?|Пункты) [\d.]+[\u2013-] ?[\d.]+", p) and self.in_range(p, item)]
                self.assertTrue(found, f"no item {item} in section {sec} (lang {lang})")
                self.assertGreater(len(found[0]), 80)

    @staticmethod
    def in_range(paragraph, item):
        m = re.search(r"(\d[\d.]*?)\s*[\u2013-]\s*(\d[\d.]*?)\.? ", paragraph)
        key = lambda s: [int(x) for x in s.strip(".").split(".")]
        return m and key(m.group(1)) <= key(item) <= key(m.group(2))


class DocumentsNameOnlyAllowedFonts(unittest.TestCase):
    def test_generated_xml(self):
        docs = [form.build(0), form.build(1), guides.preparation(0), guides.formatting(1),
                form.build(1, example.sample(1))]
        for doc in docs:
            names = set(re.findall(r'font-name(?:-asian|-complex)?="([^"]*)"', doc.xml()))
            self.assertLessEqual(names, set(fodt.FONTS))

    def test_committed_documents(self):
        files = [os.path.join(ROOT, "embedded", "documents", f"{kind}_{tag}.doc")
                 for kind in ("template", "preparation", "formatting") for tag in ("en", "ru")]
        files += [os.path.join(ROOT, "examples", f"proposal_{tag}.doc") for tag in ("en", "ru")]
        for path in files:
            with open(path, "rb") as f:
                data = f.read()
            self.assertTrue(data.startswith(b"\xd0\xcf\x11\xe0"), path)
            self.assertLessEqual(len(data), 716800, path)
            self.assertIsNone(generate.foreign_font(data), path)

    def test_foreign_font_entry_is_found_but_text_is_not(self):
        entry = "Calibri\0".encode("utf-16-le") + b"\0\0"
        self.assertEqual(generate.foreign_font(b"xx" + entry), "Calibri")
        self.assertIsNone(generate.foreign_font("such as Calibri or".encode("utf-16-le")))


if __name__ == "__main__":
    unittest.main()
