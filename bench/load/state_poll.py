#!/usr/bin/env python3
"""Polls of the state snapshot on a shop with years of history: seeds a shop (by default 200,000
sales with the full catalogue) with the seeding program, starts the program headless on it and
measures, over one kept-alive connection, a full snapshot as it went out before gzip (no
Accept-Encoding), a full snapshot gzip-coded (as a browser asks for it) and an unchanged poll
(If-None-Match with the snapshot's tag, answered 304), each kind in turns with the others:

- the time from sending the request to the last byte of the answer (median), next to the floor
  of the connection itself (an unknown API path, answered 404 without any work);
- the program's processor time per request (user + system, from /proc, over batches);
- the bytes each answer puts on the wire (status line, headers and body).

Goals: an unchanged poll costs at most 1/20 of a full snapshot's time, and a full snapshot's
bytes are at most 1/5 of the uncompressed answer's.

    bench/load/state_poll.py PROGRAM SEEDER [sales] [rounds]   (default 200000, 60)

SEEDER is the shop_seed program of the benchmarks (build-rel/bench/shop_seed).
"""
import http.client
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import zlib


def start(program, folder):
    env = dict(os.environ, TAVORA_APP_DIR=folder)
    process = subprocess.Popen([program, "--headless"], env=env, stdout=subprocess.PIPE,
                               stderr=subprocess.STDOUT, text=True)
    for line in process.stdout:
        found = re.search(r"http://127\.0\.0\.1:(\d+)", line)
        if found:
            threading.Thread(target=process.stdout.read, daemon=True).start()
            return process, int(found.group(1))
    raise RuntimeError("the program did not report its address")


def fetch(connection, headers, path="/api/state"):
    """One GET: (status, bytes on the wire, body, tag, milliseconds)."""
    began = time.perf_counter()
    connection.request("GET", path, headers=headers)
    answer = connection.getresponse()
    body = answer.read()
    elapsed = (time.perf_counter() - began) * 1000
    head = f"HTTP/1.1 {answer.status} {answer.reason}\r\n{answer.msg}"
    return answer.status, len(head) + 2 + len(body), body, answer.getheader("ETag"), elapsed


def cpu_seconds(pid):
    """User + system time of the process so far (all its threads, ended ones included)."""
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def main():
    program, seeder = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    sales = int(sys.argv[3]) if len(sys.argv) > 3 else 200000
    rounds = int(sys.argv[4]) if len(sys.argv) > 4 else 60
    folder = tempfile.mkdtemp(prefix="tavora-state-poll-") + "/"
    process = None
    try:
        subprocess.run([seeder, folder, str(sales)], check=True)
        process, port = start(program, folder)
        connection = http.client.HTTPConnection("127.0.0.1", port, timeout=60)
        plain = {"Accept-Encoding": "identity"}
        gzip = {"Accept-Encoding": "gzip, deflate, br"}
        _, _, identity_body, tag, _ = fetch(connection, plain)
        kinds = {"full": (plain, 200), "gzip": (gzip, 200),
                 "unchanged": (dict(gzip, **{"If-None-Match": tag}), 304)}

        def one(name):
            headers, expected = kinds[name]
            status, wire, body, _, ms = fetch(connection, headers)
            if status != expected:
                raise RuntimeError(f"{name}: HTTP {status}, expected {expected}")
            if name == "gzip" and zlib.decompress(body, 16 + zlib.MAX_WBITS) != identity_body:
                raise RuntimeError("the gzip-coded snapshot differs from the plain one")
            return wire, ms

        times = {name: [] for name in kinds}
        floor, sizes = [], {}
        for _ in range(rounds):
            for name in kinds:
                sizes[name], ms = one(name)
                times[name].append(ms)
            floor.append(fetch(connection, {}, "/api/no-such-route")[4])
        # Processor time: batches in turns, each long enough for the clock ticks /proc counts in.
        batch = {"full": 20, "gzip": 20, "unchanged": 500}
        cpu = {name: 0.0 for name in kinds}
        for _ in range(max(1, rounds // 12)):
            for name in kinds:
                before = cpu_seconds(process.pid)
                for _ in range(batch[name]):
                    one(name)
                cpu[name] += (cpu_seconds(process.pid) - before) * 1000
        cpu = {name: cpu[name] / (batch[name] * max(1, rounds // 12)) for name in kinds}
        wall = {name: statistics.median(times[name]) for name in kinds}
        print(f"{sales} sales, {rounds} rounds in turns over one kept-alive connection")
        print(f"{'':30}{'wall (median)':>15}{'program CPU':>14}{'bytes on the wire':>20}")
        for name, label in (("full", "full snapshot, uncompressed"), ("gzip", "full snapshot, gzip"),
                            ("unchanged", "unchanged poll (304)")):
            print(f"{label:30}{wall[name]:12.3f} ms{cpu[name]:11.3f} ms{sizes[name]:20d}")
        print(f"{'floor (404, no work)':30}{statistics.median(floor):12.3f} ms")
        for name in ("full", "gzip"):
            print(f"unchanged / full ({name}): wall {wall['unchanged'] / wall[name]:.4f}, "
                  f"CPU {cpu['unchanged'] / cpu[name]:.4f}   goal <= 0.05")
        print(f"gzip bytes / uncompressed bytes: {sizes['gzip'] / sizes['full']:.4f}   goal <= 0.2")
    finally:
        if process:
            process.terminate()
            process.wait(timeout=30)
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
