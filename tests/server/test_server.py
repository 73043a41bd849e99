"""prodex-server over HTTP, started here on 127.0.0.1 with an ephemeral port
and its own offices; nothing goes anywhere else. Verdicts are compared with
prodex-check --json on the same files.

Environment: PRODEX_SERVER_PROGRAM (PRODEX_SERVER is the address prodex-check --server
reads), PRODEX_CHECK, PRODEX_JSON_SCHEMA, CHROMEDRIVER
(default /usr/bin/chromedriver), PRODEX_SERVER_SCREENSHOT (a path: the page
with a verdict is photographed there, for the documentation)."""

import http.client
import json
import os
import re
import shutil
import signal
import socket
import subprocess
import tempfile
import threading
import time
import unittest
import urllib.parse
import uuid

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SERVER = os.environ.get("PRODEX_SERVER_PROGRAM")
CHECK = os.environ.get("PRODEX_CHECK")
SCHEMA = os.environ.get("PRODEX_JSON_SCHEMA")
DRIVER = os.environ.get("CHROMEDRIVER", "/usr/bin/chromedriver")
SCREENSHOT = os.environ.get("PRODEX_SERVER_SCREENSHOT")
EXAMPLES = os.path.join(ROOT, "examples")
OLE = b"\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1"


def example(name):
    with open(os.path.join(EXAMPLES, name), "rb") as f:
        return f.read()


class Server:
    """A prodex-server process; stopped (and its folder checked gone) by stop()."""

    def __init__(self, *args):
        self.log = tempfile.TemporaryFile()
        self.proc = subprocess.Popen([SERVER, "--listen", "127.0.0.1:0"] + list(args), stdout=subprocess.DEVNULL,
                                     stderr=self.log)
        self.port = self.folder = None
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline and self.port is None:
            time.sleep(0.1)
            self.log.seek(0)
            text = self.log.read().decode()
            m = re.search(r"private folder (\S+)", text)
            if m:
                self.folder = m.group(1)
            m = re.search(r"listening on http://127\.0\.0\.1:(\d+)/", text)
            if m:
                self.port = int(m.group(1))
            if self.proc.poll() is not None:
                break
        if self.port is None:
            self.proc.kill()
            raise RuntimeError("prodex-server did not start: " + text)
        deadline = time.monotonic() + 120
        while time.monotonic() < deadline:
            if self.request("GET", "/readyz")[0] == 200:
                return
            time.sleep(0.2)
        raise RuntimeError("the offices did not start")

    def request(self, method, path, body=None, headers=None, timeout=120):
        c = http.client.HTTPConnection("127.0.0.1", self.port, timeout=timeout)
        try:
            c.request(method, path, body=body, headers=headers or {})
            r = c.getresponse()
            return r.status, dict(r.getheaders()), r.read()
        finally:
            c.close()

    def validate(self, data, query="", headers=None, timeout=120):
        status, head, body = self.request("POST", "/v1/validate" + query, data, headers, timeout)
        return status, head, json.loads(body)

    def entries(self):
        return sorted(os.listdir(self.folder))

    def metric(self, name, headers=None):
        text = self.request("GET", "/metrics", headers=headers)[2].decode()
        m = re.search(r"^" + re.escape(name) + r" (\S+)$", text, re.M)
        return float(m.group(1)) if m else 0.0

    def stop(self):
        self.proc.send_signal(signal.SIGTERM)
        try:
            self.proc.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        self.log.close()
        return not os.path.exists(self.folder)


def multipart(fields, file_name, data):
    boundary = uuid.uuid4().hex
    out = b""
    for k, v in fields.items():
        out += (f"--{boundary}\r\nContent-Disposition: form-data; name=\"{k}\"\r\n\r\n{v}\r\n").encode()
    out += (f"--{boundary}\r\nContent-Disposition: form-data; name=\"file\"; filename=\"{file_name}\"\r\n"
            "Content-Type: application/msword\r\n\r\n").encode() + data + f"\r\n--{boundary}--\r\n".encode()
    return out, {"Content-Type": "multipart/form-data; boundary=" + boundary}


