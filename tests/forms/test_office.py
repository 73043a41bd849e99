"""The blank forms and the example proposals, validated through the office by
prodex-check (its path in PRODEX_CHECK). Each run works on copies in a
temporary folder: the check writes its marked copy beside the file and may
mark the file itself."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tools", "forms"))

import form  # noqa: E402
import generate  # noqa: E402

CHECK = os.environ.get("PRODEX_CHECK")
REFERENCE = '(See "Instruction for proposal preparation", part B.1, ref.2) in: '
TEXT_SECTIONS = (19, 21, 22, 23, 24, 25, 26, 27, 28, 29, 53, 16, 18, 30, 32, 33, 41, 56)


class TextsWritten(form.Form):
    """The blank form with its texts, duration and institution names written
    and every table left as the form has it: the table checks then judge the
    form's own tables, field names and shapes."""

    def text_section(self, sid, en, ru):
        self.header(sid)
        self.doc.para("Body", ("Text of the section.", "Текст раздела.")[self.lang])

    def hint(self, en, ru):
        if en.startswith("Write the duration"):
            self.doc.para("Body", ("24 months", "24 месяца")[self.lang])

    def personnel(self):
        for i in range(2):
            line = self.t(form.TITLES[37] if i == 0 else form.PARTICIPANT_LINE)
            self.doc.para("Block", f"{line} ABC")
            for sid in (38, 39, 40):
                self.header(sid)
                self.person_table(sid, None)


@unittest.skipUnless(CHECK, "PRODEX_CHECK not set (run through ctest with the office built)")
class ThroughTheOffice(unittest.TestCase):
    def validate(self, relative):
        work = tempfile.mkdtemp(prefix="prodex-forms-test-")
        self.addCleanup(shutil.rmtree, work, ignore_errors=True)
        path = os.path.join(work, os.path.basename(relative))
        shutil.copyfile(os.path.join(ROOT, relative), path)
        run = subprocess.run([CHECK, path], capture_output=True, text=True, timeout=600)
        return run, work

    def test_examples_with_errors_have_them(self):
        for tag in ("en", "ru"):
            run, work = self.validate(f"examples/proposal_{tag}_errors.doc")
            self.assertEqual(run.returncode, 1, run.stdout + run.stderr)
            self.assertIn("ERROR :  1\nWARNING :  2\n", run.stdout)

    def test_examples_are_ready(self):
        for tag in ("en", "ru"):
            run, work = self.validate(f"examples/proposal_{tag}.doc")
            self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
            self.assertIn("ERROR :  0\nWARNING :  0\n", run.stdout)
            self.assertTrue(os.path.exists(os.path.join(work, f"proposal_{tag}_ready.doc")))

    def test_tables_of_the_blank_form_have_the_checked_shapes_and_names(self):
        work = tempfile.mkdtemp(prefix="prodex-forms-test-")
        self.addCleanup(shutil.rmtree, work, ignore_errors=True)
        sources = []
        for lang, tag in ((0, "en"), (1, "ru")):
            sources.append(os.path.join(work, f"written_{tag}.fodt"))
            with open(sources[-1], "w", encoding="utf-8") as f:
                f.write(TextsWritten(lang, None).build().xml())
        profile = os.path.join(work, "profile")
        os.makedirs(profile)
        generate.convert(sources, "doc:MS Word 97", work, profile)
        for tag in ("en", "ru"):
            path = os.path.join(work, f"written_{tag}.doc")
            run = subprocess.run([CHECK, path], capture_output=True, text=True, timeout=600)
            self.assertEqual(run.returncode, 1, run.stdout + run.stderr)  # the cells are empty
            self.assertNotIn("Critical Errors", run.stdout)
            self.assertNotIn("Fatal ERROR", run.stdout)
            wrong = [line for line in run.stdout.splitlines()
                     if any(w in line for w in ("Wrong table structure", "Missing or changed recommended table",
                                                "Not valid font", "Number of tables exceeds"))]
            self.assertEqual(wrong, [], tag)
            self.assertIn("Empty table cell", run.stdout)

    def test_blank_forms_pass_stage_one_and_lack_only_their_texts(self):
        for lang, tag in ((0, "en"), (1, "ru")):
            run, work = self.validate(f"embedded/documents/template_{tag}.doc")
            self.assertEqual(run.returncode, 1, run.stdout + run.stderr)
            title = lambda sid: form.TITLES[sid][lang]
            expected = {
                f"ERROR : Short name of Institution not found in 8.1 : {title(37)}",
                f"ERROR : Short name of Institution not found in 8.1 : {title(36)}",
                f"ERROR : Value MUST be 6-36 months (3-60 for Partner projects) in: {title(10)} ( 0 )",
            } | {f"ERROR : Section should contain text {REFERENCE}{title(s)}" for s in TEXT_SECTIONS}
            findings = [line for line in run.stdout.splitlines() if line.startswith(("ERROR : ", "WARNING : "))
                        and not line.startswith(("ERROR :  ", "WARNING :  "))]
            self.assertEqual(sorted(findings), sorted(expected), run.stdout)
            self.assertIn("Critical Errors in Document structure/contents", run.stdout)
            self.assertTrue(os.path.exists(os.path.join(work, f"template_{tag}_error.doc")))


if __name__ == "__main__":
    unittest.main()
