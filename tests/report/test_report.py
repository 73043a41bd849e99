"""prodex-check --report read back as its readers read it: the page in a real
browser (Debian's chromium, headless, through chromium-driver, started here
and reaching nothing but files), the table in Python's csv module. Both are
checked against the --json lines of the same batch.

Environment: PRODEX_CHECK (the program), CHROMEDRIVER (default
/usr/bin/chromedriver), PRODEX_REPORT_SCREENSHOT (a path: the page in
Russian and English is photographed there, for the documentation).
The accessibility check (axe-core) comes from tests/report/node_modules,
where scripts/setup installs it."""

import csv
import io
import json
import os
import shutil
import subprocess
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CHECK = os.environ.get("PRODEX_CHECK")
DRIVER = os.environ.get("CHROMEDRIVER", "/usr/bin/chromedriver")
SCREENSHOT = os.environ.get("PRODEX_REPORT_SCREENSHOT")
EXAMPLES = ("proposal_en.doc", "proposal_ru.doc", "proposal_en_errors.doc", "proposal_ru_errors.doc")
# A file whose name is markup: the page must show it as text.
MARKUP = "<img src=x onerror=alert(1)>.doc"
AXE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "node_modules", "axe-core", "axe.min.js")

VERDICT_KEYS = {"ready": "ready", "ready with warnings": "ready-with-warnings", "errors": "errors",
                "not validated": "not-validated", "skipped": "skipped"}


def batch(work, lang, report):
    """Validates the examples, a text file and an earlier copy in work with
    --no-mark, the report at report; (exit status, file objects, summary)."""
    names = list(EXAMPLES) + [MARKUP, "old_ready.doc"]
    run = subprocess.run([CHECK, "--no-mark", "--json", "--lang", lang, "--report", report] + names,
                         cwd=work, capture_output=True, timeout=600)
    lines = [json.loads(line) for line in run.stdout.decode("utf-8").splitlines()]
    return run.returncode, lines[:-1], lines[-1]


def lay_out(work):
    for name in EXAMPLES:
        shutil.copyfile(os.path.join(ROOT, "examples", name), os.path.join(work, name))
    with open(os.path.join(work, MARKUP), "w") as f:
        f.write("Only a note, no proposal.\n")
    shutil.copyfile(os.path.join(ROOT, "examples", "proposal_en.doc"), os.path.join(work, "old_ready.doc"))


@unittest.skipUnless(CHECK, "PRODEX_CHECK not set (run through ctest)")
class CsvReport(unittest.TestCase):
    def test_rows_are_the_json_findings_with_cyrillic_intact(self):
        work = tempfile.mkdtemp(prefix="prodex-report-csv-")
        self.addCleanup(shutil.rmtree, work, ignore_errors=True)
        lay_out(work)
        status, files, summary = batch(work, "ru", "report.csv")
        self.assertEqual(status, 2)
        with open(os.path.join(work, "report.csv"), "rb") as f:
            data = f.read()
        self.assertTrue(data.startswith(b"\xef\xbb\xbf"))
        rows = list(csv.DictReader(io.StringIO(data.decode("utf-8-sig"), newline="")))
        expected = []
        for obj in files:
            for x in obj["findings"] or [None]:
                expected.append({
                    "file": obj["path"], "verdict": obj["verdict"],
                    "rule": x["rule"] if x else "", "severity": x["severity"] if x else "",
                    "section": x["section"]["number"] if x and x["section"] else "",
                    "caption": (x["caption"] or "") if x else "",
                    "text": x["text"] if x else (obj["reason"] or ""),
                })
        got = [{k: r[k] for k in ("file", "verdict", "rule", "severity", "section", "caption", "text")} for r in rows]
        self.assertEqual(got, expected)
        # Cyrillic as the run wrote it, and a comparison's numbers.
        self.assertTrue(any("Таблица" in r["caption"] for r in rows), rows)
        grant = [r for r in rows if r["rule"] == "grants-product"]
        self.assertEqual(len(grant), 2)
        self.assertEqual(grant[0]["found"], "9000")
        self.assertEqual(grant[0]["expected"], "3000")
        self.assertEqual(summary["files"], len({r["file"] for r in rows}))


