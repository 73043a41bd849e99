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

    def __init__(self, *args, env=None):
        self.log = tempfile.TemporaryFile()
        self.proc = subprocess.Popen([SERVER, "--listen", "127.0.0.1:0"] + list(args), stdout=subprocess.DEVNULL,
                                     stderr=self.log, env=env)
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


def raw(port, data, timeout=10, source="127.0.0.1"):
    """Sends data on a connection of its own; the status of the answer and
    whether the service closed the connection after it (b"" read at the end)."""
    s = socket.create_connection(("127.0.0.1", port), timeout=timeout, source_address=(source, 0))
    try:
        s.sendall(data)
        got = b""
        while True:
            try:
                chunk = s.recv(65536)
            except ConnectionResetError:
                return status_of(got), True
            if not chunk:
                return status_of(got), True
            got += chunk
            head, sep, body = got.partition(b"\r\n\r\n")
            m = re.search(rb"\r\ncontent-length: *(\d+)", head, re.I)
            if sep and m and len(body) >= int(m.group(1)):
                # The whole answer: the connection must end now.
                try:
                    s.settimeout(5)
                    return status_of(got), s.recv(1) == b""
                except (socket.timeout, ConnectionResetError):
                    return status_of(got), False
    finally:
        s.close()


def status_of(answer):
    m = re.match(rb"HTTP/1\.1 (\d{3})", answer)
    return int(m.group(1)) if m else None


class Crowd:
    """Slow clients, each sending a header byte a second, and idle ones that
    send nothing, all on loopback from addresses 127.0.0.N, for at most
    seconds; stop() closes them."""

    def __init__(self, port, slow=30, idle=200, per_address=10, seconds=90):
        self.slow, self.idle = [], []
        for k in range(idle):
            self.idle.append(socket.create_connection(("127.0.0.1", port), timeout=10,
                                                      source_address=(f"127.0.0.{10 + k // per_address}", 0)))
        for k in range(slow):
            self.slow.append(socket.create_connection(("127.0.0.1", port), timeout=10,
                                                      source_address=(f"127.0.0.{200 + k // per_address}", 0)))
        self.done = threading.Event()
        self.line = b"GET /healthz HTTP/1.1\r\nHost: x\r\nX-Slow: " + b"a" * 4000
        self.thread = threading.Thread(target=self.trickle, args=(seconds,), daemon=True)
        self.thread.start()

    def trickle(self, seconds):
        deadline = time.monotonic() + seconds
        k = 0
        while not self.done.wait(1.0) and time.monotonic() < deadline and k < len(self.line):
            for s in self.slow:
                try:
                    s.send(self.line[k:k + 1])
                except OSError:
                    pass
            k += 1

    def stop(self):
        self.done.set()
        self.thread.join()
        for s in self.slow + self.idle:
            s.close()


