"""The time /healthz takes under slow and idle clients, for each server given,
one after the other in one run: each started on 127.0.0.1 with one office,
30 clients sending a header byte a second and 200 idle ones opened, then
/healthz asked three times. Bounded: at most 60 s a request, 70 s a crowd.

    python3 tests/server/health_under_load.py ANCHOR_SERVER NEW_SERVER
"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from test_server import Crowd, Server, health_seconds  # noqa: E402


def measure(binary):
    import test_server
    test_server.SERVER = binary
    server = Server("--offices", "1")
    try:
        quiet = health_seconds(server.port, 10)
        crowd = Crowd(server.port, slow=30, idle=200, seconds=70)
        try:
            time.sleep(1)
            times = [health_seconds(server.port, 60) for _ in range(3)]
        finally:
            crowd.stop()
        return quiet, times
    finally:
        server.stop()


def shown(t):
    return "no answer in 60 s" if t is None else f"{t:.3f} s"


if __name__ == "__main__":
    for binary in sys.argv[1:]:
        quiet, times = measure(binary)
        print(f"{binary}: alone {shown(quiet)}; under 30 slow + 200 idle: " + ", ".join(shown(t) for t in times))