@unittest.skipUnless(CHECK, "PRODEX_CHECK not set (run through ctest)")
@unittest.skipUnless(os.access(DRIVER, os.X_OK), "no chromium-driver (scripts/setup installs it)")
class HtmlReportInABrowser(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        from selenium import webdriver
        from selenium.webdriver.chrome.service import Service

        options = webdriver.ChromeOptions()
        options.binary_location = "/usr/bin/chromium"
        for arg in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                    "--window-size=1200,1600", "--force-device-scale-factor=1", "--lang=en-US",
                    # files only: no network, no background services
                    "--no-proxy-server", "--proxy-server=127.0.0.1:9", "--disable-background-networking",
                    "--disable-component-update", "--disable-sync", "--no-first-run"):
            options.add_argument(arg)
        cls.driver = webdriver.Chrome(service=Service(DRIVER), options=options)

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()

    def open_report(self, lang):
        work = tempfile.mkdtemp(prefix="prodex-report-html-")
        self.addCleanup(shutil.rmtree, work, ignore_errors=True)
        lay_out(work)
        status, files, summary = batch(work, lang, "report.html")
        self.assertEqual(status, 2)
        self.driver.get("file://" + os.path.join(work, "report.html"))
        return work, files, summary

    def text(self, css):
        from selenium.webdriver.common.by import By
        return [e.text.strip() for e in self.driver.find_elements(By.CSS_SELECTOR, css)]

    def test_table_and_counts_match_the_json(self):
        from selenium.webdriver.common.by import By
        for lang in ("en", "ru"):
            with self.subTest(lang=lang):
                work, files, summary = self.open_report(lang)
                d = self.driver
                self.assertEqual(d.find_element(By.TAG_NAME, "html").get_attribute("lang"), lang)
                counts = {k: int(d.find_element(By.ID, "count-" + k).text) for k in
                          ("all", "ready", "ready-with-warnings", "errors", "not-validated", "skipped")}
                self.assertEqual(counts, {"all": summary["files"], "ready": summary["ready"],
                                          "ready-with-warnings": summary["ready_with_warnings"],
                                          "errors": summary["errors"], "not-validated": summary["not_validated"],
                                          "skipped": summary["skipped"]})
                rows = d.find_elements(By.CSS_SELECTOR, "#files tbody tr")
                self.assertEqual(len(rows), len(files))
                for row, obj in zip(rows, files):
                    cells = row.find_elements(By.TAG_NAME, "td")
                    self.assertEqual(cells[1].text, obj["path"])
                    self.assertEqual(row.get_attribute("data-verdict"), obj["verdict"])
                    self.assertIn(VERDICT_KEYS[obj["verdict"]], cells[2].find_element(By.CLASS_NAME, "badge")
                                  .get_attribute("class"))
                    shown = [c.text for c in cells[3:5]]
                    self.assertEqual(shown, [str(obj["errors"]), str(obj["warnings"])] if obj["validated"]
                                     else ["–", "–"])
                    links = cells[5].find_elements(By.TAG_NAME, "a")
                    if obj["copy_saved"]:
                        # The link leads to the copy the JSON names, relative to the page.
                        href = links[0].get_attribute("href")
                        self.assertEqual(href, "file://" + os.path.join(work, obj["copy"]))
                        self.assertTrue(os.path.exists(os.path.join(work, obj["copy"])))
                    else:
                        self.assertEqual(links, [])
                # Each file's findings, as many as the JSON has.
                for n, obj in enumerate(files, 1):
                    found = d.find_elements(By.CSS_SELECTOR, f"#file-{n} table.findings tbody tr")
                    self.assertEqual(len(found), len(obj["findings"]))
                    rules = [r.text for r in d.find_elements(By.CSS_SELECTOR, f"#file-{n} .rule")]
                    self.assertEqual(rules, [x["rule"] for x in obj["findings"]])
                # The chart: rules by the number of files they fail in, notes left out.
                per_rule = {}
                for obj in files:
                    for rule in {x["rule"] for x in obj["findings"] if x["severity"] != "note"}:
                        per_rule[rule] = per_rule.get(rule, 0) + 1
                bars = d.find_elements(By.CSS_SELECTOR, "#chart g.bar")
                self.assertEqual({b.get_attribute("data-rule"): int(b.get_attribute("data-files")) for b in bars},
                                 per_rule)
                # The name that is markup is text, in the table and in its heading.
                self.assertIn(MARKUP, [obj["path"] for obj in files])
                self.assertEqual(d.execute_script("return document.querySelectorAll('img, [onerror]').length"), 0)
                n = [obj["path"] for obj in files].index(MARKUP) + 1
                self.assertIn(MARKUP, d.find_element(By.CSS_SELECTOR, f"#file-{n} h3").text)
                # Nothing was fetched: the page is all there is.
                entries = d.execute_script("return performance.getEntriesByType('resource').length")
                self.assertEqual(entries, 0)
                if SCREENSHOT and lang == "en":
                    self.photograph()

    def test_axe_finds_no_serious_violation(self):
        """axe-core, injected into the page as it is, in both languages."""
        with open(AXE, encoding="utf-8") as f:
            axe = f.read()
        for lang in ("en", "ru"):
            with self.subTest(lang=lang):
                self.open_report(lang)
                self.driver.execute_script(axe)
                result = self.driver.execute_async_script(
                    "const done = arguments[arguments.length - 1];"
                    "axe.run(document, {resultTypes: ['violations']})"
                    ".then(r => done({violations: r.violations.map(v => ({id: v.id, impact: v.impact,"
                    " nodes: v.nodes.map(n => n.target.join(' ') + ': ' + n.failureSummary)})),"
                    " passes: r.passes.length}), e => done({error: String(e)}))")
                self.assertNotIn("error", result, result)
                serious = [v for v in result["violations"] if v["impact"] in ("serious", "critical")]
                print(f"axe ({lang}): {len(result['violations'])} violations, {len(serious)} serious or critical, "
                      f"{result['passes']} rules passed", flush=True)
                for v in result["violations"]:
                    print(f"  {v['impact']} {v['id']}: {v['nodes'][:3]}", flush=True)
                self.assertEqual(serious, [])

    def photograph(self):
        d = self.driver
        # The counts, the table, the chart and the first file with findings.
        height = d.execute_script(
            "const s = [...document.querySelectorAll('section.file')].find(s => s.querySelector('table'));"
            "return s.getBoundingClientRect().bottom + window.scrollY")
        # The viewport itself at that size, whatever the window around it.
        d.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                          {"width": 1200, "height": int(height) + 24, "deviceScaleFactor": 1, "mobile": False})
        d.execute_script("window.scrollTo(0, 0)")
        d.save_screenshot(SCREENSHOT)
        d.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})

    def test_prints_on_a4(self):
        from selenium.webdriver.common.print_page_options import PrintOptions
        self.open_report("ru")
        options = PrintOptions()
        options.page_width, options.page_height = 21.0, 29.7
        pdf = __import__("base64").b64decode(self.driver.print_page(options))
        self.assertTrue(pdf.startswith(b"%PDF"))
        # No row is wider than the sheet: nothing spills to the right.
        widest = self.driver.execute_script(
            "document.body.style.width='180mm';"
            "return Math.max(...[...document.querySelectorAll('table')].map(t => t.scrollWidth - t.clientWidth))")
        self.assertLessEqual(widest, 0)


if __name__ == "__main__":
    unittest.main()
