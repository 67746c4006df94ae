/* Chair checkout, tap first: service and product tiles with search, the client (a saved one
 * found by name or phone, or a walk-in), the bill with its stylist and quantities by tap, service
 * lines shared between stylists, prices changed with a reason and a bill discount (for staff who
 * may give them), tips on top of the bill, quick-cash buttons, an M-Pesa prompt to the client's
 * phone, stock warnings, and a Charge bar that stays in view on a phone. Keyboard: type in the
 * search and press Enter to add the first match; Enter on the empty search goes to the payment;
 * Enter in the client box picks the first saved client; Enter on an empty amount field puts the
 * rest of what is due there; Alt+S, anywhere on the screen, goes to the bill's stylist. */
import { get, post, reload, write } from '../lib/api.js';
import { allowedView, meets } from '../lib/access.js';
import { amountDue, discountRequest, evenShares, shareSum, sharesRequest, tipsRequest, withAnotherShare } from '../lib/bill.js';
import { $, $$, icon, keepFocus, options, readForm, showMsg } from '../lib/dom.js';
import { frameFor, printHtml, thermalHtml } from '../lib/documents.js';
import { inUse, matches, money, qty, quickCash, round2, stockAdvice, stockShortfalls } from '../lib/format.js';
import { clientFieldHtml, wireClientField } from '../lib/client_field.js';
import { html, setHtml } from '../lib/html.js';
import { app } from '../lib/state.js';
import { paymentOutcome, safeLink, watchPayment } from '../lib/payments.js';
import { lineRow, lineTotal, needsReason, shareSumText } from './checkout_lines.js';
import { tipRows } from './checkout_tips.js';

const REFUSED_HEADING = 'The sale was not recorded. Put right what the message says, then charge again.';
const AMOUNTS = ['cashAmountKES', 'cardAmountKES', 'mpesaAmountKES'];
let lineSeq = 0;
let tipSeq = 0;
const cart = { lines: [], tips: [], stylistId: '', bookingId: '', query: '' };

/* Prices other than the catalogue's and the bill discount are for staff who may give them; the
 * others see the catalogue's prices and no discount. */
const mayPrice = () => meets('discount');
const productLines = () => cart.lines.filter((l) => l.kind === 'product').map((l) => ({ productId: l.id, qty: l.qty }));
const subtotal = () => round2(cart.lines.reduce((a, l) => a + lineTotal(l, mayPrice()), 0));
const lineOf = (el) => cart.lines.find((l) => l.key === Number(el.closest('[data-line]').dataset.line));
const tipOf = (el) => cart.tips.find((t) => t.key === Number(el.closest('[data-tip]').dataset.tip));
const stylistChoices = () => inUse(app.S.stylists);

function addLine(kind, id) {
  const same = kind !== 'custom' && cart.lines.find((l) => l.kind === kind && String(l.id) === String(id));
  if (same) same.qty = (Number(same.qty) || 0) + 1;
  else cart.lines.push({ key: ++lineSeq, kind, id: String(id || ''), qty: 1, price: '', reason: '', customName: '', shares: null });
}

/* Whoever may open the Catalogue and save a product may add stock themselves. */
const mayRestock = () => allowedView('catalogue') && meets('create');

function tile(kind, x) {
  if (kind === 'service') {
    return html`<button type="button" class="tile" data-add="service:${x.id}" data-key="tile-s${x.id}">
      <b>${x.serviceName}</b><span>${money(x.priceKES)}</span><small>${x.durationMins} min · ${x.category}</small></button>`;
  }
  const left = Number(x.stockQty);
  return html`<button type="button" class="tile ${left <= 0.0001 ? 'out' : x.isLowStock ? 'low' : ''}" data-add="product:${x.id}" data-key="tile-p${x.id}">
    <b>${x.productName}</b><span>${money(x.sellingPriceKES)}</span><small class="stock">${left <= 0.0001 ? 'Out of stock' : `${qty(left)} left`}</small></button>`;
}

