/* Refunds of a receipt: how much of each line is left once earlier credit notes are taken off,
 * and the request for the quantities chosen. Pure, so node:test covers it. A line is
 * {kind: "service" | "product", name, qty} in the receipt's order (services, then products),
 * which is the order the server numbers them by. */

export const REFUND_METHODS = [['cash', 'Cash'], ['mpesa', 'M-Pesa'], ['card', 'Card']];

/* The credit note numbers a receipt lists as "REFUNDED CRN-<year>-<nnnn> KES x". */
export const refundNumbers = (text) => [...new Set(Array.from(String(text).matchAll(/REFUNDED\s+(CRN-\d{4}-\d+)/g), (m) => m[1]))];

/* The receipt's lines with `left`, what no credit note has taken yet. A credit note names its lines
 * as the receipt does; each refunded quantity comes off the first line of the same kind and name
 * that still has some left, as the server takes a whole remainder line by line. */
export function linesLeft(sold, refunded) {
  const lines = sold.map((l, index) => ({ ...l, index, left: Number(l.qty) || 0 }));
  for (const r of refunded) {
    let rest = Number(r.qty) || 0;
    for (const l of lines) {
      if (rest <= 0) break;
      if (l.kind !== r.kind || l.name !== r.name) continue;
      const taken = Math.min(l.left, rest);
      l.left -= taken;
      rest -= taken;
    }
  }
  return lines;
}

/* The request's "lines" for the quantities chosen per line (by index): null when every line
 * gives back all it has left (the server's whole remainder; on a receipt with nothing left the
 * server says so), else [{index, quantity}] for each line with something chosen, [] when
 * nothing is. */
export function refundLines(lines, chosen) {
  if (lines.every((l) => Number(chosen[l.index]) === l.left)) return null;
  return lines.filter((l) => Number(chosen[l.index]) > 0).map((l) => ({ index: l.index, quantity: Number(chosen[l.index]) }));
}

/* The refund method that matches how the sale was paid; cash for a split or anything else. */
export function methodOfSale(paymentMethod) {
  const m = String(paymentMethod || '').toLowerCase();
  return m === 'm-pesa' || m === 'mpesa' ? 'mpesa' : m === 'card' ? 'card' : 'cash';
}
