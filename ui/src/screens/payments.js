/* Take payment: charges a customer through the shop's own Paystack account (an M-Pesa prompt on
 * the customer's phone, or a Paystack checkout link) or PayPal in US dollars, then watches the
 * payment until the provider confirms it. Only a verify answer makes a payment paid; a Paystack
 * payment counts only at the amount charged. A verified Paystack payment becomes a sale in one
 * step: one custom line of its amount, paid by M-Pesa under its reference, for the chosen client. */
import { get, post, write } from '../lib/api.js';
import { viewReceipt } from '../lib/documents.js';
import { refundAction } from '../lib/refund_form.js';
import { $, icon, readForm, showMsg } from '../lib/dom.js';
import { html, setHtml } from '../lib/html.js';
import { money } from '../lib/format.js';
import { matchCustomers, paymentOutcome, safeLink, watchPayment } from '../lib/payments.js';

const METHODS = {
  mpesa: { path: '/api/tavora/customer-paystack/charge', gateway: 'paystack', label: 'Send M-Pesa prompt' },
  link: { path: '/api/tavora/customer-paystack/charge', gateway: 'paystack', label: 'Create Paystack link' },
  paypal: { path: '/api/tavora/customer-paypal/create', gateway: 'paypal', label: 'Open PayPal checkout' },
};

const STATE_TEXT = {
  paid: 'Paid', mismatch: 'Paid a different amount: not counted', pending: 'Waiting for the customer',
  approved: 'Approved, capturing', stopped: 'Stopped watching', timeout: 'Stopped after 10 minutes without confirmation',
};