export default {
  id: 'checkout', title: 'Checkout', icon: 'fa-cash-register', primary: true, sets: ['frontdesk'],
  mount(el) {
    setHtml(el, html`<header><h2 id="h-checkout">Chair checkout</h2><p>Tap services and products, then take M-Pesa, cash, card or a split.</p></header>
      <form id="sale-form" data-needs="canCreate" novalidate autocomplete="off">
      <div class="grid main-side">
        <div class="grid">
          <div class="card"><label class="search">Find a service or product<input type="search" data-key="search" data-r="search" placeholder="Type to filter, Enter adds the first" enterkeyhint="enter"></label>
            <h3 class="tiles-h">${icon('fa-scissors')}Services</h3><div class="tiles" data-r="svc-tiles"></div>
            <h3 class="tiles-h">${icon('fa-box')}Retail products</h3><div class="tiles" data-r="prod-tiles"></div></div>
          <div class="card"><h3>${icon('fa-user-tie')}Client</h3>
            ${clientFieldHtml()}
            <div class="fields two"><label>From booking (optional)<select name="bookingId" data-r="booking" data-key="booking"></select></label></div></div>
        </div>
        <div class="card pay-card" aria-labelledby="pay-h"><h3 id="pay-h">${icon('fa-receipt')}Bill</h3>
          <label class="bill-stylist">Stylist / barber <kbd class="muted small" aria-hidden="true">Alt+S</kbd>
            <select name="stylistId" data-r="stylist" data-key="stylist" aria-keyshortcuts="Alt+S"></select></label>
          <ul class="bill" data-r="bill"></ul>
          <div class="btn-row"><button class="btn small" type="button" data-add="custom:" data-key="add-custom">${icon('fa-plus')}Custom service</button></div>
          <fieldset class="bill-discount" data-need="discount"><legend>Discount on the bill</legend>
            <div class="fields two">
              <label>Discount as<select name="discountMode" data-key="discount-mode"><option value="percent">Percent (%)</option><option value="amount">Amount (KES)</option></select></label>
              <label>Discount<input name="discountValue" data-key="discount-value" type="number" min="0" step="0.01" inputmode="decimal" placeholder="0"></label>
              <label class="span-all">Reason for the discount<input name="discountReason" data-key="discount-reason" maxlength="200" autocomplete="off" placeholder="e.g. Loyal client"></label></div></fieldset>
          <h3 style="margin-top:1rem">${icon('fa-cash-register')}Payment</h3>
          <div class="quick-cash" data-r="quick" role="group" aria-label="Cash received"></div>
          <div class="fields two">
            <label>Cash amount<input name="cashAmountKES" data-key="cash" type="number" min="0" step="0.01" inputmode="decimal" placeholder="0.00"></label>
            <label>Card amount<input name="cardAmountKES" data-key="card" type="number" min="0" step="0.01" inputmode="decimal" placeholder="0.00"></label>
            <label>M-Pesa amount<input name="mpesaAmountKES" data-key="mpesa" type="number" min="0" step="0.01" inputmode="decimal" placeholder="0.00"></label>
            <label>M-Pesa code<input name="mpesaRef" autocomplete="off" autocapitalize="characters" placeholder="e.g. SGH7K2L9QX"></label>
          </div>
          <div class="btn-row mpesa-prompt"><button class="btn small" type="button" data-r="prompt">${icon('fa-mobile-screen')}Send prompt</button>
            <button class="btn small" type="button" data-r="prompt-stop" hidden>${icon('fa-xmark')}Stop</button>
            <span class="muted" data-r="prompt-status" aria-live="polite"></span></div>
          <fieldset class="tips"><legend>Tips (paid on top of the bill)</legend><div data-r="tips"></div>
            <button class="btn small" type="button" data-tip-add data-key="tip-add">${icon('fa-hand-holding-dollar')}Add a tip</button></fieldset>
          <dl class="tally" data-r="tally"></dl>
          <label>Notes<textarea name="notes" rows="2"></textarea></label>
          <div class="stock-warning msg error" data-r="stock-warning" role="alert" tabindex="-1" hidden></div>
          <div class="msg error" data-r="msg" role="alert"></div>
          <div class="charge-bar"><div class="charge-total"><span>Amount due</span><strong data-r="total" aria-live="polite">KES 0.00</strong></div>
            <button class="btn primary charge" type="submit" data-r="submit">${icon('fa-check')}Charge<span class="wide-only" data-r="charge-amount"></span></button>
            <button class="btn" type="button" data-r="clear" aria-label="Clear the bill">${icon('fa-xmark')}<span class="wide-only">Clear</span></button></div>
        </div>
      </div></form>
      <div class="card" data-r="result" hidden style="margin-top:.9rem"></div>`);
    const form = $('#sale-form', el);
    this.client = wireClientField(form);
    form.addEventListener('input', (e) => this.onInput(e));
    form.addEventListener('change', (e) => this.onChange(e));
    form.addEventListener('click', (e) => this.onClick(e));
    form.addEventListener('keydown', (e) => this.onKey(e));
    $('[data-r="clear"]', el).onclick = () => this.reset();
    $('[data-r="prompt"]', el).onclick = () => this.sendPrompt();
    $('[data-r="prompt-stop"]', el).onclick = () => this.prompt && this.prompt.stop();
    form.addEventListener('submit', (e) => { e.preventDefault(); this.submit(); });
    document.addEventListener('keydown', (e) => {
      if (e.code !== 'KeyS' || !e.altKey || e.ctrlKey || e.metaKey || el.hidden) return;
      e.preventDefault();
      $('[data-r="stylist"]', el).focus();
    });
  },
  shown() {
    const pending = this.pendingBooking;
    this.pendingBooking = null;
    if (pending) this.useBooking(String(pending));
    // On the counter PC the search takes the keyboard at once; phones keep their keyboard down.
    if (window.matchMedia('(min-width: 900px)').matches && !pending) requestAnimationFrame(() => $('[data-r="search"]', this.el).focus());
  },
  render(s) {
    const el = this.el;
    const open = s.bookings.filter((b) => b.status === 'BOOKED' || b.status === 'IN_CHAIR');
    setHtml($('[data-r="stylist"]', el), options(inUse(s.stylists), (x) => x.id, (x) => `${x.stylistName} · ${x.chairNo}`, cart.stylistId, 'House / Walk-In'));
    setHtml($('[data-r="booking"]', el), options(open, (b) => b.id, (b) => `${b.bookingNo} · ${b.clientName} · ${b.bookingTime}`, cart.bookingId, 'No booking'));
    this.renderTiles();
    this.renderBill();
  },
  renderTiles() {
    const s = app.S, q = cart.query;
    // Retired services and products stay in the Catalogue but are no longer sold.
    const svcs = inUse(s.services).filter((x) => matches(`${x.serviceName} ${x.category} ${x.serviceCode}`, q));
    const prods = inUse(s.products).filter((x) => matches(`${x.productName} ${x.category} ${x.sku}`, q));
    keepFocus(this.el, () => {
      setHtml($('[data-r="svc-tiles"]', this.el), svcs.length ? html`${svcs.map((x) => tile('service', x))}`
        : html`<p class="muted">${s.services.length ? 'No service matches the search.' : 'No services yet: add them in the Catalogue.'}</p>`);
      setHtml($('[data-r="prod-tiles"]', this.el), prods.length ? html`${prods.map((x) => tile('product', x))}`
        : html`<p class="muted">${s.products.length ? 'No product matches the search.' : 'No retail products yet.'}</p>`);
    });
  },
  renderBill() {
    if (!app.S) return;
    const ctx = { mayPrice: mayPrice(), stylists: stylistChoices() };
    keepFocus(this.el, () => {
      setHtml($('[data-r="bill"]', this.el), cart.lines.length ? html`${cart.lines.map((l) => lineRow(l, ctx))}`
        : html`<li class="muted empty-bill">Nothing on the bill yet. Tap a service or product.</li>`);
      setHtml($('[data-r="tips"]', this.el), tipRows(cart.tips, ctx.stylists));
    });
    this.renderTally();
  },
  /* The bill's sums: what the discount takes off and the tips add, both shown apart from the bill. */
  sums() {
    const form = $('#sale-form', this.el);
    const discount = mayPrice() ? { mode: form.elements.discountMode.value, value: form.elements.discountValue.value, reason: form.elements.discountReason.value } : null;
    return Object.assign(amountDue(subtotal(), discount, cart.tips), { request: discountRequest(discount) });
  },
  renderTally() {
    const form = $('#sale-form', this.el);
    const sums = this.sums(), due = sums.due;
    const n = (name) => Number(form.elements[name].value) || 0;
    const tendered = round2(AMOUNTS.reduce((a, k) => a + n(k), 0));
    $('[data-r="total"]', this.el).textContent = money(due);
    $('[data-r="charge-amount"]', this.el).textContent = due > 0.009 ? ` ${money(due)}` : '';
    const diff = round2(tendered - due);
    setHtml($('[data-r="tally"]', this.el), html`${sums.discount > 0.009 ? html`<dt>Before discount</dt><dd>${money(sums.subtotal)}</dd><dt>Discount</dt><dd data-r="discount-kes">${money(-sums.discount)}</dd>` : ''}
      <dt>Bill total</dt><dd data-r="bill-total">${money(sums.bill)}</dd>
      ${sums.tips > 0.009 ? html`<dt>Tips</dt><dd data-r="tips-kes">${money(sums.tips)}</dd><dt>Amount due</dt><dd data-r="due">${money(due)}</dd>` : ''}
      <dt>Tendered</dt><dd>${money(tendered)}</dd>${diff < -0.009
      ? html`<dt>Still due</dt><dd class="due">${money(-diff)}</dd>` : html`<dt>Change</dt><dd class="change">${money(tendered > 0.009 ? diff : 0)}</dd>`}`);
    keepFocus(this.el, () => setHtml($('[data-r="quick"]', this.el), html`${quickCash(due).map((v, i) => html`<button type="button" class="btn small" data-cash="${v}" data-exact="${i === 0 ? '1' : ''}" data-key="cash-${i}">${i === 0 ? 'Exact ' : ''}${money(v)}</button>`)}`));
    const short = stockShortfalls(productLines(), app.S.products);
    const warn = $('[data-r="stock-warning"]', this.el);
    warn.hidden = !short.length;
    warn.textContent = stockAdvice(short, mayRestock());
  },
  useBooking(id) {
    const b = app.S && app.S.bookings.find((x) => String(x.id) === String(id));
    const form = $('#sale-form', this.el);
    cart.bookingId = b ? String(id) : '';
    if (!b) { this.render(app.S); return; }
    if (b.customerId) this.client.pick({ id: b.customerId, name: b.clientName, phone: b.clientPhone });
    else {
      this.client.clear();
      form.elements.clientName.value = b.clientName;
      form.elements.clientPhone.value = b.clientPhone;
    }
    if (b.stylistId) cart.stylistId = String(b.stylistId);
    if (b.serviceId && !cart.lines.some((l) => l.kind === 'service' && l.id === String(b.serviceId))) addLine('service', b.serviceId);
    this.render(app.S);
  },
  onInput(e) {
    const t = e.target;
    if (t.dataset.r === 'search') { cart.query = t.value; this.renderTiles(); return; }
    if (t.dataset.sf) { this.editShare(t); return; }
    if (t.dataset.tf) { tipOf(t)[t.dataset.tf] = t.value; this.renderTally(); return; }
    if (t.dataset.f) { this.editLine(t); return; }
    if (t.name === 'mpesaRef') t.value = t.value.toUpperCase();
    this.renderTally();
  },
  /* Typing on a line updates its total and shows the reason field once its price differs from
   * the catalogue's; the bill is not redrawn, so the caret stays where it is. */
  editLine(t) {
    const line = lineOf(t);
    line[t.dataset.f] = t.value;
    const row = t.closest('[data-line]');
    $(`[data-total="${line.key}"]`, row).textContent = money(lineTotal(line, mayPrice()));
    const reason = $(`[data-reason="${line.key}"]`, row);
    if (reason) reason.hidden = !needsReason(line, mayPrice());
    this.renderTally();
  },
  editShare(t) {
    const line = lineOf(t);
    line.shares[Number(t.closest('[data-share]').dataset.share)][t.dataset.sf] = t.value;
    const sum = $('[data-share-sum]', t.closest('[data-line]'));
    sum.textContent = shareSumText(line.shares);
    sum.className = `share-sum ${shareSum(line.shares) === 100 ? 'ok' : 'bad'}`;
  },
  onChange(e) {
    const t = e.target;
    if (t.name === 'stylistId') cart.stylistId = t.value;
    if (t.name === 'bookingId') this.useBooking(t.value);
    if (t.dataset.f === 'qty') this.renderBill(); // stock notes follow the quantity
  },
  /* The stylists of a shared line and the tips, added and taken off. */
  onShareOrTipClick(e) {
    const start = e.target.closest('[data-share-start]');
    const add = e.target.closest('[data-share-add]');
    const remove = e.target.closest('[data-share-remove]');
    if (start) {
      const pcts = evenShares(2);
      lineOf(start).shares = [{ stylistId: cart.stylistId, pct: pcts[0] }, { stylistId: '', pct: pcts[1] }];
    } else if (add) {
      const line = lineOf(add);
      line.shares = withAnotherShare(line.shares, '');
    } else if (remove) {
      const line = lineOf(remove);
      line.shares.splice(Number(remove.dataset.shareRemove), 1);
      if (!line.shares.length) line.shares = null; // back to the sale's stylist
    } else if (e.target.closest('[data-tip-add]')) {
      cart.tips.push({ key: ++tipSeq, stylistId: cart.stylistId, amount: '' });
    } else if (e.target.closest('[data-tip-remove]')) {
      cart.tips.splice(cart.tips.indexOf(tipOf(e.target)), 1);
    } else return false;
    this.renderBill();
    return true;
  },
  onClick(e) {
    if (this.onShareOrTipClick(e)) return;
    const add = e.target.closest('[data-add]');
    if (add) {
      const [kind, id] = add.dataset.add.split(':');
      addLine(kind, id);
      this.renderBill();
      if (kind === 'custom') $(`[data-key="name-${lineSeq}"]`, this.el).focus();
      return;
    }
    const step = e.target.closest('[data-step]');
    if (step) {
      const line = cart.lines.find((l) => l.key === Number(step.closest('[data-line]').dataset.line));
      line.qty = Math.max(1, (Number(line.qty) || 0) + Number(step.dataset.step));
      this.renderBill();
      return;
    }
    const rm = e.target.closest('[data-remove]');
    if (rm) {
      const k = Number(rm.dataset.remove);
      const index = cart.lines.findIndex((l) => l.key === k);
      cart.lines.splice(index, 1);
      this.renderBill();
      const next = $$('[data-remove]', this.el)[Math.min(index, cart.lines.length - 1)];
      (next || $('[data-r="search"]', this.el)).focus();
      return;
    }
    const cash = e.target.closest('[data-cash]');
    if (cash) {
      const form = $('#sale-form', this.el);
      const others = round2((Number(form.elements.cardAmountKES.value) || 0) + (Number(form.elements.mpesaAmountKES.value) || 0));
      // "Exact" takes what card and M-Pesa leave; the round amounts are the note the client hands over.
      const amount = cash.dataset.exact ? Math.max(0, round2(this.sums().due - others)) : Number(cash.dataset.cash);
      form.elements.cashAmountKES.value = amount.toFixed(2);
      this.renderTally();
    }
  },
  onKey(e) {
    if (e.key !== 'Enter' || e.isComposing) return;
    const t = e.target;
    if (t.dataset.r === 'search') {
      e.preventDefault();
      const first = $('.tiles .tile', this.el);
      if (t.value.trim() && first) {
        first.click();
        t.value = '';
        cart.query = '';
        this.renderTiles();
      } else if (!t.value.trim()) $('[name="cashAmountKES"]', this.el).focus();
      return;
    }
    // Enter on an empty amount field puts what is still due there instead of sending the form.
    if (AMOUNTS.includes(t.name) && t.value.trim() === '') {
      const form = $('#sale-form', this.el);
      const due = round2(this.sums().due - AMOUNTS.reduce((a, k) => a + (Number(form.elements[k].value) || 0), 0));
      if (due > 0.009) { e.preventDefault(); t.value = due.toFixed(2); this.renderTally(); }
    }
  },
  body() {
    const f = readForm($('#sale-form', this.el));
    const body = {
      customerId: f.customerId, clientName: f.clientName.trim(), clientPhone: f.clientPhone.trim(),
      stylistId: Number(cart.stylistId) || 0, bookingId: Number(cart.bookingId) || 0,
      mpesaAmountKES: f.mpesaAmountKES || 0, cashAmountKES: f.cashAmountKES || 0, cardAmountKES: f.cardAmountKES || 0,
      mpesaRef: f.mpesaRef.trim(), notes: f.notes.trim(),
    };
    const used = [['M-Pesa', body.mpesaAmountKES], ['Cash', body.cashAmountKES], ['Card', body.cardAmountKES]].filter((x) => x[1] > 0.009);
    body.paymentMethod = used.length === 1 ? used[0][0] : used.length ? 'Split' : 'Cash';
    body.services = cart.lines.filter((l) => l.kind !== 'product').map((l) => Object.assign(l.kind === 'custom'
      ? { serviceId: 0, customName: l.customName.trim(), customPriceKES: Number(l.price) || 0, qty: Number(l.qty) || 1 }
      : { serviceId: Number(l.id), qty: Number(l.qty) || 1 }, this.linePrice(l), l.shares ? { stylists: sharesRequest(l.shares) } : {}));
    body.products = cart.lines.filter((l) => l.kind === 'product').map((l) => Object.assign({ productId: Number(l.id), qty: Number(l.qty) || 1 }, this.linePrice(l)));
    const sums = this.sums();
    if (sums.request) body.discount = sums.request;
    const tips = tipsRequest(cart.tips);
    if (tips.length) body.tips = tips;
    return body;
  },
  /* A catalogue line's own price, with its reason when it differs from the catalogue's; nothing
   * for staff who may not change prices, so they are charged the catalogue's. */
  linePrice(l) {
    if (l.kind === 'custom' || !mayPrice() || !(Number(l.price) > 0)) return {};
    return needsReason(l, true) ? { priceKES: Number(l.price), reason: l.reason.trim() } : { priceKES: Number(l.price) };
  },
  async submit() {
    const el = this.el, btn = $('[data-r="submit"]', el), msg = $('[data-r="msg"]', el);
    showMsg(msg, '');
    btn.disabled = true;
    try {
      // Over the shelf the server refuses the sale: read the shelf again (stock may have come in
      // since), and while it is still short send nothing; the warning says what to do instead.
      if (stockShortfalls(productLines(), app.S.products).length) await reload();
      if (stockShortfalls(productLines(), app.S.products).length) {
        const warn = $('[data-r="stock-warning"]', el);
        warn.scrollIntoView({ block: 'nearest' });
        warn.focus({ preventScroll: true });
        return;
      }
      const data = await write('/api/sale', this.body(), msg, ' ', REFUSED_HEADING);
      if (!data) return;
      showMsg(msg, '');
      this.showResult(data);
      this.reset(true);
    } finally { btn.disabled = false; }
  },
  showResult(d) {
    const box = $('[data-r="result"]', this.el);
    box.hidden = false;
    setHtml(box, html`<h3>${icon('fa-circle-check')}Sale recorded · <span class="mono" data-r="receipt-no">${d.receiptNo}</span></h3>
      <dl class="tally">${d.discountKES > 0 ? html`<dt>Discount</dt><dd>${money(-d.discountKES)}</dd>` : ''}<dt>Total</dt><dd>${money(d.totalAmountKES)}</dd>
      ${d.tipsKES > 0 ? html`<dt>Tips</dt><dd data-r="result-tips">${money(d.tipsKES)}</dd>` : ''}<dt>Change to give</dt><dd class="change" data-r="result-change">${money(d.changeGivenKES)}</dd>
      <dt>Commission (${d.commissionPct}%)</dt><dd>${money(d.commissionKES)}</dd></dl>
      <div class="btn-row"><button class="btn primary" type="button" data-p="a4">${icon('fa-print')}Print A4 receipt</button>
        <button class="btn" type="button" data-p="thermal">${icon('fa-receipt')}Print thermal receipt</button>
        <button class="btn" type="button" data-p="new">${icon('fa-plus')}New checkout</button></div>
      <div class="grid two" style="margin-top:.8rem"><div data-r="a4"></div><pre class="thermal" data-r="thermal"></pre></div>`);
    $('[data-r="a4"]', box).appendChild(frameFor(d.receiptHTML || '', 'A4 receipt ' + d.receiptNo));
    $('[data-r="thermal"]', box).textContent = d.thermal80mm || '';
    $('[data-p="a4"]', box).onclick = () => printHtml(d.receiptHTML || '');
    $('[data-p="thermal"]', box).onclick = () => printHtml(thermalHtml(d.thermal80mm || ''));
    $('[data-p="new"]', box).onclick = () => { box.hidden = true; $('[data-r="search"]', this.el).focus(); };
    box.scrollIntoView({ behavior: 'smooth', block: 'start' });
    $('[data-p="a4"]', box).focus({ preventScroll: true });
  },
  /* The M-Pesa prompt: charges the client's phone for exactly the M-Pesa amount and watches the
   * payment. Once verified at that amount its reference becomes the M-Pesa code, which the server
   * checks against the verified payment when the sale is charged. Anything else leaves the code
   * to be typed as before. */
  async sendPrompt() {
    const form = $('#sale-form', this.el), button = $('[data-r="prompt"]', this.el);
    const amount = round2(Number(form.elements.mpesaAmountKES.value) || 0);
    const phone = form.elements.clientPhone.value.trim() || (this.client.picked() || {}).phone || '';
    if (this.prompt) this.prompt.stop();
    if (!(amount > 0)) { this.promptStatus('Enter the M-Pesa amount first.', 'error'); form.elements.mpesaAmountKES.focus(); return; }
    if (!phone) { this.promptStatus('Enter the client\'s phone, or pick a saved client, first.', 'error'); return; }
    button.disabled = true;
    this.promptStatus(`Sending a prompt for ${money(amount)} to ${phone}…`, 'asking');
    let r = null;
    try { r = await post('/api/tavora/customer-paystack/charge', { amount, phone }); } catch (e) { this.promptStatus(`${e.message} Type the M-Pesa code instead.`, 'error'); } finally { button.disabled = false; }
    if (!r) return;
    if (!r.ok || !r.data.reference) { this.promptStatus(`${r.data.error || `The prompt was not sent (HTTP ${r.status}).`} Type the M-Pesa code instead.`, 'error'); return; }
    const reference = r.data.reference, charged = Number(r.data.amount ?? amount), link = safeLink(r.data.authorization_url);
    const waiting = `${r.data.message || 'Prompt sent.'} Waiting for the client to pay ${money(charged)}…`;
    this.promptStatus(waiting, 'pending', link);
    const stop = $('[data-r="prompt-stop"]', this.el);
    stop.hidden = false;
    this.prompt = watchPayment({
      check: async () => (await get('/api/tavora/customer-paystack/verify', { reference })).data,
      outcome: (answer) => paymentOutcome('paystack', charged, answer),
      onUpdate: (answer, result) => { if (!result.done) this.promptStatus(`${waiting} (${result.state})`, 'pending', link); },
      onEnd: (why) => {
        this.prompt = null;
        stop.hidden = true;
        if (why === 'paid') {
          form.elements.mpesaAmountKES.value = charged.toFixed(2);
          form.elements.mpesaRef.value = reference;
          this.renderTally();
          this.promptStatus(`Paid ${money(charged)}, verified: the M-Pesa code is filled in. Charge when ready.`, 'paid');
        } else if (why === 'mismatch') this.promptStatus('The client paid a different amount, so it is not counted here. Type the M-Pesa code instead.', 'error');
        else if (why === 'stopped') this.promptStatus('Stopped watching the prompt. Type the M-Pesa code if the client paid.', 'stopped');
        else if (why === 'timeout') this.promptStatus('No confirmation after 10 minutes. Type the M-Pesa code if the client paid.', 'stopped');
        else this.promptStatus(`The prompt ended (${why}). Type the M-Pesa code if the client paid another way.`, 'error');
      },
    });
  },
  promptStatus(text, state, link) {
    const box = $('[data-r="prompt-status"]', this.el);
    box.dataset.state = state || '';
    box.className = state === 'error' ? 'msg error' : state === 'paid' ? 'msg ok' : 'muted';
    setHtml(box, html`${text}${link ? html` <a href="${link}" target="_blank" rel="noopener noreferrer">Paystack link</a>` : ''}`);
  },
  reset(keepResult) {
    const form = $('#sale-form', this.el);
    if (this.prompt) this.prompt.stop();
    this.promptStatus('', '');
    form.reset();
    Object.assign(cart, { lines: [], tips: [], stylistId: '', bookingId: '', query: '' });
    if (!keepResult) { $('[data-r="result"]', this.el).hidden = true; showMsg($('[data-r="msg"]', this.el), ''); }
    if (app.S) this.render(app.S);
  },
};
