"""The service as one of a fleet, and prodex-check as its client: answers in
parts that need no later request, the request ids and the operator's log,
and prodex-check --server against prodex-check with its own office, byte for
byte. Every server is started here on 127.0.0.1 with an ephemeral port.

Environment: as test_server.py."""

import base64
import email.parser
import email.policy
import hashlib
import html.parser
import json
import os
import re
import shutil
import signal
import subprocess
import tempfile
import unittest

from test_server import CHECK, EXAMPLES, OLE, SERVER, Server, check_json, example, multipart, wait_until

EXAMPLE_NAMES = ["proposal_en.doc", "proposal_en_errors.doc", "proposal_ru.doc", "proposal_ru_errors.doc"]


def parts_of(head, body):
    """The parts of a multipart/mixed answer, in order: (name, headers, bytes)."""
    content_type = next(v for k, v in head.items() if k.lower() == "content-type")
    self_ = email.parser.BytesParser(policy=email.policy.HTTP).parsebytes(
        b"Content-Type: " + content_type.encode() + b"\r\n\r\n" + body)
    out = []
    for p in self_.iter_parts():
        disposition = p["Content-Disposition"]
        name = re.search(r'name="([^"]*)"', disposition).group(1)
        out.append((name, p, p.get_payload(decode=True)))
    return out


def log_lines(server):
    server.log.seek(0)
    return [json.loads(line) for line in server.log.read().decode().splitlines() if line.startswith("{")]