def health_seconds(port, timeout=60):
    """The time /healthz took from 127.0.0.1; None when it did not answer within timeout."""
    started = time.monotonic()
    try:
        c = http.client.HTTPConnection("127.0.0.1", port, timeout=timeout)
        c.request("GET", "/healthz")
        ok = c.getresponse().status == 200
        c.close()
    except (OSError, http.client.HTTPException):
        ok = False
    return time.monotonic() - started if ok else None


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
class Hostile(unittest.TestCase):
    """Clients that are slow, idle, many, or send requests that can be read two ways."""

    @classmethod
    def setUpClass(cls):
        cls.server = Server("--offices", "1", "--head-timeout", "4s", "--body-timeout", "3s", "--max-upload", "1MB",
                            "--max-connections", "250", "--max-connections-per-client", "32")

    @classmethod
    def tearDownClass(cls):
        assert cls.server.stop(), "the private folder outlived the service"

    def test_slow_and_idle_clients_leave_the_health_routes_answered(self):
        crowd = Crowd(self.server.port, slow=30, idle=200, seconds=30)
        try:
            time.sleep(1)
            for _ in range(3):
                self.assertIsNotNone(health_seconds(self.server.port, timeout=10))
                self.assertEqual(self.server.request("GET", "/readyz", timeout=10)[0], 200)
            # Past the head's deadline each is told so and let go; none is kept.
            for s in (crowd.slow[0], crowd.idle[0], crowd.idle[-1]):
                s.settimeout(15)
                got = b""
                while True:
                    try:
                        chunk = s.recv(4096)
                    except ConnectionResetError:
                        break  # a slow client still sending after the close
                    if not chunk:
                        break
                    got += chunk
                self.assertEqual(status_of(got), 408, got)
                self.assertIn(b"Connection: close", got)
        finally:
            crowd.stop()
        self.assertEqual(self.server.validate(example("proposal_en.doc"))[0], 200)

    def test_a_body_sent_slowly_is_cut_at_its_deadline(self):
        s = socket.create_connection(("127.0.0.1", self.server.port), timeout=15)
        try:
            s.sendall(b"POST /v1/validate HTTP/1.1\r\nHost: x\r\nContent-Length: 100000\r\n\r\n")
            got = b""
            deadline = time.monotonic() + 12
            s.settimeout(0.5)
            # A byte every half second, never silent long enough for the
            # time-out of one read: only the body's own deadline ends it.
            while time.monotonic() < deadline:
                try:
                    s.send(b"x")
                    chunk = s.recv(4096)
                    if not chunk:
                        break
                    got += chunk
                except socket.timeout:
                    continue
                except (ConnectionResetError, BrokenPipeError):
                    break
            self.assertEqual(status_of(got), 408, got)
        finally:
            s.close()

    def test_connections_are_bounded_per_client_and_in_all(self):
        held = []
        try:
            for _ in range(32):
                held.append(socket.create_connection(("127.0.0.1", self.server.port), timeout=10,
                                                     source_address=("127.0.1.1", 0)))
            # One more from that address is turned away at once; others are served.
            self.assertEqual(raw(self.server.port, b"GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n",
                                 source="127.0.1.1")[0], 503)
            self.assertEqual(raw(self.server.port, b"GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n")[0], 200)
            for k in range(250 - 32):
                held.append(socket.create_connection(("127.0.0.1", self.server.port), timeout=10,
                                                     source_address=(f"127.0.2.{1 + k // 30}", 0)))
            time.sleep(0.5)
            self.assertEqual(raw(self.server.port, b"GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n",
                                 source="127.0.3.1")[0], 503)
        finally:
            for s in held:
                s.close()
        self.assertTrue(wait_until(lambda: health_seconds(self.server.port, 5) is not None, 10))

    def test_ambiguous_requests_are_refused(self):
        doc = example("proposal_en.doc")
        two, head = multipart({}, "first.doc", doc)
        boundary = head["Content-Type"].split("=", 1)[1].encode()
        second = (b"Content-Disposition: form-data; name=\"file\"; filename=\"second.doc\"\r\n\r\n" +
                  example("proposal_en_errors.doc") + b"\r\n--" + boundary + b"--\r\n")
        two = two[:two.rindex(b"--" + boundary + b"--")] + b"--" + boundary + b"\r\n" + second
        form = lambda body: (b"POST /v1/validate HTTP/1.1\r\nHost: x\r\nContent-Type: " +
                             head["Content-Type"].encode() + b"\r\nContent-Length: " +
                             str(len(body)).encode() + b"\r\n\r\n" + body)
        cases = [
            ("two lengths", b"POST /v1/validate HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\n"
                            b"Content-Length: 7\r\n\r\nabcdefg", 400),
            ("two equal lengths", b"POST /v1/validate HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\n"
                                  b"content-length: 3\r\n\r\nabc", 400),
            ("a list for a length", b"POST /v1/validate HTTP/1.1\r\nHost: x\r\nContent-Length: 3, 3\r\n\r\nabc", 400),
            ("length and chunked", b"POST /v1/validate HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\n"
                                   b"Transfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n", 400),
            ("another coding", b"POST /v1/validate HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: gzip, chunked"
                               b"\r\n\r\n0\r\n\r\n", 400),
            ("a folded header", b"POST /v1/validate HTTP/1.1\r\nHost: x\r\nX-A: 1\r\n Content-Length: 3\r\n"
                                b"\r\nabc", 400),
            ("a length of 10^23", b"POST /v1/validate HTTP/1.1\r\nHost: x\r\nContent-Length: "
                                  b"100000000000000000000000\r\n\r\n", 413),
            ("two file parts", form(two), 400),
        ]
        kept = self.server.entries()
        for what, data, status in cases:
            with self.subTest(what=what):
                got, closed = raw(self.server.port, data)
                self.assertEqual(got, status)
                self.assertTrue(closed, "the connection outlived the refusal")
                self.assertEqual(self.server.entries(), kept)

    def test_a_name_is_shown_as_its_last_component_and_without_turning_marks(self):
        doc = example("proposal_en.doc")
        for given, shown in (("..\\..\\x.doc", "x.doc"), ("../../y.doc", "y.doc"),
                             ("a\u202egod.doc", "a[U+202E]god.doc"), ("b\u2066c\u200f.doc", "b[U+2066]c[U+200F].doc")):
            with self.subTest(given=given):
                status, _, got = self.server.validate(doc, "?filename=" + urllib.parse.quote(given))
                self.assertEqual(status, 200, got)
                self.assertEqual(got["file"]["path"], shown)

    def test_the_copy_names_the_clients_file_and_nothing_of_ours(self):
        name = "Заявка по форме.doc"
        status, _, got = self.server.validate(example("proposal_en_errors.doc"),
                                              "?filename=" + urllib.parse.quote(name))
        self.assertEqual(status, 200, got)
        status, _, copy = self.server.request("GET", got["copy_url"])
        self.assertEqual(status, 200)
        # The report's first line, as prodex-check writes the name it was given.
        self.assertIn(name.encode("utf-16-le"), copy)
        for secret in (self.server.folder, os.path.basename(self.server.folder), got["id"]):
            for encoding in ("utf-16-le", "latin-1"):
                self.assertNotIn(secret.encode(encoding), copy, secret)
        self.assertNotIn(os.path.basename(self.server.folder), json.dumps(got))

    def test_a_form_token_is_not_needed_without_a_token_file(self):
        body, head = multipart({"token": "anything"}, "p.doc", example("proposal_en.doc"))
        self.assertEqual(self.server.request("POST", "/", body, head)[0], 200)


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
            restarts = server.metric("prodex_office_restarts_total")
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
            # The office was replaced, inside the request or after it: counted either way.
            self.assertGreaterEqual(server.metric("prodex_office_restarts_total"), restarts + 1)
        finally:
            self.assertTrue(server.stop())

    def test_a_stopped_idle_office_is_replaced_before_it_gets_a_document(self):
        server = Server("--offices", "1", "--document-timeout", "45s")
        stopped = []
        try:
            before = server.metric("prodex_office_restarts_total")
            stopped = self.offices_of(server.proc.pid)
            self.assertTrue(stopped)
            for pid in stopped:
                os.kill(pid, signal.SIGSTOP)
            # The document goes to a live office, not to the stopped one.
            started = time.monotonic()
            status, _, got = server.validate(example("proposal_en_errors.doc"), timeout=100)
            self.assertEqual(status, 200, got)
            self.assertEqual(got["file"]["verdict"], "errors")
            self.assertLess(time.monotonic() - started, 40)
            self.assertGreaterEqual(server.metric("prodex_office_restarts_total"), before + 1)
        finally:
            for pid in stopped:
                try:
                    os.kill(pid, signal.SIGCONT)
                except ProcessLookupError:
                    pass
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
            near = (token[0], token[:-1], token + "0", token[:-1] + ("1" if token[-1] == "0" else "0"))
            for headers, status in ([({}, 401), ({"Authorization": "Bearer wrong"}, 401),
                                     ({"Authorization": "Basic " + token}, 401)] +
                                    [({"Authorization": "Bearer " + t}, 401) for t in near] +
                                    [({"Authorization": "Bearer " + token}, 200)]):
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
            # A wrong token is answered before the body comes: 60 MB announced, none of it sent.
            announced = b"Content-Length: 60000000\r\n"
            status, _ = raw(server.port, b"POST /v1/validate HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " +
                            token[:-1].encode() + b"\r\n" + announced + b"\r\n", timeout=10)
            self.assertEqual(status, 401)
            # A form's token comes before its file; a wrong one is refused
            # with the file not read.
            body, head = multipart({"token": token[:-1]}, "p.doc", b"")
            start = body[:body.rindex(b"\r\n--")]
            status, _ = raw(server.port, b"POST / HTTP/1.1\r\nHost: x\r\nContent-Type: " +
                            head["Content-Type"].encode() + b"\r\n" + announced + b"\r\n" + start, timeout=10)
            self.assertEqual(status, 401)
            body, head = multipart({"token": token}, "p.doc", doc)
            self.assertEqual(server.request("POST", "/", body, head)[0], 200)
        finally:
            self.assertTrue(server.stop())
        # Reachable from elsewhere only with a token.
        for listen in ("0.0.0.0:0", "[::]:0"):
            run = subprocess.run([SERVER, "--listen", listen], capture_output=True, timeout=30)
            self.assertEqual(run.returncode, 64)
            self.assertIn(b"--token-file", run.stderr)
        run = subprocess.run([SERVER, "--no-such-option"], capture_output=True, timeout=30)
        self.assertEqual(run.returncode, 64)
        self.assertIn(b"unknown option --no-such-option", run.stderr)


