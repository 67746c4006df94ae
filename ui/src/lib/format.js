/* Pure formatting and arithmetic helpers: no DOM, so node:test covers them. */
export const round2 = (x) => Math.round((Number(x) || 0) * 100 + Number.EPSILON * 100) / 100;

export function money(x) {
  const v = Number(x) || 0;
  const text = Math.abs(v).toLocaleString('en-US', { minimumFractionDigits: 2, maximumFractionDigits: 2 });
  return (v < -0.004 ? '-KES ' : 'KES ') + text;
}

export const qty = (x) => String(round2(x));

const pad = (n) => String(n).padStart(2, '0');
export const dateText = (d) => `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;
export const todayText = () => dateText(new Date());

/* The "yyyy-mm-dd" date `days` days after the given one (negative goes back). */
export function addDays(text, days) {
  const [y, m, d] = text.split('-').map(Number);
  return dateText(new Date(y, m - 1, d + days));
}

/* Minutes since midnight of an "hh:mm" time; NaN when it is not one. */
export function minutesOf(time) {
  const m = /^(\d{1,2}):(\d{2})/.exec(String(time || ''));
  return m ? Number(m[1]) * 60 + Number(m[2]) : NaN;
}

/* Bookings of the same stylist on the same day whose time spans meet the new one. Each booking is
 * {id, stylistId, bookingDate, bookingTime, durationMins, status}; cancelled and completed ones
 * no longer hold the chair. */
export function overlapping(bookings, next) {
  const start = minutesOf(next.bookingTime);
  if (!next.stylistId || Number.isNaN(start)) return [];
  const end = start + (Number(next.durationMins) || 45);
  return bookings.filter((b) => {
    if (String(b.stylistId) !== String(next.stylistId) || b.bookingDate !== next.bookingDate) return false;
    if (b.status === 'CANCELLED' || b.status === 'COMPLETED') return false;
    const s = minutesOf(b.bookingTime);
    return !Number.isNaN(s) && s < end && start < s + (Number(b.durationMins) || 45);
  });
}

/* Whether an appointment on `date` ("yyyy-mm-dd") at `time` ("hh:mm", or empty for the day as a
 * whole) lasting `minutes` is over by `now`, by the local clock. */
export function endsBefore(date, time, minutes, now) {
  const day = /^(\d{4})-(\d{2})-(\d{2})$/.exec(String(date || ''));
  if (!day) return false;
  const start = minutesOf(time);
  const end = Number.isNaN(start) ? 24 * 60 : start + (Number(minutes) || 45);
  return new Date(Number(day[1]), Number(day[2]) - 1, Number(day[3]), 0, end) <= now;
}

/* Cash buttons for a bill: the exact amount, then the next round 100, 500 and 1,000 above it,
 * without repeats. */
export function quickCash(total) {
  const t = round2(total);
  if (t <= 0.009) return [];
  const next = (step) => Math.ceil((t + 0.001) / step) * step;
  const list = [t];
  for (const v of [next(100), next(500), next(1000)]) if (!list.includes(v)) list.push(v);
  return list;
}

/* Relative luminance of a #rgb / #rrggbb colour (0 = black, 1 = white). */
export function luminance(hex) {
  let h = hex.slice(1, 7);
  if (h.length < 6) h = h.slice(0, 3).split('').map((c) => c + c).join('');
  const ch = (i) => {
    const c = parseInt(h.slice(i, i + 2), 16) / 255;
    return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
  };
  return 0.2126 * ch(0) + 0.7152 * ch(2) + 0.0722 * ch(4);
}

/* Lines of the bill that ask for more than the shelf holds: [{name, want, left}]. */
export function stockShortfalls(lines, products) {
  const want = new Map();
  for (const l of lines) if (l.productId) want.set(String(l.productId), (want.get(String(l.productId)) || 0) + (Number(l.qty) || 0));
  const out = [];
  for (const [id, n] of want) {
    const p = products.find((x) => String(x.id) === id);
    if (p && n > Number(p.stockQty) + 0.0001) out.push({ name: p.productName, want: n, left: Number(p.stockQty) });
  }
  return out;
}

/* What the bill's stock shortfalls say at the counter: each product over the shelf, then what the
 * cashier can do instead, since the server refuses such a sale: bring the quantity down to what is
 * left (or take the line off when nothing is), or have the stock added first, by themselves when
 * `mayRestock`, else by someone who may. */
export function stockAdvice(short, mayRestock) {
  if (!short.length) return '';
  const facts = short.map((x) => `${x.name}: ${qty(x.want)} on the bill but only ${qty(x.left)} left on the shelf.`).join(' ');
  const fixes = short.map((x) => (x.left > 0.0001 ? `reduce ${x.name} to ${qty(x.left)}` : `remove ${x.name}`)).join(' and ');
  const restock = mayRestock ? 'add the stock in the Catalogue first' : 'ask someone who may restock (the owner or a manager) to add the stock first';
  return `${facts} The sale cannot go through like this: ${fixes}, or ${restock}.`;
}

/* Case-insensitive match of every word of the query in the text. */
export function matches(text, query) {
  const words = String(query || '').toLowerCase().split(/\s+/).filter(Boolean);
  const hay = String(text || '').toLowerCase();
  return words.every((w) => hay.includes(w));
}

/* A file name for a downloaded document: letters, digits, dashes only. */
export function fileNameOf(title, ext) {
  const base = String(title).toLowerCase().replace(/[^a-z0-9]+/g, '-').replace(/^-+|-+$/g, '') || 'document';
  return `${base}.${ext}`;
}

/* A stylist, service or product taken off the menu: kept for the records, no longer chosen. */
export const isRetired = (x) => x.active === 0 || x.active === false;
export const inUse = (list) => list.filter((x) => !isRetired(x));

/* What the inline "new client" form starts with: typed digits are the phone, anything else the
 * name. */
export function draftFromText(text) {
  const t = String(text || '').trim();
  return /^\+?[\d\s-]{3,}$/.test(t) ? { name: '', phone: t } : { name: t, phone: '' };
}

export const lastVisitText = (date) => (date ? `last visit ${date}` : 'no visits yet');