def sha(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


@unittest.skipUnless(SERVER and CHECK, "PRODEX_SERVER_PROGRAM or PRODEX_CHECK not set (run through ctest)")
class Parts(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = Server("--offices", "1", "--keep-copies", "1h")

    @classmethod
    def tearDownClass(cls):
        assert cls.server.stop(), "the private folder outlived the service"

    def answer(self, name, query):
        status, head, body = self.server.request("POST", "/v1/validate" + query, example(name),
                                                 {"Accept": "multipart/mixed"})
        self.assertTrue(head["Content-Type"].startswith("multipart/mixed; boundary="), head)
        return status, parts_of(head, body)

    def test_json_then_copy_then_marked_each_with_its_type_and_name(self):
        kept = self.server.entries()
        status, parts = self.answer("proposal_en.doc", "?mark=1&filename=Proposal.doc")
        self.assertEqual(status, 200)
        self.assertEqual([p[0] for p in parts], ["result", "copy", "marked", "run"])
        (_, jh, jb), (_, ch, cb), (_, mh, mb), (_, rh, _) = parts
        self.assertEqual(jh.get_content_type(), "application/json")
        got = json.loads(jb)
        # Nothing kept: no later request needs this replica.
        self.assertIsNone(got["id"])
        self.assertIsNone(got["copy_url"])
        self.assertEqual(got["file"]["verdict"], "ready")
        self.assertEqual(got["file"]["mark"], "saved")
        self.assertEqual(ch.get_content_type(), "application/msword")
        # The copy is named after the client's name, as prodex-check names it after the user's.
        self.assertIn('filename="Proposal_ready.doc"', ch["Content-Disposition"])
        self.assertTrue(ch["Content-Disposition"].startswith("attachment;"))
        self.assertTrue(cb.startswith(OLE))
        self.assertEqual(mh.get_content_type(), "application/msword")
        self.assertIn('filename="Proposal.doc"', mh["Content-Disposition"])
        self.assertTrue(mb.startswith(OLE))
        self.assertNotEqual(mb, example("proposal_en.doc"))
        self.assertEqual(rh.get_content_type(), "application/vnd.prodex.run")
        self.assertEqual(self.server.entries(), kept)

    def test_the_json_part_is_prodex_checks_object(self):
        for name, lang in (("proposal_ru_errors.doc", "ru"), ("proposal_en_errors.doc", "en")):
            with self.subTest(name=name):
                status, parts = self.answer(name, f"?lang={lang}&filename={name}")
                self.assertEqual(status, 200)
                # Not ready, or no mark asked: no marked part.
                self.assertEqual([p[0] for p in parts], ["result", "copy", "run"])
                got = json.loads(parts[0][2])["file"]
                want = check_json(name, lang)
                self.assertEqual(got["copy"], os.path.basename(want["copy"]))
                del got["copy"], want["copy"]
                self.assertEqual(got, want)

    def test_copy_0_saves_no_copy(self):
        status, parts = self.answer("proposal_en_errors.doc", "?copy=0")
        self.assertEqual(status, 200)
        self.assertEqual([p[0] for p in parts], ["result", "run"])
        got = json.loads(parts[0][2])
        self.assertFalse(got["file"]["copy_saved"])
        self.assertEqual(got["file"]["verdict"], "errors")
        # Without parts, no copy to download either.
        status, _, plain = self.server.validate(example("proposal_en_errors.doc"), "?copy=0")
        self.assertIsNone(plain["copy_url"])
        self.assertEqual(self.server.request("POST", "/v1/validate?copy=2", b"x")[0], 400)

    def test_a_refusal_is_json_alone(self):
        status, head, body = self.server.request("POST", "/v1/validate", b"not a document at all",
                                                 {"Accept": "multipart/mixed"})
        self.assertEqual(status, 415)
        self.assertTrue(head["Content-Type"].startswith("application/json"))
        self.assertIn("reason", json.loads(body)["error"])


class Links(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.links = {}

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag == "a" and a.get("id"):
            self.links[a["id"]] = a


@unittest.skipUnless(SERVER and CHECK, "PRODEX_SERVER_PROGRAM or PRODEX_CHECK not set (run through ctest)")
class KeepNothing(unittest.TestCase):
    def test_the_page_carries_the_copy_itself(self):
        server = Server("--offices", "1", "--keep-copies", "0")
        try:
            body, head = multipart({"lang": "en", "mark": "1"}, "mine.doc", example("proposal_en.doc"))
            status, _, page = server.request("POST", "/", body, head)
            self.assertEqual(status, 200)
            links = Links()
            links.feed(page.decode())
            for link, name in (("copy-link", "mine_ready.doc"), ("marked-link", "mine.doc")):
                a = links.links[link]
                self.assertEqual(a["download"], name)
                prefix = "data:application/msword;base64,"
                self.assertTrue(a["href"].startswith(prefix), a["href"][:60])
                self.assertTrue(base64.b64decode(a["href"][len(prefix):]).startswith(OLE))
            self.assertEqual(server.entries(), [])
            # The API's JSON says nothing is kept.
            status, _, got = server.validate(example("proposal_en_errors.doc"))
            self.assertEqual((status, got["id"], got["copy_url"]), (200, None, None))
        finally:
            self.assertTrue(server.stop())


@unittest.skipUnless(SERVER and CHECK, "PRODEX_SERVER_PROGRAM or PRODEX_CHECK not set (run through ctest)")
class RequestLog(unittest.TestCase):
    TOKEN = "a-token-of-the-tests-0123456789"

    def test_ids_and_one_line_per_request(self):
        folder = tempfile.mkdtemp(prefix="prodex-fleet-token-")
        token_file = os.path.join(folder, "token")
        with open(token_file, "w") as f:
            f.write(self.TOKEN + "\n")
        server = Server("--offices", "1", "--token-file", token_file)
        try:
            auth = {"Authorization": "Bearer " + self.TOKEN}
            # The client's id is echoed; one that is too long or strange is replaced.
            for given, kept in (("req-42.a:b", True), ("x" * 65, False), ("a b", False), ("", False)):
                headers = dict(auth, **({"X-Request-Id": given} if given else {}))
                status, head, _ = server.request("GET", "/healthz", headers=headers)
                self.assertEqual(status, 200)
                if kept:
                    self.assertEqual(head["X-Request-Id"], given)
                else:
                    self.assertRegex(head["X-Request-Id"], r"^[0-9a-f]{32}$")
            data = example("proposal_en_errors.doc")
            status, head, got = server.validate(data, "?filename=secret-name.doc",
                                                dict(auth, **{"X-Request-Id": "upload-1"}))
            self.assertEqual((status, head["X-Request-Id"]), (200, "upload-1"))
            self.assertEqual(server.request("POST", "/v1/validate", data, {"X-Request-Id": "no-token"})[0], 401)
            self.assertEqual(server.request("GET", "/nowhere/" + self.TOKEN, headers={"X-Request-Id": "lost"})[0],
                             404)
            body, head = multipart({"token": self.TOKEN}, "form.doc", data)
            self.assertEqual(server.request("POST", "/", body, dict(head, **{"X-Request-Id": "form-1"}))[0], 200)
            # Each line is written once its answer has gone out.
            def logged():
                return {line["id"]: line for line in log_lines(server) if "route" in line}

            wanted = {"req-42.a:b", "upload-1", "no-token", "lost", "form-1"}
            self.assertTrue(wait_until(lambda: wanted <= set(logged()), 10), logged().keys())
            lines = logged()
            server.log.seek(0)
            text = server.log.read().decode()
            fields = {"time", "id", "method", "route", "status", "verdict", "errors", "warnings", "bytes_in",
                      "bytes_out", "queue_seconds", "office_seconds", "office", "seconds", "client"}
            up = lines["upload-1"]
            self.assertEqual(set(up), fields)
            self.assertRegex(up["time"], r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$")
            self.assertEqual((up["method"], up["route"], up["status"], up["verdict"]),
                             ("POST", "/v1/validate", 200, "errors"))
            self.assertEqual((up["errors"], up["warnings"]), (got["file"]["errors"], got["file"]["warnings"]))
            self.assertEqual(up["bytes_in"], len(data))
            self.assertGreater(up["bytes_out"], 100)
            self.assertEqual(up["office"], 0)
            self.assertGreater(up["office_seconds"], 0)
            self.assertGreaterEqual(up["queue_seconds"], 0)
            self.assertEqual(up["client"], "127.0.0.1")
            self.assertEqual((lines["no-token"]["status"], lines["no-token"]["verdict"]), (401, None))
            self.assertEqual((lines["lost"]["status"], lines["lost"]["route"]), (404, "other"))
            self.assertEqual((lines["form-1"]["route"], lines["form-1"]["verdict"]), ("/", "errors"))
            self.assertEqual(lines["req-42.a:b"]["route"], "/healthz")
            # The offices' starts, with their process.
            self.assertTrue(any(line.get("event") == "started" and line.get("office") == 0 for line in log_lines(server)))
            # Never the token, the document's name or any text of the document.
            self.assertNotIn(self.TOKEN, text)
            self.assertNotIn("secret-name", text)
            cells = {f["cell_text"] for f in got["file"]["findings"] if len(f.get("cell_text") or "") > 3}
            self.assertTrue(cells)
            for cell in cells:
                self.assertNotIn(json.dumps(cell)[1:-1], text)
                self.assertNotIn(cell, text)
        finally:
            self.assertTrue(server.stop())
            shutil.rmtree(folder, ignore_errors=True)

    def test_an_office_that_dies_is_told_with_its_reason(self):
        server = Server("--offices", "1")
        try:
            started = [line for line in log_lines(server) if line.get("event") == "started"]
            self.assertEqual(len(started), 1, started)
            pid = int(re.fullmatch(r"pid (\d+)", started[0]["reason"]).group(1))
            os.kill(pid, signal.SIGKILL)

            def events():
                return [(line["event"], line["reason"]) for line in log_lines(server) if "event" in line]

            self.assertTrue(wait_until(lambda: ("replaced", "its process ended while it was idle") in events(), 90),
                            events())
            self.assertIn(("crashed", "its process ended while it was idle"), events())
        finally:
            self.assertTrue(server.stop())

    def test_text_format(self):
        server = Server("--offices", "1", "--log-format", "text")
        try:
            self.assertEqual(server.request("GET", "/readyz", headers={"X-Request-Id": "t-1"})[0], 200)

            def text():
                server.log.seek(0)
                return server.log.read().decode()

            wait_until(lambda: " t-1 " in text(), 10)
            text = text()
            self.assertRegex(text, r"(?m)^\S+Z t-1 GET /readyz 200 - errors=null warnings=null in=0 out=\d+ "
                                   r"queue=null office_time=null office=null seconds=\S+ client=127\.0\.0\.1$")
            self.assertRegex(text, r"(?m)^\S+Z office 0 started: pid \d+$")
        finally:
            self.assertTrue(server.stop())


def run_check(args, cwd, env=None):
    # A local run unless the call or env names the service.
    base = {k: v for k, v in os.environ.items() if k != "PRODEX_SERVER"}
    run = subprocess.run([CHECK] + args, cwd=cwd, capture_output=True, timeout=600, env=dict(base, **(env or {})))
    return run.returncode, run.stdout.decode(), run.stderr.decode()


def fresh_examples(folder, names=EXAMPLE_NAMES):
    os.makedirs(folder)
    for name in names:
        shutil.copyfile(os.path.join(EXAMPLES, name), os.path.join(folder, name))


@unittest.skipUnless(SERVER and CHECK, "PRODEX_SERVER_PROGRAM or PRODEX_CHECK not set (run through ctest)")
class Client(unittest.TestCase):
    """prodex-check --server URL against prodex-check with its own office."""

    @classmethod
    def setUpClass(cls):
        cls.server = Server("--offices", "2")
        cls.url = f"http://127.0.0.1:{cls.server.port}"
        cls.work = tempfile.mkdtemp(prefix="prodex-fleet-client-")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)
        assert cls.server.stop(), "the private folder outlived the service"

    # Each row: prodex-check's arguments before the files, and the report file it writes.
    TABLE = [
        ([], None),
        (["--json"], None),
        (["--format", "short"], None),
        (["--lang", "ru"], None),
        (["--json", "--lang", "ru", "--no-comments"], None),
        (["--format", "short", "--lang", "ru", "--no-mark"], None),
        (["--report", "batch.html"], "batch.html"),
        (["--report", "batch.csv", "--lang", "ru", "-q"], "batch.csv"),
    ]

    def test_byte_for_byte_as_a_local_run(self):
        for n, (args, report) in enumerate(self.TABLE):
            with self.subTest(args=" ".join(args)):
                # The files in a folder of their own: the paths as given are what the outputs show.
                local = os.path.join(self.work, f"local{n}")
                remote = os.path.join(self.work, f"remote{n}")
                fresh_examples(os.path.join(local, "in"))
                fresh_examples(os.path.join(remote, "in"))
                files = ["in/" + name for name in EXAMPLE_NAMES]
                want = run_check(args + ["-j", "1"] + files, local)
                got = run_check(args + ["-j", "3", "--server", self.url] + files, remote)
                self.assertEqual(got[1], want[1])
                self.assertEqual(got[2], want[2])
                self.assertEqual(got[0], want[0])
                for folder in (".", "in"):
                    self.assertEqual(sorted(os.listdir(os.path.join(remote, folder))),
                                     sorted(os.listdir(os.path.join(local, folder))))
                if report:
                    with open(os.path.join(local, report), "rb") as a, open(os.path.join(remote, report), "rb") as b:
                        self.assertEqual(b.read(), a.read())
                # The same files were marked, by the same safe writing.
                for name in EXAMPLE_NAMES:
                    original = sha(os.path.join(EXAMPLES, name))
                    self.assertEqual(sha(os.path.join(remote, "in", name)) != original,
                                     sha(os.path.join(local, "in", name)) != original, name)
                for copy in os.listdir(os.path.join(remote, "in")):
                    if copy not in EXAMPLE_NAMES:
                        with open(os.path.join(remote, "in", copy), "rb") as f:
                            self.assertTrue(f.read().startswith(OLE), copy)

    def test_a_persons_file_at_the_copys_name_is_kept_as_a_local_run_keeps_it(self):
        # Another proposal under a's copy's name: given to validate too, or
        # only lying there (and skipped as named like a copy).
        rows = [
            (["--no-mark", "--include-copies"], ["a.doc", "a_ready.doc"]),
            (["--no-mark", "--include-copies", "-j", "2"], ["a_ready.doc", "a.doc"]),
            (["--no-mark"], ["a.doc", "a_ready.doc"]),
            (["--json"], ["a.doc"]),
        ]
        theirs = example("proposal_ru_errors.doc")
        for n, (args, files) in enumerate(rows):
            with self.subTest(args=" ".join(args), files=" ".join(files)):
                outcomes, listings = [], []
                for where, extra in (("local", []), ("remote", ["--server", self.url])):
                    folder = os.path.join(self.work, f"lookalike-{where}{n}")
                    os.makedirs(folder)
                    shutil.copyfile(os.path.join(EXAMPLES, "proposal_en.doc"), os.path.join(folder, "a.doc"))
                    with open(os.path.join(folder, "a_ready.doc"), "wb") as f:
                        f.write(theirs)
                    outcomes.append(run_check(args + extra + files, folder))
                    with open(os.path.join(folder, "a_ready.doc"), "rb") as f:
                        self.assertEqual(f.read(), theirs, where)
                    listings.append(sorted(os.listdir(folder)))
                self.assertEqual(listings[1], listings[0])
                self.assertEqual(outcomes[1], outcomes[0])
                self.assertEqual(outcomes[1][0], 3)

    def test_the_environment_names_the_service_and_no_mark_leaves_the_file(self):
        folder = os.path.join(self.work, "env")
        fresh_examples(folder, ["proposal_en.doc"])
        path = os.path.join(folder, "proposal_en.doc")
        before = os.stat(path)
        status, out, err = run_check(["--json", "--no-mark", "proposal_en.doc"], folder,
                                     {"PRODEX_SERVER": self.url})
        self.assertEqual(status, 0, err)
        self.assertEqual(json.loads(out.splitlines()[0])["mark"], "not asked")
        after = os.stat(path)
        self.assertEqual((after.st_ino, after.st_mtime_ns, after.st_size),
                         (before.st_ino, before.st_mtime_ns, before.st_size))
        self.assertTrue(os.path.exists(os.path.join(folder, "proposal_en_ready.doc")))

    def test_a_changed_file_keeps_its_changes(self):
        # The file changes while the service checks it: the mark is not put
        # over the newer file, as a local run would not.
        folder = os.path.join(self.work, "changed")
        fresh_examples(folder, ["proposal_en.doc"])
        path = os.path.join(folder, "proposal_en.doc")
        newer = example("proposal_en.doc") + b"\0"
        proc = subprocess.Popen([CHECK, "--json", "--server", self.url, "proposal_en.doc"], cwd=folder,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        # The client has read it by the time the service's office works on it.
        busy = wait_until(lambda: self.server.metric("prodex_offices_busy") > 0, 60)
        self.assertTrue(busy, "the service never took the file")
        with open(path, "r+b") as f:
            f.seek(0, 2)
            f.write(b"\0")
        out, err = proc.communicate(timeout=300)
        got = json.loads(out.decode().splitlines()[0])
        with open(path, "rb") as f:
            self.assertEqual(f.read(), newer)
        self.assertEqual(got["mark"], "not saved")
        self.assertIn("changed", got["mark_error"])
        self.assertEqual(proc.returncode, 3, err)

    def test_failures_are_the_files_with_the_services_reason(self):
        folder = os.path.join(self.work, "failures")
        fresh_examples(folder, ["proposal_en.doc"])
        token_file = os.path.join(folder, "token")
        with open(token_file, "w") as f:
            f.write("a-token-of-the-tests-0123456789\n")
        guarded = Server("--offices", "1", "--token-file", token_file)
        try:
            url = f"http://127.0.0.1:{guarded.port}"
            status, out, err = run_check(["--server", url, "proposal_en.doc"], folder)
            self.assertEqual(status, 2)
            self.assertEqual(out, "")
            self.assertIn("proposal_en.doc: the service answered 401: a valid access token is needed", err)
            status, out, err = run_check(["--server", url, "--token-file", token_file, "--json", "--no-mark",
                                          "proposal_en.doc"], folder)
            self.assertEqual(status, 0, err)
            self.assertEqual(json.loads(out.splitlines()[0])["verdict"], "ready")
        finally:
            self.assertTrue(guarded.stop())
        # Nobody listens there any more.
        status, _, err = run_check(["--server", url, "proposal_en.doc"], folder)
        self.assertEqual(status, 2)
        self.assertIn("proposal_en.doc: the service at " + url + " could not be reached", err)

    def test_a_busy_service_is_waited_for(self):
        busy = Server("--offices", "1", "--queue", "0")
        try:
            folder = os.path.join(self.work, "busy")
            names = ["proposal_en_errors.doc", "proposal_ru_errors.doc", "proposal_en.doc"]
            fresh_examples(folder, names)
            status, out, err = run_check(["--json", "--no-mark", "-j", "3", "--server",
                                          f"http://127.0.0.1:{busy.port}"] + names, folder)
            self.assertEqual(status, 1, err)
            verdicts = [json.loads(line)["verdict"] for line in out.splitlines()[:3]]
            self.assertEqual(verdicts, ["errors", "errors", "ready"])
            self.assertTrue(any(line.get("status") == 503 for line in log_lines(busy)), "nothing was refused")
        finally:
            self.assertTrue(busy.stop())


@unittest.skipUnless(SERVER and CHECK, "PRODEX_SERVER_PROGRAM or PRODEX_CHECK not set (run through ctest)")
class OpenApi(unittest.TestCase):
    """Every answer the service gives to a set of requests over its routes is
    one docs/openapi.yaml declares: the status for the route and method, and
    the content type for the status."""

    def test_answers_are_declared(self):
        import yaml
        with open(os.path.join(os.path.dirname(EXAMPLES), "docs", "openapi.yaml")) as f:
            doc = yaml.safe_load(f)
        responses = doc["components"]["responses"]

        def declared(path, method, status):
            op = doc["paths"][path][method.lower()]
            r = op["responses"].get(str(status))
            self.assertIsNotNone(r, f"{method} {path} {status} is not declared")
            if "$ref" in r:
                r = responses[r["$ref"].split("/")[-1]]
            return set(r.get("content", {}))

        folder = tempfile.mkdtemp(prefix="prodex-fleet-openapi-")
        token_file = os.path.join(folder, "token")
        with open(token_file, "w") as f:
            f.write("a-token-of-the-tests-0123456789\n")
        data = example("proposal_en.doc")
        auth = {"Authorization": "Bearer a-token-of-the-tests-0123456789"}
        rtf = b"{\\rtf1\\ansi hello}"
        page, page_head = multipart({"token": "a-token-of-the-tests-0123456789"}, "p.doc", data)
        no_token, no_token_head = multipart({}, "p.doc", data)
        cases = [
            ("POST", "/v1/validate", "/v1/validate?mark=1", data, auth),
            ("POST", "/v1/validate", "/v1/validate?mark=1", data, dict(auth, Accept="multipart/mixed")),
            ("POST", "/v1/validate", "/v1/validate", data, {}),
            ("POST", "/v1/validate", "/v1/validate?lang=xx", data, auth),
            ("POST", "/v1/validate", "/v1/validate", b"plain text, not a document", auth),
            ("POST", "/v1/validate", "/v1/validate", rtf, auth),
            ("POST", "/v1/validate", "/v1/validate", b"x" * 2048, dict(auth, **{"Content-Type": "x"})),
            ("GET", "/healthz", "/healthz", None, {}),
            ("GET", "/readyz", "/readyz", None, {}),
            ("GET", "/metrics", "/metrics", None, auth),
            ("GET", "/metrics", "/metrics", None, {}),
            ("GET", "/", "/", None, {}),
            ("POST", "/", "/", page, page_head),
            ("POST", "/", "/", no_token, no_token_head),
            ("GET", "/v1/results/{id}/copy", "/v1/results/" + "0" * 32 + "/copy", None, auth),
            ("GET", "/v1/results/{id}/copy", "/v1/results/" + "0" * 32 + "/copy", None, {}),
        ]
        server = Server("--offices", "1", "--token-file", token_file, "--max-upload", "1KB")
        big = Server("--offices", "1", "--token-file", token_file)
        try:
            seen = []
            for method, route, path, body, headers in cases:
                # The small server refuses the one announced too large; the big one takes the rest.
                target = server if headers.get("Content-Type") == "x" or body is None or len(body) <= 1024 else big
                status, head, answer = target.request(method, path, body, headers)
                seen.append((method, route, status, head.get("Content-Type", "").split(";")[0]))
                if route == "/v1/validate" and status == 200 and "Accept" not in headers:
                    got = json.loads(answer)
                    for url, kind in ((got["copy_url"], "copy"), (got["marked_url"], "marked")):
                        status, head, _ = target.request("GET", url, headers=auth)
                        seen.append(("GET", "/v1/results/{id}/" + kind, status, head["Content-Type"]))
            statuses = {(m, r, s) for m, r, s, _ in seen}
            for want in (("POST", "/v1/validate", 413), ("POST", "/v1/validate", 401), ("POST", "/", 401),
                         ("GET", "/v1/results/{id}/marked", 200)):
                self.assertIn(want, statuses)
            for method, route, status, content_type in seen:
                with self.subTest(method=method, route=route, status=status):
                    types = declared(route, method, status)
                    if types or content_type:
                        self.assertIn(content_type, types)
        finally:
            self.assertTrue(server.stop())
            self.assertTrue(big.stop())
            shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    unittest.main()
