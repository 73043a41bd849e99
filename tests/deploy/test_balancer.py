"""HAProxy with docs/deploy/haproxy.cfg in front of two prodex-server
replicas, all started here on 127.0.0.1 with ports free at the time, all
stopped at the end. Every answer through the balancer is compared with
prodex-check --json on the same file; one replica is killed with SIGKILL under
load, then the other is stopped with SIGTERM while it holds requests.

Environment: PRODEX_SERVER_PROGRAM, PRODEX_CHECK, HAPROXY, PRODEX_HAPROXY_CONFIG
(default docs/deploy/haproxy.cfg)."""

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

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SERVER = os.environ.get("PRODEX_SERVER_PROGRAM")
CHECK = os.environ.get("PRODEX_CHECK")
HAPROXY = os.environ.get("HAPROXY")
CONFIG = os.environ.get("PRODEX_HAPROXY_CONFIG") or os.path.join(ROOT, "docs", "deploy", "haproxy.cfg")
EXAMPLES = os.path.join(ROOT, "examples")
# inter x fall of the configuration is 2 s: the drain outlasts it.
DRAIN = 3
# Requests sent straight to the replica that is stopped: more than its one
# office serves within the drain, even on an idle machine.
DIRECT = 60
CASES = [("proposal_en.doc", "en"), ("proposal_en_errors.doc", "en"), ("proposal_ru.doc", "ru"),
         ("proposal_ru_errors.doc", "ru")]


def example(name):
    with open(os.path.join(EXAMPLES, name), "rb") as f:
        return f.read()


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def request(port, method, path, body=None, timeout=120):
    c = http.client.HTTPConnection("127.0.0.1", port, timeout=timeout)
    try:
        c.request(method, path, body=body)
        r = c.getresponse()
        return r.status, r.read()
    finally:
        c.close()


def status_of(port, path):
    try:
        return request(port, "GET", path, timeout=5)[0]
    except OSError:
        return None


def wait_until(predicate, seconds, step=0.1):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if predicate():
            return True
        time.sleep(step)
    return predicate()


def check_json(name, lang):
    """prodex-check --json --no-mark's object for an example, run on a copy."""
    work = tempfile.mkdtemp(prefix="prodex-balancer-check-")
    try:
        shutil.copyfile(os.path.join(EXAMPLES, name), os.path.join(work, name))
        run = subprocess.run([CHECK, "--json", "--no-mark", "--lang", lang, name], cwd=work, capture_output=True,
                             timeout=300)
        return json.loads(run.stdout.decode().splitlines()[0])
    finally:
        shutil.rmtree(work, ignore_errors=True)


def comparable(obj):
    """The answer without what must differ: the copy is named by the client's
    file name on the service, by the path written beside it locally."""
    obj = dict(obj)
    obj["copy"] = os.path.basename(obj["copy"])
    return obj


class Replica:
    def __init__(self, port=0):
        self.log = tempfile.TemporaryFile()
        self.proc = subprocess.Popen([SERVER, "--listen", f"127.0.0.1:{port}", "--offices", "1", "--queue", "64",
                                      # behind a balancer every connection comes from one address
                                      "--max-connections-per-client", "256",
                                      "--keep-copies", "60s", "--drain", f"{DRAIN}s"],
                                     stdout=subprocess.DEVNULL, stderr=self.log)
        self.port = self.folder = None
        try:
            if not wait_until(self._listening, 30):
                raise RuntimeError("prodex-server did not start: " + self.text())
            if not wait_until(lambda: status_of(self.port, "/readyz") == 200, 120, 0.2):
                raise RuntimeError("the replica's office did not start: " + self.text())
        except BaseException:
            self.end()
            raise

    def text(self):
        self.log.seek(0)
        return self.log.read().decode(errors="replace")

    def _listening(self):
        m = re.search(r"private folder (\S+)", self.text())
        if m:
            self.folder = m.group(1)
        m = re.search(r"listening on http://127\.0\.0\.1:(\d+)/", self.text())
        if m:
            self.port = int(m.group(1))
        if self.proc.poll() is not None:
            raise RuntimeError("prodex-server ended at start: " + self.text())
        return self.port is not None

    def metric(self, name):
        try:
            text = request(self.port, "GET", "/metrics", timeout=5)[1].decode()
        except OSError:
            return 0
        m = re.search(r"^" + name + r" (\S+)$", text, re.M)
        return float(m.group(1)) if m else 0

    def busy(self):
        return self.metric("prodex_offices_busy")

    def end(self):
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.wait()
        if not self.log.closed:
            self.log.close()
        # A killed replica leaves its private folder behind.
        if self.folder and os.path.basename(self.folder).startswith("prodex-server-"):
            shutil.rmtree(self.folder, ignore_errors=True)