def check_json(name, lang, comments=True):
    """prodex-check --json --no-mark's object for an example, run on a copy."""
    work = tempfile.mkdtemp(prefix="prodex-server-check-")
    try:
        shutil.copyfile(os.path.join(EXAMPLES, name), os.path.join(work, name))
        args = [CHECK, "--json", "--no-mark", "--lang", lang] + ([] if comments else ["--no-comments"]) + [name]
        run = subprocess.run(args, cwd=work, capture_output=True, timeout=300)
        return json.loads(run.stdout.decode().splitlines()[0])
    finally:
        shutil.rmtree(work, ignore_errors=True)


def schema_errors(obj):
    import jsonschema
    with open(SCHEMA) as f:
        schema = json.load(f)
    return [e.message for e in jsonschema.Draft202012Validator(schema).iter_errors(obj)]


def wait_until(predicate, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if predicate():
            return True
        time.sleep(0.2)
    return predicate()


@unittest.skipUnless(SERVER and CHECK, "PRODEX_SERVER_PROGRAM or PRODEX_CHECK not set (run through ctest)")
class Api(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = Server("--offices", "2", "--keep-copies", "2s", "--queue", "32")

    @classmethod
    def tearDownClass(cls):
        assert cls.server.stop(), "the private folder outlived the service"

    def test_verdicts_are_those_of_prodex_check(self):
        cases = [("proposal_en.doc", "en", "1", "ready"), ("proposal_en_errors.doc", "en", "1", "errors"),
                 ("proposal_ru_errors.doc", "ru", "1", "errors"), ("proposal_ru.doc", "ru", "0", "ready")]
        for name, lang, comments, verdict in cases:
            with self.subTest(name=name, lang=lang):
                status, _, got = self.server.validate(example(name), f"?lang={lang}&comments={comments}"
                                                      f"&filename={name}")
                self.assertEqual(status, 200, got)
                self.assertRegex(got["id"], r"^[0-9a-f]{32}$")
                self.assertEqual(schema_errors(got["file"]), [])
                want = check_json(name, lang, comments == "1")
                self.assertEqual(got["file"]["verdict"], verdict)
                # The copy's name is the client's, not a path of the service's.
                self.assertEqual(got["file"]["copy"], os.path.basename(want["copy"]))
                for obj in (got["file"], want):
                    del obj["copy"]
                self.assertEqual(got["file"], want)

    def test_multipart_gives_the_same_as_the_body(self):
        data = example("proposal_en_errors.doc")
        _, _, plain = self.server.validate(data, "?filename=p.doc")
        body, head = multipart({"lang": "en", "comments": "1"}, "p.doc", data)
        status, _, form = self.server.validate(body, "", head)
        self.assertEqual(status, 200, form)
        self.assertNotEqual(form["id"], plain["id"])
        self.assertEqual(form["file"], plain["file"])

    def test_copy_and_marked_downloads(self):
        status, _, got = self.server.validate(example("proposal_en.doc"), "?mark=1&filename=" + urllib.parse.quote("Заявка.doc"))
        self.assertEqual(status, 200, got)
        self.assertEqual(got["file"]["mark"], "saved")
        for url in (got["copy_url"], got["marked_url"]):
            status, head, data = self.server.request("GET", url)
            self.assertEqual(status, 200, url)
            self.assertTrue(data.startswith(OLE))
            self.assertIn("filename*=UTF-8''%D0%97", head["Content-Disposition"])
        # Without mark=1 the proposal is not written and not offered.
        _, _, plain = self.server.validate(example("proposal_en.doc"))
        self.assertEqual(plain["file"]["mark"], "not asked")
        self.assertIsNone(plain["marked_url"])
        self.assertEqual(self.server.request("GET", f"/v1/results/{plain['id']}/marked")[0], 404)
        self.assertEqual(self.server.request("GET", "/v1/results/" + "0" * 32 + "/copy")[0], 404)

    def test_results_go_after_their_time(self):
        status, _, got = self.server.validate(example("proposal_en_errors.doc"))
        self.assertEqual(status, 200)
        self.assertIn(got["id"], self.server.entries())
        self.assertTrue(wait_until(lambda: got["id"] not in self.server.entries(), 15), self.server.entries())
        self.assertEqual(self.server.request("GET", got["copy_url"])[0], 404)

    def test_twenty_clients_at_once(self):
        expected = {n: check_json(n, "en")["verdict"] for n in ("proposal_en.doc", "proposal_en_errors.doc")}
        results = [None] * 20

        def client(k):
            name = "proposal_en.doc" if k % 2 else "proposal_en_errors.doc"
            status, _, got = self.server.validate(example(name), timeout=300)
            results[k] = (name, status, got["file"]["verdict"] if status == 200 else got)

        threads = [threading.Thread(target=client, args=(k,)) for k in range(20)]
        for t in threads:
            t.start()
        for t in threads:
            t.join(timeout=400)
        self.assertTrue(all(r is not None for r in results), results)
        for name, status, verdict in results:
            self.assertEqual((status, verdict), (200, expected[name]))

    def test_health_ready_and_metrics(self):
        self.assertEqual(self.server.request("GET", "/healthz")[0], 200)
        self.assertEqual(self.server.request("GET", "/readyz")[0], 200)
        before = self.server.metric('prodex_requests_total{outcome="errors"}')
        count = self.server.metric("prodex_validation_duration_seconds_count")
        self.server.validate(example("proposal_en_errors.doc"))
        self.assertEqual(self.server.metric('prodex_requests_total{outcome="errors"}'), before + 1)
        self.assertEqual(self.server.metric("prodex_validation_duration_seconds_count"), count + 1)
        text = self.server.request("GET", "/metrics")[2].decode()
        for name in ("prodex_office_restarts_total", "prodex_queue_length", "prodex_offices_busy",
                     'prodex_validation_duration_seconds_bucket{le="+Inf"}'):
            self.assertIn(name, text)
        self.assertEqual(self.server.metric("prodex_offices"), 2)


@unittest.skipUnless(SERVER and CHECK, "PRODEX_SERVER_PROGRAM or PRODEX_CHECK not set (run through ctest)")
class Refusals(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = Server("--offices", "1", "--max-upload", "1MB", "--io-timeout", "1s")

    @classmethod
    def tearDownClass(cls):
        assert cls.server.stop(), "the private folder outlived the service"

    def assertNothingKept(self):
        self.assertEqual(self.server.entries(), [])

    def test_bad_requests_keep_nothing(self):
        doc = example("proposal_en.doc")
        cases = [
            ("plain text", b"Only a note, no proposal.\n", "", 415, "not a Word document"),
            ("a picture", b"\x89PNG\r\n\x1a\n" + b"\0" * 200, "", 415, "not a Word document"),
            ("truncated", doc[:5000], "", None, None),
            ("empty", b"", "", 400, "empty"),
            ("language", doc, "?lang=de", 400, "lang"),
            ("comments", doc, "?comments=yes", 400, "comments"),
            ("mark", doc, "?mark=2", 400, "mark"),
            ("name too long", doc, "?filename=" + "a" * 2000, 400, "filename"),
        ]
        for what, data, query, status, reason in cases:
            with self.subTest(what=what):
                got_status, _, got = self.server.validate(data, query)
                if status is None:
                    # A cut file is refused by its bytes or by the office, never validated.
                    self.assertIn(got_status, (415, 422), got)
                else:
                    self.assertEqual(got_status, status, got)
                    self.assertIn(reason, got["error"]["reason"])
                self.assertNothingKept()

    def test_too_large_is_refused_before_the_body(self):
        # Announced: refused with nothing of the body sent.
        s = socket.create_connection(("127.0.0.1", self.server.port), timeout=10)
        s.sendall(b"POST /v1/validate HTTP/1.1\r\nHost: x\r\nContent-Length: 100000000\r\n\r\n")
        self.assertTrue(s.recv(4096).startswith(b"HTTP/1.1 413"))
        s.close()
        s = socket.create_connection(("127.0.0.1", self.server.port), timeout=10)
        s.sendall(b"POST /v1/validate HTTP/1.1\r\nHost: x\r\nContent-Length: 100000000\r\nExpect: 100-continue\r\n\r\n")
        self.assertTrue(s.recv(4096).startswith(b"HTTP/1.1 413"))
        s.close()
        # Chunked, announcing nothing: refused once past the limit.
        c = http.client.HTTPConnection("127.0.0.1", self.server.port, timeout=30)
        chunk = b"\0" * 65536
        c.request("POST", "/v1/validate", body=iter([chunk] * 40), encode_chunked=True)
        try:
            self.assertEqual(c.getresponse().status, 413)
        except (ConnectionResetError, BrokenPipeError):
            pass  # the service stopped reading; the refusal may be lost with the connection
        c.close()
        self.assertEqual(self.server.metric('prodex_requests_total{outcome="too_large"}') >= 2, True)
        self.assertNothingKept()

    def test_a_silent_client_is_dropped(self):
        s = socket.create_connection(("127.0.0.1", self.server.port), timeout=15)
        s.sendall(b"POST /v1/validate HTTP/1.1\r\nHost: x\r\nContent-Length: 1000\r\n\r\nabc")
        started = time.monotonic()
        try:
            data = s.recv(4096)
        except ConnectionResetError:
            data = b""
        self.assertLess(time.monotonic() - started, 12)
        self.assertFalse(data.startswith(b"HTTP/1.1 200"), data)
        s.close()
        self.assertEqual(self.server.request("GET", "/healthz")[0], 200)
        self.assertNothingKept()


@unittest.skipUnless(SERVER and CHECK, "PRODEX_SERVER_PROGRAM or PRODEX_CHECK not set (run through ctest)")
class Pool(unittest.TestCase):
    def test_a_full_queue_is_told_to_come_back(self):
        server = Server("--offices", "1", "--queue", "0")
        try:
            results = []
            lock = threading.Lock()

            def client():
                status, head, _ = server.validate(example("proposal_en_errors.doc"), timeout=300)
                with lock:
                    results.append((status, head.get("Retry-After")))

            threads = [threading.Thread(target=client) for _ in range(4)]
            for t in threads:
                t.start()
            for t in threads:
                t.join(timeout=300)
            statuses = sorted(s for s, _ in results)
            self.assertEqual(len(results), 4)
            self.assertTrue(set(statuses) <= {200, 503}, results)
            self.assertIn(200, statuses)
            self.assertIn(503, statuses)
            self.assertTrue(all(int(r) >= 1 for s, r in results if s == 503), results)
            self.assertEqual(server.validate(example("proposal_en.doc"))[0], 200)
            self.assertEqual(server.entries(), [e for e in server.entries() if re.fullmatch("[0-9a-f]{32}", e)])
        finally:
            self.assertTrue(server.stop())

    def offices_of(self, pid):
        """The processes started under pid (its offices), by /proc."""
        parents = {}
        for p in os.listdir("/proc"):
            if p.isdigit():
                try:
                    with open(f"/proc/{p}/stat") as f:
                        parents[int(p)] = int(f.read().rsplit(")", 1)[1].split()[1])
                except (OSError, IndexError):
                    pass
        found, todo = [], [pid]
        while todo:
            q = todo.pop()
            kids = [k for k, v in parents.items() if v == q]
            found += kids
            todo += kids
        return found

    def test_a_killed_office_is_replaced(self):
        server = Server("--offices", "1")
        try:
            # Killed while idle: the pool notices and starts another.
            for pid in self.offices_of(server.proc.pid):
                os.kill(pid, signal.SIGKILL)
            self.assertTrue(wait_until(lambda: server.metric("prodex_office_restarts_total") >= 1, 60))
            self.assertTrue(wait_until(lambda: server.request("GET", "/readyz")[0] == 200, 60))
            self.assertEqual(server.validate(example("proposal_en_errors.doc"))[0], 200)
            # Killed during a request: that one is retried or told plainly, the next is served.
            answer = []
            t = threading.Thread(target=lambda: answer.append(server.validate(example("proposal_en_errors.doc"))))
            t.start()
            time.sleep(0.15)
            for pid in self.offices_of(server.proc.pid):
                os.kill(pid, signal.SIGKILL)
            t.join(timeout=300)
            status, _, got = answer[0]
            self.assertIn(status, (200, 422, 503), got)
            if status != 200:
                self.assertTrue(got.get("error") or got["file"]["reason"], got)
            self.assertEqual(server.validate(example("proposal_en_errors.doc"))[0], 200)
        finally:
            self.assertTrue(server.stop())

    def test_a_hanging_office_times_out_and_the_pool_recovers(self):
        server = Server("--offices", "1", "--document-timeout", "3s")
        try:
            self.assertEqual(server.validate(example("proposal_en_errors.doc"))[0], 200)
            # The office stops answering, as on a document it cannot finish:
            # the request ends within the bound with a plain reason, the
            # office is replaced, and the next request is served.
            stopped = self.offices_of(server.proc.pid)
            self.assertTrue(stopped)
            for pid in stopped:
                os.kill(pid, signal.SIGSTOP)
            started = time.monotonic()
            status, _, got = server.validate(example("proposal_en_errors.doc"), timeout=100)
            self.assertLess(time.monotonic() - started, 60)
            self.assertIn(status, (200, 422, 503), got)
            if status != 200:
                self.assertTrue(got.get("error") or got["file"]["reason"], got)
            self.assertTrue(wait_until(lambda: server.request("GET", "/readyz")[0] == 200, 120))
            self.assertEqual(server.validate(example("proposal_en_errors.doc"))[0], 200)
            for pid in stopped:
                try:
                    os.kill(pid, signal.SIGCONT)
                except ProcessLookupError:
                    pass
        finally:
            self.assertTrue(server.stop())


@unittest.skipUnless(SERVER and CHECK, "PRODEX_SERVER_PROGRAM or PRODEX_CHECK not set (run through ctest)")
class Token(unittest.TestCase):
    def test_bearer_token(self):
        work = tempfile.mkdtemp(prefix="prodex-server-token-")
        self.addCleanup(shutil.rmtree, work, ignore_errors=True)
        token = uuid.uuid4().hex
        with open(os.path.join(work, "token"), "w") as f:
            f.write(token + "\n")
        server = Server("--offices", "1", "--token-file", os.path.join(work, "token"))
        try:
            doc = example("proposal_en.doc")
            for headers, status in (({}, 401), ({"Authorization": "Bearer wrong"}, 401),
                                    ({"Authorization": "Basic " + token}, 401),
                                    ({"Authorization": "Bearer " + token}, 200)):
                with self.subTest(headers=headers):
                    got_status, head, got = server.validate(doc, "", headers)
                    self.assertEqual(got_status, status, got)
                    if status == 401:
                        self.assertEqual(head.get("WWW-Authenticate"), "Bearer")
            self.assertEqual(server.request("GET", got["copy_url"])[0], 401)
            self.assertEqual(server.request("GET", got["copy_url"], headers={"Authorization": "Bearer " + token})[0],
                             200)
            self.assertEqual(server.request("GET", "/metrics")[0], 401)
            self.assertEqual(server.request("GET", "/healthz")[0], 200)
        finally:
            self.assertTrue(server.stop())
        # Reachable from elsewhere only with a token.
        run = subprocess.run([SERVER, "--listen", "0.0.0.0:0"], capture_output=True, timeout=30)
        self.assertEqual(run.returncode, 64)
        self.assertIn(b"--token-file", run.stderr)


@unittest.skipUnless(SERVER and CHECK, "PRODEX_SERVER_PROGRAM or PRODEX_CHECK not set (run through ctest)")
class UploadPage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = Server("--offices", "1")

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()

    def test_plain_form_post_shows_the_verdict(self):
        body, head = multipart({"lang": "ru", "comments": "1", "mark": "0"}, "заявка.doc",
                               example("proposal_ru_errors.doc"))
        status, h, page = self.server.request("POST", "/?lang=ru", body, head)
        self.assertEqual(status, 200)
        self.assertIn("default-src 'none'", h["Content-Security-Policy"])
        page = page.decode()
        self.assertIn('<html lang="ru">', page)
        self.assertIn('data-verdict="errors"', page)
        self.assertIn("заявка_error.doc", page)
        # Nothing from elsewhere.
        self.assertNotRegex(page, r"(src|href)=\"(https?:)?//")

    @unittest.skipUnless(os.access(DRIVER, os.X_OK), "no chromium-driver (scripts/setup installs it)")
    def test_upload_in_a_browser(self):
        from selenium import webdriver
        from selenium.webdriver.chrome.service import Service
        from selenium.webdriver.common.by import By
        from selenium.webdriver.support.ui import WebDriverWait

        options = webdriver.ChromeOptions()
        options.binary_location = "/usr/bin/chromium"
        for arg in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                    "--window-size=1200,1400", "--force-device-scale-factor=1", "--no-proxy-server",
                    "--disable-background-networking", "--disable-component-update", "--disable-sync",
                    "--no-first-run"):
            options.add_argument(arg)
        driver = webdriver.Chrome(service=Service(DRIVER), options=options)
        self.addCleanup(driver.quit)
        name = "proposal_en_errors.doc"
        want = check_json(name, "en")
        for lang, title in (("ru", "Проверка заявки"), ("en", "Validate a proposal")):
            with self.subTest(lang=lang):
                driver.get(f"http://127.0.0.1:{self.server.port}/?lang={lang}")
                self.assertEqual(driver.find_element(By.TAG_NAME, "h1").text, title)
                driver.find_element(By.ID, "file").send_keys(os.path.join(EXAMPLES, name))
                driver.find_element(By.CSS_SELECTOR, "#lang option[value=en]").click()
                driver.find_element(By.ID, "send").click()
                verdict = WebDriverWait(driver, 120).until(lambda d: d.find_elements(By.ID, "verdict"))[0]
                self.assertEqual(verdict.get_attribute("data-verdict"), "errors")
                self.assertEqual(driver.find_element(By.ID, "errors").text, str(want["errors"]))
                rows = driver.find_elements(By.CSS_SELECTOR, "#result table.findings tbody tr")
                self.assertEqual(len(rows), len(want["findings"]))
                self.assertIn(want["findings"][0]["text"][:30], rows[0].text)
                if SCREENSHOT and lang == "en":
                    driver.save_screenshot(SCREENSHOT)
                # Still the page it was: the script put the verdict in place.
                self.assertEqual(driver.current_url, f"http://127.0.0.1:{self.server.port}/?lang={lang}")
                link = driver.find_element(By.ID, "copy-link").get_attribute("href")
                status, _, data = self.server.request("GET", link.split(str(self.server.port), 1)[1])
                self.assertEqual(status, 200)
                self.assertTrue(data.startswith(OLE))


if __name__ == "__main__":
    unittest.main()
