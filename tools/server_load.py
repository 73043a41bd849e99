#!/usr/bin/python3
"""Measures a running prodex-server under load; not a test. Traffic goes to
127.0.0.1 only, in bounded counts.

    tools/server_load.py [--bin build/bin] [--requests 1000] [--batch 60]

Prints, for the shipped example proposals:
  - throughput of one service with 2 offices against two services with one
    office each, fed the halves of the same batch at the same time (goal: at
    least 0.95);
  - latency percentiles (p50/p95/p99) under 8 concurrent clients;
  - the offices' resident memory after a warm-up and after --requests more
    requests (goal: under 10 % growth).
"""

import argparse
import concurrent.futures
import http.client
import os
import re
import signal
import statistics
import subprocess
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
EXAMPLES = [os.path.join(ROOT, "examples", n) for n in ("proposal_en.doc", "proposal_en_errors.doc",
                                                         "proposal_ru.doc", "proposal_ru_errors.doc")]


class Server:
    def __init__(self, binary, offices):
        self.log = tempfile.TemporaryFile()
        self.proc = subprocess.Popen([binary, "--listen", "127.0.0.1:0", "--offices", str(offices), "--queue", "64",
                                      "--keep-copies", "5s"], stdout=subprocess.DEVNULL, stderr=self.log)
        self.port = None
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline and self.port is None:
            time.sleep(0.1)
            self.log.seek(0)
            m = re.search(r"listening on http://127\.0\.0\.1:(\d+)/", self.log.read().decode())
            if m:
                self.port = int(m.group(1))
        if self.port is None:
            raise RuntimeError("prodex-server did not start")
        while self.get("/readyz") != 200 and time.monotonic() < deadline + 120:
            time.sleep(0.2)

    def get(self, path):
        c = http.client.HTTPConnection("127.0.0.1", self.port, timeout=60)
        try:
            c.request("GET", path)
            r = c.getresponse()
            r.read()
            return r.status
        finally:
            c.close()

    def validate(self, data):
        c = http.client.HTTPConnection("127.0.0.1", self.port, timeout=300)
        try:
            started = time.monotonic()
            c.request("POST", "/v1/validate?filename=p.doc", body=data)
            r = c.getresponse()
            r.read()
            return r.status, time.monotonic() - started
        finally:
            c.close()

    def office_rss_kb(self):
        """Resident memory of the server's descendants (its offices), in KB."""
        parents = {}
        for p in os.listdir("/proc"):
            if p.isdigit():
                try:
                    with open(f"/proc/{p}/stat") as f:
                        parents[int(p)] = int(f.read().rsplit(")", 1)[1].split()[1])
                except (OSError, IndexError):
                    pass
        found, todo = [], [self.proc.pid]
        while todo:
            q = todo.pop()
            kids = [k for k, v in parents.items() if v == q]
            found += kids
            todo += kids
        total = 0
        for pid in found:
            try:
                with open(f"/proc/{pid}/status") as f:
                    m = re.search(r"^VmRSS:\s+(\d+)", f.read(), re.M)
                    total += int(m.group(1)) if m else 0
            except OSError:
                pass
        return total

    def stop(self):
        self.proc.send_signal(signal.SIGTERM)
        try:
            self.proc.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.proc.kill()


def run(server, docs, clients):
    """Sends every document once with that many clients; (seconds, latencies, failures)."""
    started = time.monotonic()
    with concurrent.futures.ThreadPoolExecutor(clients) as pool:
        results = list(pool.map(server.validate, docs))
    return time.monotonic() - started, [t for _, t in results], sum(1 for s, _ in results if s != 200)


def percentile(values, p):
    values = sorted(values)
    return values[min(len(values) - 1, int(round(p / 100 * (len(values) - 1))))]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--bin", default=os.path.join(ROOT, "build", "bin"))
    parser.add_argument("--requests", type=int, default=1000)
    parser.add_argument("--batch", type=int, default=60)
    args = parser.parse_args()
    binary = os.path.join(args.bin, "prodex-server")
    blobs = [open(p, "rb").read() for p in EXAMPLES]
    batch = [blobs[i % len(blobs)] for i in range(args.batch)]

    # Two offices in one service against two services of one office, fed
    # the halves of the same batch at once.
    two = Server(binary, 2)
    a, b = Server(binary, 1), Server(binary, 1)
    try:
        for s in (two, a, b):
            run(s, blobs, 2)  # warm-up
        t_two, _, f_two = run(two, batch, 4)
        started = time.monotonic()
        with concurrent.futures.ThreadPoolExecutor(2) as pool:
            halves = list(pool.map(lambda x: run(*x), [(a, batch[0::2], 2), (b, batch[1::2], 2)]))
        t_pair = time.monotonic() - started
        print(f"throughput, {len(batch)} requests: one service of 2 offices {len(batch) / t_two:.2f}/s, "
              f"two services of 1 office {len(batch) / t_pair:.2f}/s, ratio {t_pair / t_two:.2f} (goal >= 0.95); "
              f"failures {f_two + sum(h[2] for h in halves)}")
    finally:
        for s in (two, a, b):
            s.stop()

    server = Server(binary, 2)
    try:
        run(server, blobs * 5, 2)
        _, latencies, failed = run(server, batch, 8)
        print(f"latency, 8 clients, {len(batch)} requests: p50 {1000 * percentile(latencies, 50):.0f} ms, "
              f"p95 {1000 * percentile(latencies, 95):.0f} ms, p99 {1000 * percentile(latencies, 99):.0f} ms, "
              f"mean {1000 * statistics.mean(latencies):.0f} ms; failures {failed}")
        before = server.office_rss_kb()
        docs = [blobs[i % len(blobs)] for i in range(args.requests)]
        _, _, failed = run(server, docs, 4)
        after = server.office_rss_kb()
        print(f"memory of the offices: {before / 1024:.0f} MB after warm-up, {after / 1024:.0f} MB after "
              f"{args.requests} more requests ({100 * (after - before) / max(before, 1):+.1f} %); failures {failed}")
    finally:
        server.stop()


if __name__ == "__main__":
    main()