export default {
  id: 'payments', title: 'Take payment', icon: 'fa-credit-card', sets: [], suiteTab: 'customers',
  mount(el) {
    setHtml(el, html`<header><h2 id="h-payments">Take payment</h2><p>Charge a customer by M-Pesa prompt, Paystack link or PayPal.</p></header>
      <form class="card" id="pay-form" data-needs="canCreate|canEdit"><h3>${icon('fa-hand-holding-dollar')}Payment</h3>
        <div class="fields two">
          <label>Saved customer (name, phone or NFC tag)<input name="find" data-r="find" autocomplete="off" placeholder="Type or tap the NFC card"></label>
          <div data-r="matches" class="matches"></div>
          <label>Amount<input name="amount" data-r="amount" type="number" min="0" step="0.01" required></label>
          <label>Customer phone<input name="phone" data-r="phone" autocomplete="off" inputmode="tel"></label>
          <label>Customer e-mail<input name="email" data-r="email" type="email" autocomplete="off"></label>
          <label>Description<input name="description" data-r="description" autocomplete="off"></label>
          <label>Pay by<select name="method" data-r="method">
            <option value="mpesa">M-Pesa prompt (Paystack)</option><option value="link">Paystack checkout link</option><option value="paypal">PayPal (amount in USD)</option></select></label>
        </div>
        <p class="msg" data-r="msg" role="alert"></p>
        <div class="btn-row"><button class="btn primary" type="submit" data-r="take">${icon('fa-money-bill-wave')}<span>Take payment</span></button></div></form>
      <div class="card" data-r="watch" hidden style="margin-top:.9rem"><h3>${icon('fa-rotate')}Payment status</h3>
        <dl class="facts" data-r="facts"></dl>
        <div class="btn-row"><button class="btn" type="button" data-r="check">${icon('fa-rotate')}<span>Check now</span></button>
          <button class="btn" type="button" data-r="stop">${icon('fa-xmark')}<span>Stop</span></button>
          <button class="btn primary" type="button" data-r="to-sale" hidden>${icon('fa-cash-register')}<span>Record as a sale</span></button></div>
        <p class="msg" data-r="sale-msg" role="alert"></p></div>`);
    const form = $('#pay-form', el);
    form.addEventListener('submit', (e) => { e.preventDefault(); this.take(form); });
    $('[data-r="find"]', el).addEventListener('input', () => { this.customer = null; this.renderMatches(); });
    $('[data-r="find"]', el).addEventListener('keydown', (e) => {
      if (e.key !== 'Enter') return; // an NFC reader types the tag and Enter
      e.preventDefault();
      const first = this.matches()[0];
      if (first) this.pick(first);
    });
    $('[data-r="matches"]', el).addEventListener('click', (e) => {
      const b = e.target.closest('[data-pick]');
      if (b) this.pick(this.customers[Number(b.dataset.pick)]);
    });
    $('[data-r="check"]', el).onclick = () => this.watcher && this.watcher.checkNow();
    $('[data-r="stop"]', el).onclick = () => this.watcher && this.watcher.stop();
    $('[data-r="to-sale"]', el).onclick = () => this.recordSale();
    $('[data-r="sale-msg"]', el).addEventListener('click', (e) => {
      const b = e.target.closest('[data-receipt]');
      if (b) viewReceipt(b.dataset.receipt, refundAction);
    });
  },
  shown() { this.loadCustomers(); },
  async loadCustomers() {
    let r = null;
    try { r = await get('/api/tavora/customers'); } catch { /* searching just finds nobody */ }
    this.customers = r && r.ok && Array.isArray(r.data.customers) ? r.data.customers : [];
    this.renderMatches();
  },
  matches() { return matchCustomers(this.customers, $('[data-r="find"]', this.el).value).slice(0, 6); },
  renderMatches() {
    const list = this.customers || [];
    setHtml($('[data-r="matches"]', this.el), html`${this.matches().map((c) => html`<button class="btn small" type="button" data-pick="${list.indexOf(c)}">${c.name}${c.phone ? html` · ${c.phone}` : ''}</button>`)}`);
  },
  pick(customer) {
    const el = this.el;
    $('[data-r="phone"]', el).value = customer.phone || '';
    $('[data-r="email"]', el).value = customer.email || '';
    $('[data-r="find"]', el).value = customer.name || '';
    this.customer = customer;
    setHtml($('[data-r="matches"]', el), html``);
  },
  async take(form) {
    const el = this.el, msg = $('[data-r="msg"]', el);
    const { amount, phone, email, description, method } = readForm(form);
    const how = METHODS[method] || METHODS.mpesa;
    if (this.watcher) this.watcher.stop();
    showMsg(msg, '');
    const body = how.gateway === 'paypal' ? { amountUsd: amount, openBrowser: false } : { amount, phone, email, hostedOnly: method === 'link' };
    if (description.trim()) body.description = description;
    // PayPal opens in a tab the page opens itself, so a phone's browser allows it.
    const tab = how.gateway === 'paypal' ? window.open('', '_blank') : null;
    const button = $('[data-r="take"]', el);
    button.disabled = true;
    let r = null;
    try { r = await post(how.path, body); } catch (e) { showMsg(msg, e.message, 'error'); } finally { button.disabled = false; }
    if (!r || !r.ok) {
      if (tab) tab.close();
      if (r) showMsg(msg, r.data.error || `The payment could not be started (HTTP ${r.status}).`, 'error');
      return;
    }
    const link = safeLink(r.data.authorization_url || r.data.approve_url);
    if (tab) {
      if (link) { tab.opener = null; tab.location.href = link; } else tab.close();
    }
    showMsg(msg, r.data.message || 'Payment started.', 'ok');
    this.startWatching(how.gateway, Number(r.data.amount ?? r.data.amountUsd ?? amount), r.data.reference || r.data.orderId, link);
  },
  startWatching(gateway, charged, reference, link) {
    this.payment = { gateway, charged, reference, link, state: 'pending', answer: null, asking: false, customer: this.customer || null, sold: '' };
    showMsg($('[data-r="sale-msg"]', this.el), '');
    $('[data-r="watch"]', this.el).hidden = false;
    const path = gateway === 'paypal' ? '/api/tavora/customer-paypal/verify' : '/api/tavora/customer-paystack/verify';
    const param = gateway === 'paypal' ? 'orderId' : 'reference';
    this.watcher = watchPayment({
      check: async () => {
        this.payment.asking = true;
        this.renderWatch();
        try { const r = await get(path, { [param]: reference }); return r.data; } finally { this.payment.asking = false; }
      },
      outcome: (answer) => paymentOutcome(gateway, charged, answer),
      onUpdate: (answer, result) => { this.payment.answer = answer; this.payment.state = result.state; this.renderWatch(); },
      onEnd: (why) => { this.payment.ended = why; this.watcher = null; this.renderWatch(); },
    });
    this.renderWatch();
  },
  renderWatch() {
    const p = this.payment;
    if (!p) return;
    const a = p.answer || {};
    const stateText = STATE_TEXT[p.state] || p.state;
    const ended = p.ended && !['paid', 'mismatch'].includes(p.ended) ? ` · ${STATE_TEXT[p.ended] || p.ended}` : '';
    const currency = p.gateway === 'paypal' ? 'USD' : '';
    setHtml($('[data-r="facts"]', this.el), html`
      <dt>Reference</dt><dd class="mono" data-r="reference">${p.reference}</dd>
      ${p.link ? html`<dt>Link</dt><dd><a data-r="link" href="${p.link}" target="_blank" rel="noopener noreferrer">${p.link}</a></dd>` : ''}
      <dt>Charged</dt><dd>${currency ? `USD ${Number(p.charged).toFixed(2)}` : money(p.charged)}</dd>
      <dt>State</dt><dd data-r="state" data-state="${p.state}">${stateText}${ended}${p.asking ? ' (checking…)' : ''}</dd>
      ${typeof a.amount === 'number' ? html`<dt>Verified amount</dt><dd data-r="verified">${currency ? `USD ${Number(a.amount).toFixed(2)}` : money(a.amount)}</dd>` : ''}
      ${a.gateway_response ? html`<dt>Gateway response</dt><dd data-r="gateway">${a.gateway_response}</dd>` : ''}
      ${a.error ? html`<dt>Error</dt><dd>${a.error}</dd>` : ''}`);
    $('[data-r="check"]', this.el).disabled = !this.watcher || p.asking;
    $('[data-r="stop"]', this.el).disabled = !this.watcher;
    $('[data-r="to-sale"]', this.el).hidden = !(p.gateway === 'paystack' && p.state === 'paid' && !p.sold);
  },
  /* The verified payment as a sale: the server matches the reference to the verified payment and
   * refuses any other M-Pesa amount, so the sale can only claim what was paid. */
  async recordSale() {
    const p = this.payment, el = this.el, msg = $('[data-r="sale-msg"]', el), button = $('[data-r="to-sale"]', el);
    if (!p || p.state !== 'paid' || p.sold) return;
    const amount = Number(p.charged);
    const body = {
      customerId: p.customer ? p.customer.id : '', clientPhone: p.customer ? '' : $('[data-r="phone"]', el).value.trim(),
      services: [{ serviceId: 0, customName: `Payment ${p.reference}`, customPriceKES: amount, qty: 1 }], products: [],
      paymentMethod: 'M-Pesa', mpesaAmountKES: amount, cashAmountKES: 0, cardAmountKES: 0, mpesaRef: p.reference,
      notes: $('[data-r="description"]', el).value.trim(),
    };
    button.disabled = true;
    let d = null;
    try { d = await write('/api/sale', body, msg, ' '); } finally { button.disabled = false; }
    if (!d) return;
    p.sold = d.receiptNo;
    setHtml(msg, html`Sale recorded: <button class="btn small" type="button" data-receipt="${d.receiptNo}">${icon('fa-receipt')}${d.receiptNo}</button>`);
    this.renderWatch();
  },
  render() {},
};
