#!/usr/bin/env python3
"""Crash safety of checkouts: clients post sales while the real program is killed and restarted.

Four clients post sales of one stocked product (cash, and M-Pesa with codes of their own) and keep
every acknowledged receipt. The program runs headless on a temporary application folder and is
killed with SIGKILL at a random moment of every round, then started again on the same folder.
After each kill the database file is checked directly:

  - PRAGMA integrity_check answers "ok";
  - every acknowledged receipt is in the sales table exactly once, for the client that posted it;
  - the product's stock plus its sold quantity equals the starting stock, and the sold quantity
    equals the quantity on the sales rows.

Every answer other than 200 is counted by status and text; a sale refused with 400 fails the run,
since no sale posted here is invalid (the stock never runs out and every M-Pesa code is new).
With --retry-unanswered a client posts a sale that got no answer again until one comes, as a
till would; an M-Pesa sale that was recorded just before the kill is then refused as a duplicate
code naming its receipt, which is the right answer and is reported but does not fail the run.

Then, with --backup-rounds, the program is killed in the middle of backups and restores (a
padding file in the data folder makes each take long enough to be cut): after each kill the
temporary files left behind are measured, the program is started again, and it must have removed
every one of them while the shop's backups stay; the database must still pass integrity_check
and keep its stock sums.

Short form (scripts/test.sh):  scripts/crash_safety.py --rounds 4 --backup-rounds 4
Long form (by hand):           scripts/crash_safety.py --rounds 60 --min-wait 1 --max-wait 6 \
                                 --backup-rounds 20
"""

import argparse
import collections
import json
import os
import random
import re
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time
import urllib.error
import urllib.request

STARTING_STOCK = 1_000_000
PRICE = 150


class Program:
    """The salon program on one application folder; start() can be called again after kill()."""

    def __init__(self, binary, app_folder):
        self.binary = binary
        self.app_folder = app_folder
        self.process = None
        self.base = None

    def start(self):
        env = dict(os.environ, TAVORA_APP_DIR=self.app_folder, ASAN_OPTIONS="detect_leaks=0")
        env.pop("TAVORA_HEADLESS", None)
        self.process = subprocess.Popen([self.binary, "--headless"], env=env,
                                        stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                        stderr=subprocess.STDOUT, text=True)
        deadline = time.time() + 60
        for line in self.process.stdout:
            found = re.search(r"http://127\.0\.0\.1:(\d+)/", line)
            if found:
                self.base = f"http://127.0.0.1:{found.group(1)}"
                # Keep draining the output so the program never blocks on a full pipe.
                threading.Thread(target=lambda out=self.process.stdout: out.read(),
                                 daemon=True).start()
                return self.base
            if time.time() > deadline:
                break
        raise RuntimeError("the program did not print its address")

    def kill(self):
        self.process.send_signal(signal.SIGKILL)
        self.process.wait()
        self.base = None


def post(base, path, body, timeout=30):
    """(status, parsed answer or raw text); status 0 when no answer came."""
    request = urllib.request.Request(base + path, data=json.dumps(body).encode(),
                                     headers={"Content-Type": "application/json"}, method="POST")
    try:
        with urllib.request.urlopen(request, timeout=timeout) as answer:
            return answer.status, json.loads(answer.read())
    except urllib.error.HTTPError as refused:
        text = refused.read().decode(errors="replace")
        try:
            return refused.code, json.loads(text)
        except ValueError:
            return refused.code, text
    except (OSError, ValueError) as failed:  # refused, reset, cut short: not acknowledged
        return 0, str(failed)


class Client(threading.Thread):
    """Posts sales until told to stop; keeps the receipts the server acknowledged."""

    def __init__(self, number, shared):
        super().__init__(daemon=True)
        self.number = number
        self.shared = shared
        self.acknowledged = []  # (receipt number, client name)
        self.posted = 0

    def run(self):
        sale = 0
        while not self.shared.stop.is_set():
            base = self.shared.base
            if base is None:
                time.sleep(0.05)
                continue
            sale += 1
            client_name = f"Crash client {self.number}-{sale}"
            body = {"clientName": client_name, "products": [{"productId": self.shared.product_id,
                                                             "qty": 1}]}
            if sale % 3 == 0:
                body.update(paymentMethod="M-Pesa", mpesaAmountKES=PRICE,
                            mpesaRef=f"Q{self.number}X{sale:07d}")
            status, answer = post(base, "/api/sale", body)
            self.posted += 1
            while status == 0 and self.shared.retry and not self.shared.stop.is_set():
                # As a till would: the same sale again until some answer comes.
                time.sleep(0.05)
                if self.shared.base is not None:
                    status, answer = post(self.shared.base, "/api/sale", body)
                    self.posted += 1
            if status == 200 and isinstance(answer, dict) and answer.get("ok"):
                self.acknowledged.append((answer["receiptNo"], client_name))
            elif status != 0:
                text = answer.get("error") if isinstance(answer, dict) else answer
                self.shared.note_refusal(status, text)


