/* Pure helpers of the payment and customer screens: which links may be opened, when a verified
 * payment counts, finding a saved customer, and the watcher that asks the server for a payment's
 * state (one question at a time, every few seconds, for a limited time). */

/* The address when it is an http(s) link, else ''. Anything else (javascript:, data:) is never
 * put into a link or opened. */
export function safeLink(url) {
  const text = String(url || '').trim();
  return /^https?:\/\//i.test(text) ? text : '';
}

export const toCents = (amount) => Math.round(Number(amount) * 100);

/* What a verify answer means for the payment taken. Only a verify answer makes a payment paid; a
 * Paystack payment counts only when the verified amount equals the amount charged.
 * Returns {state, counted, done}: state is 'paid', 'mismatch', or the server's status word. */
export function paymentOutcome(gateway, charged, answer) {
  const a = answer && typeof answer === 'object' ? answer : {};
  const status = typeof a.status === 'string' && a.status ? a.status : 'pending';
  if (a.paid !== true) return { state: status, counted: false, done: ['failed', 'abandoned', 'reversed', 'voided', 'declined'].includes(status) };
  if (gateway === 'paystack' && toCents(a.amount) !== toCents(charged)) return { state: 'mismatch', counted: false, done: true };
  return { state: 'paid', counted: true, done: true };
}

/* Saved customers whose name, phone or NFC tag contains the query (letter case ignored; phone
 * compared by digits too, so "0722 000 111" finds "0722000111"). An empty query finds nobody. */
export function matchCustomers(list, query) {
  const q = String(query || '').trim().toLowerCase();
  if (!q) return [];
  const digits = q.replace(/\D/g, '');
  const has = (v) => String(v || '').toLowerCase().includes(q);
  return (Array.isArray(list) ? list : []).filter((c) => c && typeof c === 'object' && (
    has(c.name) || has(c.phone) || has(c.nfcTag) ||
    (digits.length >= 3 && String(c.phone || '').replace(/\D/g, '').includes(digits))));
}

/* Watches one payment. check() asks the server once and resolves with the verify answer;
 * onUpdate(answer, outcome) is told each answer. Asks every `every` ms, one question at a time,
 * until the outcome is done, stop() is called or `limit` ms have passed. now() and the timer
 * functions are injectable for tests. */
export function watchPayment({ check, outcome, onUpdate, onEnd, every = 3000, limit = 600000,
  now = () => Date.now(), setTimer = setTimeout, clearTimer = clearTimeout }) {
  const started = now();
  let timer = null, asking = false, ended = false;
  const end = (why) => {
    if (ended) return;
    ended = true;
    if (timer) clearTimer(timer);
    timer = null;
    onEnd(why);
  };
  const schedule = () => {
    if (ended) return;
    if (now() - started >= limit) { end('timeout'); return; }
    timer = setTimer(ask, every);
  };
  async function ask() {
    if (ended || asking) return;
    if (timer) { clearTimer(timer); timer = null; }
    asking = true;
    let answer = null;
    try { answer = await check(); } catch { answer = null; }
    asking = false;
    if (ended) return;
    const result = outcome(answer);
    onUpdate(answer, result);
    if (result.done) end(result.state);
    else schedule();
  }
  schedule();
  return { checkNow: () => ask(), stop: () => end('stopped'), isAsking: () => asking };
}