@unittest.skipUnless(SERVER and CHECK, "PRODEX_SERVER_PROGRAM or PRODEX_CHECK not set (run through ctest)")
class Kept(unittest.TestCase):
    def test_kept_results_stay_under_their_cap_oldest_first(self):
        cap = 4 * len(example("proposal_en_errors.doc"))
        server = Server("--offices", "1", "--keep-max", str(cap), "--keep-copies", "1h")
        try:
            ids = []
            for _ in range(6):
                status, _, got = server.validate(example("proposal_en_errors.doc"))
                self.assertEqual(status, 200, got)
                self.assertIsNotNone(got["copy_url"])
                ids.append(got["id"])
                used = sum(os.path.getsize(os.path.join(root, f))
                           for root, _, files in os.walk(server.folder) for f in files)
                self.assertLessEqual(used, cap)
            kept = [i for i in ids if server.request("GET", f"/v1/results/{i}/copy")[0] == 200]
            # The newest are kept, the oldest gone.
            self.assertTrue(kept, ids)
            self.assertEqual(kept, ids[len(ids) - len(kept):])
            self.assertLess(len(kept), len(ids))
        finally:
            self.assertTrue(server.stop())


    def test_the_offices_write_nothing_into_the_users_home(self):
        home = tempfile.mkdtemp(prefix="prodex-server-user-home-")
        self.addCleanup(shutil.rmtree, home, ignore_errors=True)
        before = set(p for p in os.listdir(tempfile.gettempdir()) if p.startswith("prodex-server-home-"))
        server = Server("--offices", "1", env=dict(os.environ, HOME=home, XDG_CACHE_HOME=home + "/.cache"))
        try:
            self.assertEqual(server.validate(example("proposal_en.doc"))[0], 200)
            self.assertEqual(os.listdir(home), [])
        finally:
            self.assertTrue(server.stop())
        # The service's own home went with it.
        after = set(p for p in os.listdir(tempfile.gettempdir()) if p.startswith("prodex-server-home-"))
        self.assertEqual(after - before, set())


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