class Shared:
    def __init__(self, retry):
        self.retry = retry
        self.base = None
        self.product_id = 0
        self.stop = threading.Event()
        self.lock = threading.Lock()
        self.refusals = collections.Counter()

    def note_refusal(self, status, text):
        with self.lock:
            self.refusals[(status, str(text)[:300])] += 1


def check_database(path, clients):
    """The list of problems found in the database file (empty when it is sound)."""
    problems = []
    db = sqlite3.connect(path)
    try:
        integrity = db.execute("PRAGMA integrity_check").fetchall()
        if integrity != [("ok",)]:
            problems.append(f"integrity_check: {integrity}")
        rows = collections.Counter()
        names = {}
        for receipt, name in db.execute("SELECT receipt_no, client_name FROM sales"):
            rows[receipt] += 1
            names[receipt] = name
        for client in clients:
            for receipt, name in list(client.acknowledged):
                if rows[receipt] != 1 or names.get(receipt) != name:
                    problems.append(f"acknowledged receipt {receipt} ({name}) stored "
                                    f"{rows[receipt]} time(s) as {names.get(receipt)!r}")
        stock, sold = db.execute("SELECT stock_qty, sold_qty FROM products").fetchone()
        on_sales = db.execute("SELECT COALESCE(SUM(product_qty), 0) FROM sales").fetchone()[0]
        if abs(stock + sold - STARTING_STOCK) > 1e-6 or abs(sold - on_sales) > 1e-6:
            problems.append(f"stock {stock} + sold {sold} != {STARTING_STOCK} "
                            f"or sold != {on_sales} on the sales rows")
    finally:
        db.close()
    return problems


BACKUP_PASSWORD = "crash-pass-1"
TEMPORARY_NAME = re.compile(r".+\.tmp_\d+_\d+_\d+|.+\.tmp-\d+-\d+|"
                            r"(snap|restore|upload)_\d+_\d+_\d+\.sqlite3|tavora-shell\.tmp\.js")


def temporary_files(app_folder):
    """{path: size} of the program's temporary files in its data, backups and updates folders."""
    found = {}
    for folder in ("data", "backups", "updates"):
        where = os.path.join(app_folder, folder)
        for name in os.listdir(where) if os.path.isdir(where) else []:
            path = os.path.join(where, name)
            if TEMPORARY_NAME.fullmatch(name) and os.path.isfile(path):
                found[path] = os.path.getsize(path)
    return found


def saved_backups(app_folder):
    where = os.path.join(app_folder, "backups")
    return sorted(n for n in os.listdir(where) if n.endswith(".tvrbkp")) if os.path.isdir(where) else []


