import assert from 'node:assert/strict';
import { test } from 'node:test';
import { matchCustomers, paymentOutcome, safeLink, watchPayment } from '../src/lib/payments.js';

test('only http and https links are kept', () => {
  assert.equal(safeLink(' https://checkout.paystack.com/x '), 'https://checkout.paystack.com/x');
  assert.equal(safeLink('HTTP://pay.example/a'), 'HTTP://pay.example/a');
  for (const bad of ['javascript:alert(1)', 'data:text/html,x', '//evil.example', '', null, 42]) assert.equal(safeLink(bad), '', String(bad));
});

test('a payment counts only when verified paid, and for Paystack at the amount charged', () => {
  const cases = [
    ['paystack', 1250.5, { paid: true, status: 'success', amount: 1250.5 }, { state: 'paid', counted: true, done: true }],
    ['paystack', 1250.5, { paid: true, status: 'success', amount: 12.5 }, { state: 'mismatch', counted: false, done: true }],
    ['paystack', 19.99, { paid: true, status: 'success', amount: 19.99 }, { state: 'paid', counted: true, done: true }],
    ['paystack', 10, { ok: true, paid: false, status: 'pending' }, { state: 'pending', counted: false, done: false }],
    ['paystack', 10, { paid: false, status: 'failed', amount: 10 }, { state: 'failed', counted: false, done: true }],
    ['paystack', 10, { paid: 'true', status: 'success', amount: 10 }, { state: 'success', counted: false, done: false }],
    ['paypal', 5, { paid: true, status: 'completed' }, { state: 'paid', counted: true, done: true }],
    ['paypal', 5, { paid: false, status: 'approved' }, { state: 'approved', counted: false, done: false }],
    ['paypal', 5, null, { state: 'pending', counted: false, done: false }],
  ];
  for (const [gateway, charged, answer, expected] of cases) assert.deepEqual(paymentOutcome(gateway, charged, answer), expected, JSON.stringify(answer));
});

test('customers are found by name, phone or NFC tag', () => {
  const list = [{ name: 'Wanjiru Kamau', phone: '0722 000 111', nfcTag: '04A21F' }, { name: 'Otieno', phone: '+254700123456', nfcTag: '' }, 'junk'];
  const names = (q) => matchCustomers(list, q).map((c) => c.name);
  assert.deepEqual(names('wanj'), ['Wanjiru Kamau']);
  assert.deepEqual(names('0722000111'), ['Wanjiru Kamau']);
  assert.deepEqual(names('04a21f'), ['Wanjiru Kamau']);
  assert.deepEqual(names('700123'), ['Otieno']);
  assert.deepEqual(names('  '), []);
});

/* Fake timers: fire() runs the pending timer; the clock moves by `every` each time. */
function fakeTimers() {
  const t = { now: 0, pending: null };
  t.setTimer = (fn, ms) => { t.pending = { fn, at: t.now + ms }; return t.pending; };
  t.clearTimer = (h) => { if (t.pending === h) t.pending = null; };
  t.fire = async () => { const p = t.pending; t.pending = null; t.now = p.at; await p.fn(); };
  return t;
}

test('the watcher asks one question at a time until paid, stopped or out of time', async () => {
  const t = fakeTimers();
  const answers = [{ paid: false, status: 'pending' }, { paid: true, status: 'completed' }];
  let asked = 0, release;
  const ends = [];
  const w = watchPayment({
    check: () => { asked++; return new Promise((r) => { release = () => r(answers.shift()); }); },
    outcome: (a) => paymentOutcome('paypal', 5, a), onUpdate: () => {}, onEnd: (why) => ends.push(why),
    every: 3000, limit: 600000, now: () => t.now, setTimer: t.setTimer, clearTimer: t.clearTimer,
  });
  const first = t.fire();
  w.checkNow(); // a question is already out: no second one
  assert.equal(asked, 1);
  release(); await first;
  assert.ok(t.pending, 'the next question is scheduled after the answer');
  const second = w.checkNow();
  release(); await second;
  assert.equal(asked, 2);
  assert.deepEqual(ends, ['paid']);
  assert.equal(t.pending, null);

  // Out of time: no question after the limit.
  const t2 = fakeTimers();
  const ends2 = [];
  watchPayment({ check: async () => ({ paid: false, status: 'pending' }), outcome: (a) => paymentOutcome('paypal', 5, a),
    onUpdate: () => {}, onEnd: (why) => ends2.push(why), every: 3000, limit: 9000, now: () => t2.now, setTimer: t2.setTimer, clearTimer: t2.clearTimer });
  while (t2.pending) await t2.fire();
  assert.equal(t2.now, 9000);
  assert.deepEqual(ends2, ['timeout']);

  // Stopped: nothing more is asked.
  const t3 = fakeTimers();
  const ends3 = [];
  const w3 = watchPayment({ check: async () => ({}), outcome: (a) => paymentOutcome('paypal', 5, a), onUpdate: () => {},
    onEnd: (why) => ends3.push(why), now: () => t3.now, setTimer: t3.setTimer, clearTimer: t3.clearTimer });
  w3.stop();
  assert.equal(t3.pending, null);
  assert.deepEqual(ends3, ['stopped']);
});