class Balancer:
    def __init__(self, replicas):
        self.port = free_port()
        env = dict(os.environ, PRODEX_FRONT=f"127.0.0.1:{self.port}",
                   PRODEX_REPLICA_1=f"127.0.0.1:{replicas[0].port}", PRODEX_REPLICA_2=f"127.0.0.1:{replicas[1].port}")
        self.log = tempfile.TemporaryFile()
        # -db: in the foreground, its log on standard error.
        self.proc = subprocess.Popen([HAPROXY, "-db", "-f", CONFIG], env=env, stdout=self.log, stderr=self.log)
        if not wait_until(lambda: status_of(self.port, "/readyz") == 200, 20):
            text = self.text()
            self.end()
            raise RuntimeError("HAProxy did not answer: " + text)

    def text(self):
        self.log.seek(0)
        return self.log.read().decode(errors="replace")

    def retried(self):
        """How many requests of the log were sent again (httplog's retries
        field, after the 5 connection counts)."""
        return sum(1 for m in re.finditer(r" \d+/\d+/\d+/\d+/\+?(\d+) \d+/\d+ ", self.text()) if int(m.group(1)) > 0)

    def end(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
        self.proc.wait()
        if not self.log.closed:
            self.log.close()


class Load:
    """count validations through port by `clients` threads, each answer kept
    with its file."""

    def __init__(self, port, count, clients):
        self.results = []
        self.finished = []  # time.monotonic() of each answer
        self.done = threading.Semaphore(0)
        self._next = 0
        self._lock = threading.Lock()
        self._threads = [threading.Thread(target=self._client, args=(port, count), daemon=True) for _ in range(clients)]
        for t in self._threads:
            t.start()

    def _client(self, port, count):
        while True:
            with self._lock:
                k = self._next
                if k >= count:
                    return
                self._next += 1
            name, lang = CASES[k % len(CASES)]
            try:
                status, body = request(port, "POST", f"/v1/validate?lang={lang}&filename={name}", example(name), 300)
            except OSError as e:
                status, body = None, repr(e).encode()
            try:
                outcome = (status, json.loads(body))
            except ValueError:
                outcome = (status, body[:200])
            with self._lock:
                self.results.append((name, lang) + outcome)
                self.finished.append(time.monotonic())
            self.done.release()

    def wait_for(self, n, seconds):
        deadline = time.monotonic() + seconds
        for _ in range(n):
            if not self.done.acquire(timeout=max(0.0, deadline - time.monotonic())):
                return False
        return True

    def join(self, seconds):
        deadline = time.monotonic() + seconds
        for t in self._threads:
            t.join(timeout=max(0.0, deadline - time.monotonic()))
        return not any(t.is_alive() for t in self._threads)


@unittest.skipUnless(SERVER and CHECK and HAPROXY, "PRODEX_SERVER_PROGRAM, PRODEX_CHECK or HAPROXY not set (run through ctest)")
class Balancer2Replicas(unittest.TestCase):
    def setUp(self):
        self.expected = {(name, lang): comparable(check_json(name, lang)) for name, lang in CASES}
        self.replicas = []
        self.addCleanup(self._end_all)
        for _ in range(2):
            self.replicas.append(Replica())
        self.balancer = Balancer(self.replicas)

    def _end_all(self):
        for r in self.replicas:
            r.end()
        if getattr(self, "balancer", None):
            # What the health check saw, for the record and for a failure.
            print("\n".join(line for line in self.balancer.text().splitlines() if re.search(r" is (UP|DOWN)", line)))
            self.balancer.end()

    def assertAnswersEqualTheCheck(self, results):
        for name, lang, status, answer in results:
            self.assertEqual(status, 200, (name, answer))
            self.assertEqual(comparable(answer["file"]), self.expected[(name, lang)], name)

    def test_the_fleet(self):
        front = self.balancer.port
        report = []

        # Each example through the balancer, as prodex-check --json sees it.
        load = Load(front, len(CASES) * 2, 2)
        self.assertTrue(load.join(300))
        self.assertAnswersEqualTheCheck(load.results)
        report.append(f"equal answers: {len(load.results)} of {len(CASES) * 2}")

        # SIGKILL under load: the balancer's retry and health check take over.
        killed = self.replicas[0]
        load = Load(front, 24, 4)
        self.assertTrue(load.wait_for(4, 300), load.results)
        self.assertTrue(wait_until(lambda: killed.busy() >= 1, 60, 0.05), "the replica took no request")
        killed.proc.send_signal(signal.SIGKILL)
        killed.proc.wait()
        self.assertTrue(load.join(400), "the load did not end")
        failures = [r for r in load.results if r[2] != 200]
        report.append(f"SIGKILL mid-load: {len(load.results)} requests, {len(failures)} failed, "
                      f"{self.balancer.retried()} sent again by the balancer")
        self.assertEqual(failures, [])
        self.assertAnswersEqualTheCheck(load.results)
        self.assertTrue(wait_until(lambda: re.search(r"replica1 is DOWN", self.balancer.text()), 10),
                        "the health check did not see it die")

        # The killed replica comes back on its port; the balancer's health
        # check (rise 2 x inter 1 s) takes it in again.
        port = killed.port
        killed.end()
        self.replicas[0] = Replica(port)
        time.sleep(3)

        # SIGTERM: the replica says it is leaving at once, serves what it holds
        # and ends by itself; the balancer's clients see no failure.
        stopped = self.replicas[1]
        # More than its one office gets through in the drain: some are still
        # in flight when it stops listening.
        direct = Load(stopped.port, DIRECT, DIRECT)
        self.assertTrue(wait_until(lambda: stopped.metric("prodex_queue_length") >= DIRECT - 8, 60, 0.05),
                        "the requests did not reach the replica")
        load = Load(front, 12, 2)
        self.assertTrue(load.wait_for(1, 300))
        stopped.proc.send_signal(signal.SIGTERM)
        signalled = time.monotonic()
        self.assertTrue(wait_until(lambda: status_of(stopped.port, "/readyz") == 503, 1, 0.02),
                        "/readyz did not turn 503 at once")
        turned = time.monotonic() - signalled
        try:
            code = stopped.proc.wait(timeout=DRAIN + 120)
        except subprocess.TimeoutExpired:
            self.fail("the stopped replica did not end")
        ended = time.monotonic() - signalled
        self.assertEqual(code, 0, stopped.text())
        self.assertTrue(direct.join(300))
        self.assertTrue(load.join(400))
        self.assertEqual(len(direct.results), DIRECT)
        self.assertAnswersEqualTheCheck(direct.results)
        late = sum(1 for t in direct.finished if t > signalled + DRAIN)
        self.assertGreater(late, 0, "every request ended within the drain: none was in flight when it stopped")
        self.assertAnswersEqualTheCheck(load.results)
        self.assertIn("prodex-server: stopped", stopped.text())
        # The health check took the replica out by its 503, before it stopped
        # listening.
        self.assertTrue(re.search(r"replica2 is DOWN, reason: Layer7 wrong status, code: 503", self.balancer.text()),
                        "the health check did not take the stopping replica out by its 503")
        report.append(f"SIGTERM: /readyz 503 after {turned:.2f} s, ended after {ended:.1f} s (drain {DRAIN} s); "
                      f"{len(direct.results)} requests sent to it directly finished, {late} of them "
                      f"after it stopped listening; "
                      f"{len(load.results)} requests through the balancer, "
                      f"{sum(1 for r in load.results if r[2] != 200)} failed")
        print("\n" + "\n".join(report))


if __name__ == "__main__":
    unittest.main()
