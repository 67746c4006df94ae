#!/usr/bin/env python3
"""A burst of connections at once against a running program: every connection is opened
together, each sends one GET and reads its answer. Prints how many were answered 200, how many
503 (busy), how many got no answer, and the p50/p99 time from the start of the burst to each
answer.

    bench/load/burst.py URL [connections] [path]    (default 2000, /api/state)
"""
import asyncio
import resource
import sys
import time
from urllib.parse import urlparse


async def one(host, port, path, started, timeout):
    try:
        reader, writer = await asyncio.wait_for(asyncio.open_connection(host, port), timeout)
        writer.write(f"GET {path} HTTP/1.1\r\nHost: {host}\r\nConnection: close\r\n\r\n".encode())
        await writer.drain()
        head = await asyncio.wait_for(reader.readline(), timeout)
        await asyncio.wait_for(reader.read(), timeout)
        writer.close()
        status = int(head.split()[1]) if head else 0
    except (OSError, asyncio.TimeoutError, ValueError, IndexError):
        status = 0
    return status, time.monotonic() - started


async def burst(url, count, path, timeout=60):
    target = urlparse(url)
    started = time.monotonic()
    return await asyncio.gather(*(one(target.hostname, target.port, path, started, timeout)
                                  for _ in range(count)))


def main():
    url = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 2000
    path = sys.argv[3] if len(sys.argv) > 3 else "/api/state"
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (max(soft, min(hard, count + 256)), hard))
    results = asyncio.run(burst(url, count, path))
    by_status = {}
    for status, _ in results:
        by_status[status] = by_status.get(status, 0) + 1
    times = sorted(t for status, t in results if status)
    pick = lambda q: times[min(len(times) - 1, int(q * len(times)))] if times else float("nan")
    answered = ", ".join(f"{n} x {s or 'no answer'}" for s, n in sorted(by_status.items()))
    print(f"burst of {count} connections to {path}: {answered}; "
          f"p50 {pick(0.5) * 1000:.0f} ms, p99 {pick(0.99) * 1000:.0f} ms")


if __name__ == "__main__":
    main()
