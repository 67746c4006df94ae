#!/usr/bin/env python3
"""State reads while customers are saved: starts the program headless on a temporary folder with
10,000 saved customers, lets two clients save customers one after another, and times
GET /api/state meanwhile (and alone, before). A customer save must hold up no other route, so
the two sets of state times should match.

    bench/load/customer_saves.py PROGRAM [customers] [state reads]   (default 10000, 200)
"""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request


def timed_get(base, path):
    start = time.monotonic()
    with urllib.request.urlopen(base + path, timeout=60) as answer:
        answer.read()
    return (time.monotonic() - start) * 1000


def save_customers(base, stop, count):
    while not stop.is_set():
        body = json.dumps({"name": f"Bench client {count[0]}", "phone": "0712000000"}).encode()
        request = urllib.request.Request(base + "/api/tavora/customers", data=body,
                                         headers={"Content-Type": "application/json"})
        with urllib.request.urlopen(request, timeout=60) as answer:
            answer.read()
        count[0] += 1


def percentiles(times):
    times = sorted(times)
    return times[len(times) // 2], times[min(len(times) - 1, int(len(times) * 0.99))]


def main():
    program = os.path.abspath(sys.argv[1])
    customers = int(sys.argv[2]) if len(sys.argv) > 2 else 10000
    reads = int(sys.argv[3]) if len(sys.argv) > 3 else 200
    folder = tempfile.mkdtemp(prefix="tavora-customers-") + "/"
    os.makedirs(folder + "data")
    with open(folder + "data/tavora_customers.json", "w") as store:
        json.dump([{"id": f"CUST-{i:06d}", "name": f"Client {i}", "phone": f"07{i:08d}",
                    "email": "", "kraPin": "", "address": "", "nfcTag": "", "notes": "",
                    "updatedAt": "2026-12-01 10:00:00"} for i in range(customers)], store)
    env = dict(os.environ, TAVORA_APP_DIR=folder)
    process = subprocess.Popen([program, "--headless"], env=env, stdout=subprocess.PIPE,
                               stderr=subprocess.STDOUT, text=True)
    try:
        base = None
        for line in process.stdout:
            found = re.search(r"http://127\.0\.0\.1:\d+", line)
            if found:
                base = found.group(0)
                break
        threading.Thread(target=process.stdout.read, daemon=True).start()
        alone = [timed_get(base, "/api/state") for _ in range(reads)]
        stop, saved = threading.Event(), [0]
        savers = [threading.Thread(target=save_customers, args=(base, stop, saved))
                  for _ in range(2)]
        for saver in savers:
            saver.start()
        time.sleep(0.5)
        during = [timed_get(base, "/api/state") for _ in range(reads)]
        stop.set()
        for saver in savers:
            saver.join()
        list_ms = timed_get(base, "/api/tavora/customers")
        print(f"{customers} customers: state alone p50 {percentiles(alone)[0]:.1f} ms, "
              f"p99 {percentiles(alone)[1]:.1f} ms; while two clients saved "
              f"({saved[0]} saves) p50 {percentiles(during)[0]:.1f} ms, "
              f"p99 {percentiles(during)[1]:.1f} ms; the list {list_ms:.0f} ms")
    finally:
        process.terminate()
        process.wait()
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
