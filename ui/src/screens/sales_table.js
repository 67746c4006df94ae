/* The list of sales with a button to view each receipt and, for staff who may refund, one to
 * refund it; shared by the dashboard and reports. */
import { icon } from '../lib/dom.js';
import { money } from '../lib/format.js';
import { html } from '../lib/html.js';

/* What the total leaves out: the discount given and the tips taken with the bill. */
function adjustments(x) {
  const parts = [];
  if (x.discountKES > 0) parts.push(`discount ${money(x.discountKES)}`);
  if (x.tipsKES > 0) parts.push(`tips ${money(x.tipsKES)}`);
  return parts.length ? html`<small class="muted" style="display:block">${parts.join(' · ')}</small>` : '';
}

export function salesTable(sales) {
  if (!sales.length) return html`<p class="empty">No sales yet. Start one from Checkout.</p>`;
  return html`<table class="stack"><thead><tr><th>Receipt</th><th>Client</th><th>Service</th><th>Stylist</th><th>Payment</th><th class="num">Total</th><th></th></tr></thead><tbody>
    ${sales.map((x) => html`<tr><td class="mono">${x.receiptNo}</td><td>${x.clientName}</td><td>${x.serviceName}</td><td>${x.stylistName}</td>
      <td>${x.paymentMethod}${x.mpesaVerified ? html` <span class="badge verified" title="M-Pesa payment verified with Paystack">Verified</span>` : ''}</td><td class="num">${money(x.totalAmountKES)}${adjustments(x)}</td>
      <td class="row-actions"><button class="btn small" type="button" data-receipt="${x.id}">${icon('fa-receipt')}View</button>
        <button class="btn small" type="button" data-refund="${x.receiptNo}" data-need="refund" aria-label="${`Refund ${x.receiptNo}`}">${icon('fa-rotate-left')}Refund</button></td></tr>`)}</tbody></table>`;
}
