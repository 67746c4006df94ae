/* The list of sales with a button to view each receipt, shared by the dashboard and reports. */
import { icon } from '../lib/dom.js';
import { money } from '../lib/format.js';
import { html } from '../lib/html.js';

export function salesTable(sales) {
  if (!sales.length) return html`<p class="empty">No sales yet. Start one from Checkout.</p>`;
  return html`<table class="stack"><thead><tr><th>Receipt</th><th>Client</th><th>Service</th><th>Stylist</th><th>Payment</th><th class="num">Total</th><th></th></tr></thead><tbody>
    ${sales.map((x) => html`<tr><td class="mono">${x.receiptNo}</td><td>${x.clientName}</td><td>${x.serviceName}</td><td>${x.stylistName}</td>
      <td>${x.paymentMethod}${x.mpesaVerified ? html` <span class="badge verified" title="M-Pesa payment verified with Paystack">Verified</span>` : ''}</td><td class="num">${money(x.totalAmountKES)}</td>
      <td><button class="btn small" type="button" data-receipt="${x.id}">${icon('fa-receipt')}View</button></td></tr>`)}</tbody></table>`;
}
