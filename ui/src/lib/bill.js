/* The sums of a bill at the counter beyond the catalogue's prices: a price changed on a line, the
 * bill discount, tips paid on top, and service lines shared between stylists. Pure, so node:test
 * covers it. The server applies the same rules and refuses what breaks them; these only show the
 * figures before Charge. */
import { round2 } from './format.js';

const CENT = 0.009;

/* The unit price a line is charged: the one typed, or the catalogue's when none is (an empty or
 * zero price keeps the catalogue's, as the server reads it). */
export const unitPrice = (typed, cataloguePrice) => (Number(typed) > CENT ? round2(typed) : Number(cataloguePrice) || 0);

/* Whether the typed price differs from the catalogue's, so the line needs a reason. */
export const priceChanged = (typed, cataloguePrice) =>
  Math.abs(unitPrice(typed, cataloguePrice) - round2(cataloguePrice)) > CENT;

/* The bill discount in money for a bill of `bill`: a percentage of it or an amount, never more
 * than the bill. The server refuses a percentage above 100 or an amount above the bill; the
 * figure shown meanwhile stops at the bill. */
export function discountKES(discount, bill) {
  const value = Number(discount && discount.value) || 0;
  if (!(value > 0) || !(bill > 0)) return 0;
  const asked = discount.mode === 'percent' ? bill * Math.min(value, 100) / 100 : value;
  return round2(Math.min(asked, bill));
}

export const tipsKES = (tips) => round2(tips.reduce((sum, t) => sum + Math.max(0, Number(t.amount) || 0), 0));

/* What the client pays: the bill after its discount, and the tips on top of it. */
export function amountDue(subtotal, discount, tips) {
  const bill = round2(subtotal - discountKES(discount, subtotal));
  const tipped = tipsKES(tips);
  return { subtotal: round2(subtotal), discount: round2(subtotal - bill), bill, tips: tipped, due: round2(bill + tipped) };
}

/* The request's "discount": a percentage or an amount with its reason; null when none is given. */
export function discountRequest(discount) {
  const value = Number(discount && discount.value) || 0;
  if (!(value > 0)) return null;
  const reason = String(discount.reason || '').trim();
  return discount.mode === 'percent' ? { percent: value, reason } : { amountKES: value, reason };
}

/* The request's "tips": one per row with an amount. A row without a stylist goes as 0, which the
 * server refuses in its own words. */
export const tipsRequest = (tips) => tips.filter((t) => Number(t.amount) > 0)
  .map((t) => ({ stylistId: Number(t.stylistId) || 0, amountKES: Number(t.amount) }));

export const shareSum = (shares) => shares.reduce((sum, s) => sum + (Number(s.pct) || 0), 0);

/* 100 split into n whole shares, the first ones a point larger where it does not divide. */
export function evenShares(n) {
  if (n < 1) return [];
  const base = Math.floor(100 / n), extra = 100 - base * n;
  return Array.from({ length: n }, (_, i) => base + (i < extra ? 1 : 0));
}

/* The shares with one more stylist: shares still split evenly are split evenly again among all
 * of them; shares someone has set keep their figures and the new one takes what is left of 100. */
export function withAnotherShare(shares, stylistId) {
  const even = evenShares(shares.length);
  const untouched = shares.every((s, i) => Number(s.pct) === even[i]);
  if (untouched) {
    const spread = evenShares(shares.length + 1);
    return [...shares, { stylistId, pct: 0 }].map((s, i) => ({ ...s, pct: spread[i] }));
  }
  return [...shares, { stylistId, pct: Math.max(0, 100 - shareSum(shares)) }];
}

/* The request's "stylists" of a shared line. */
export const sharesRequest = (shares) => shares.map((s) => ({ stylistId: Number(s.stylistId) || 0, sharePct: Number(s.pct) || 0 }));
