/* Commissions: balances per stylist (their part of shared lines included) and the tips taken for
 * them, payouts against signed vouchers. */
import { write } from '../lib/api.js';
import { openDoc, viewVoucher } from '../lib/documents.js';
import { $, icon, options, readForm, showMsg } from '../lib/dom.js';
import { money } from '../lib/format.js';
import { html, setHtml } from '../lib/html.js';
import { app } from '../lib/state.js';

export default {
  id: 'commissions', title: 'Commissions', icon: 'fa-hand-holding-dollar', sets: ['finance'],
  mount(el) {
    setHtml(el, html`<header><h2 id="h-commissions">Commissions</h2><p>Earned on every checkout; paid out against signed vouchers.</p></header>
      <div class="grid main-side">
        <div class="card"><h3>${icon('fa-users')}Balances</h3><div class="table-wrap" data-r="balances"></div></div>
        <form class="card" id="payout-form" data-needs="canCreate"><h3>${icon('fa-hand-holding-dollar')}Pay out commission</h3>
          <div class="fields">
            <label>Stylist / barber<select name="stylistId" data-type="number" data-r="stylist" required></select></label>
            <label>Amount (KES)<input name="amountKES" type="number" min="0" step="0.01" inputmode="decimal" required></label>
            <label>Method<select name="paymentMethod"><option>Cash</option><option>M-Pesa</option><option>Bank Transfer</option><option>Card</option></select></label>
            <label>Reference<input name="paymentRef" placeholder="M-Pesa or bank reference"></label>
            <label>Notes<input name="notes"></label></div>
          <p class="muted" data-r="tips-note" aria-live="polite"></p>
          <p class="msg" data-r="msg" role="alert"></p>
          <div class="btn-row"><button class="btn primary" type="submit">${icon('fa-hand-holding-dollar')}Pay and issue voucher</button></div>
        </form>
      </div>
      <div class="card" style="margin-top:.9rem"><h3>${icon('fa-receipt')}Past vouchers</h3><div class="table-wrap" data-r="vouchers"></div></div>`);
    const form = $('#payout-form', el);
    form.elements.stylistId.addEventListener('change', () => this.suggest());
    form.addEventListener('submit', async (e) => {
      e.preventDefault();
      const d = await write('/api/commission-payout', readForm(form), $('[data-r="msg"]', form), ' ');
      if (!d) return;
      showMsg($('[data-r="msg"]', form), `Voucher ${d.voucherNo} issued: ${money(d.amountKES)} paid, ${money(d.balanceAfterKES)} still due.`, 'ok');
      form.elements.paymentRef.value = '';
      form.elements.notes.value = '';
      this.suggest();
      openDoc('Commission voucher ' + d.voucherNo, d.voucherHTML || '');
    });
    el.addEventListener('click', (e) => {
      const p = e.target.closest('[data-pay]');
      if (p) {
        form.elements.stylistId.value = p.dataset.pay;
        this.suggest();
        form.elements.amountKES.focus();
      }
      const v = e.target.closest('[data-voucher]');
      if (v) viewVoucher(v.dataset.voucher);
    });
  },
  suggest() {
    const form = $('#payout-form', this.el);
    const st = app.S.stylists.find((x) => String(x.id) === form.elements.stylistId.value);
    // Tips owed go onto the voucher on top of the amount, so a stylist owed only tips is paid 0.00.
    const owed = st ? Math.max(0, st.balanceDueKES) : 0;
    form.elements.amountKES.value = st && (owed > 0 || st.tipsOwedKES > 0) ? owed.toFixed(2) : '';
    $('[data-r="tips-note"]', form).textContent = st && st.tipsOwedKES > 0 ? `The voucher also pays the ${money(st.tipsOwedKES)} of tips taken for ${st.stylistName}.` : '';
  },
  render(s) {
    const el = this.el;
    const sel = $('[data-r="stylist"]', el);
    setHtml(sel, options(s.stylists, (x) => x.id, (x) => `${x.stylistName} · due ${money(x.balanceDueKES)}${x.tipsOwedKES > 0 ? ` · tips ${money(x.tipsOwedKES)}` : ''}`, sel.value, 'Choose…'));
    setHtml($('[data-r="balances"]', el), s.stylists.length ? html`<table class="stack"><thead><tr><th>Name</th><th class="num">Rate</th><th class="num">Earned</th><th class="num">Paid</th><th class="num">Balance due</th><th class="num">Tips owed</th><th></th></tr></thead><tbody>
      ${s.stylists.map((x) => html`<tr><td><b>${x.stylistName}</b></td><td class="num">${x.commissionPct}%</td><td class="num">${money(x.earnedCommissionKES)}</td>
        <td class="num">${money(x.paidCommissionKES)}</td><td class="num"><b>${money(x.balanceDueKES)}</b></td>
        <td class="num" data-r="tips-owed">${money(x.tipsOwedKES)}</td>
        <td><button class="btn small" type="button" data-pay="${x.id}">${icon('fa-hand-holding-dollar')}Pay</button></td></tr>`)}</tbody></table>`
      : html`<p class="empty">No stylists yet.</p>`);
    setHtml($('[data-r="vouchers"]', el), s.payouts.length ? html`<table class="stack"><thead><tr><th>Voucher</th><th>Date</th><th>Stylist</th><th>Method</th><th class="num">Amount</th><th class="num">Balance after</th><th></th></tr></thead><tbody>
      ${s.payouts.map((p) => html`<tr><td class="mono">${p.voucherNo}</td><td>${p.payoutDate}</td><td>${p.stylistName}</td><td>${p.paymentMethod} ${p.paymentRef}</td>
        <td class="num">${money(p.amountKES)}</td><td class="num">${money(p.balanceAfterKES)}</td>
        <td><button class="btn small" type="button" data-voucher="${p.id}">${icon('fa-eye')}View / print</button></td></tr>`)}</tbody></table>`
      : html`<p class="empty">No vouchers issued yet.</p>`);
  },
};