def backup_rounds(program, app_folder, database, rounds, rng):
    """Kills the program during backups and restores; the list of problems found."""
    problems = []
    # Large enough that a backup and a restore each take a noticeable time to cut into.
    with open(os.path.join(app_folder, "data", "crash_padding.json"), "w") as padding:
        json.dump({"padding": "".join(rng.choice("abcdef0123456789") for _ in range(1 << 20)) * 24},
                  padding)
    base = program.start()
    status, answer = post(base, "/api/tavora/backup/run-now", {"passphrase": BACKUP_PASSWORD}, 120)
    if status != 200:
        return [f"the first backup failed: {status} {answer}"]
    first_backup = answer.get("localPath")
    for round_number in range(1, rounds + 1):
        restoring = round_number % 2 == 0
        body = {"passphrase": BACKUP_PASSWORD}
        if restoring:
            body["filePath"] = first_backup
        path = "/api/tavora/backup/restore" if restoring else "/api/tavora/backup/run-now"
        worker = threading.Thread(target=post, args=(base, path, body, 120), daemon=True)
        kept = saved_backups(app_folder)
        worker.start()
        # A restore checks the whole container before it writes anything: cut it later.
        time.sleep(rng.uniform(0.3, 2.0) if restoring else rng.uniform(0.05, 0.6))
        program.kill()
        left = temporary_files(app_folder)
        base = program.start()
        after = temporary_files(app_folder)
        what = "restore" if restoring else "backup"
        print(f"backup round {round_number}: killed during a {what}, "
              f"{sum(left.values()) / 1e6:.1f} MB in {len(left)} temporary file(s) left, "
              f"{sum(after.values()) / 1e6:.1f} MB after the start", flush=True)
        if after:
            problems.append(f"backup round {round_number}: left after the start: {sorted(after)}")
        missing = set(kept) - set(saved_backups(app_folder))
        if missing:
            problems.append(f"backup round {round_number}: saved backups gone: {sorted(missing)}")
        problems += [f"backup round {round_number}: {p}" for p in check_database(database, [])]
        if problems:
            break
    program.kill()
    return problems


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--program", default=os.path.join(here, "..", "build-test", "dist",
                                                          "tavora-salon"))
    parser.add_argument("--rounds", type=int, default=4)
    parser.add_argument("--clients", type=int, default=4)
    parser.add_argument("--min-wait", type=float, default=0.5,
                        help="shortest time the program serves before a kill (seconds)")
    parser.add_argument("--max-wait", type=float, default=2.5)
    parser.add_argument("--seed", type=int, default=None)
    parser.add_argument("--retry-unanswered", action="store_true",
                        help="post a sale that got no answer again, as a till would")
    parser.add_argument("--backup-rounds", type=int, default=0,
                        help="kills during backups and restores, after the sale rounds")
    parser.add_argument("--keep", action="store_true", help="keep the application folder")
    options = parser.parse_args()
    seed = options.seed if options.seed is not None else random.randrange(1 << 30)
    rng = random.Random(seed)

    app_folder = tempfile.mkdtemp(prefix="tavora-crash-") + "/"
    database = os.path.join(app_folder, "data", "salon_spa.sqlite3")
    program = Program(os.path.abspath(options.program), app_folder)
    shared = Shared(options.retry_unanswered)
    clients = [Client(n + 1, shared) for n in range(options.clients)]
    failures = []
    try:
        base = program.start()
        status, answer = post(base, "/api/product", {"productName": "Crash Test Serum",
                                                     "sku": "CRASH-1", "sellingPriceKES": PRICE,
                                                     "stockQty": STARTING_STOCK})
        if status != 200:
            raise RuntimeError(f"could not add the product: {status} {answer}")
        shared.product_id = answer["productId"]
        shared.base = base
        for client in clients:
            client.start()
        for round_number in range(1, options.rounds + 1):
            time.sleep(rng.uniform(options.min_wait, options.max_wait))
            shared.base = None
            program.kill()
            time.sleep(0.2)  # answers already on their way reach the clients
            problems = check_database(database, clients)
            acknowledged = sum(len(c.acknowledged) for c in clients)
            print(f"round {round_number}: {acknowledged} sales acknowledged, "
                  f"{'ok' if not problems else 'FAILED'}", flush=True)
            failures += [f"round {round_number}: {p}" for p in problems]
            if problems:
                break
            shared.base = program.start()
    finally:
        shared.stop.set()
        for client in clients:
            client.join(timeout=40)
        if program.process and program.process.poll() is None:
            program.kill()
        posted = sum(c.posted for c in clients)
        print(f"seed {seed}: {posted} sale posts, "
              f"{sum(len(c.acknowledged) for c in clients)} acknowledged")
        for (status, text), count in sorted(shared.refusals.items()):
            print(f"  {count} x {status}: {text}")
            if status == 400 and not (options.retry_unanswered and "DUPLICATE M-PESA" in text):
                failures.append(f"{count} sale(s) refused with 400: {text}")
        if options.backup_rounds and not failures:
            failures += backup_rounds(program, app_folder, database, options.backup_rounds, rng)
        if options.keep:
            print(f"application folder kept: {app_folder}")
        else:
            shutil.rmtree(app_folder, ignore_errors=True)
    for failure in failures:
        print("FAILED:", failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
