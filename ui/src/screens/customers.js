/* Customers: the saved customers counter staff recall by name, phone or NFC tag. A searchable
 * list, a form to add or edit one (with the client's consent to reminders and marketing), delete
 * with confirmation (shown only to staff who may delete), and each client's card: visits and
 * spend, the sales with their receipts, upcoming bookings and the journal of notes. Loads its
 * own list from the customers route. */
import { get, post } from '../lib/api.js';
import { can } from '../lib/access.js';
import { viewReceipt } from '../lib/documents.js';
import { refundAction } from '../lib/refund_form.js';
import { $, fillForm, icon, readForm, showMsg } from '../lib/dom.js';
import { money } from '../lib/format.js';
import { html, setHtml } from '../lib/html.js';
import { matchCustomers } from '../lib/payments.js';

const PATH = '/api/tavora/customers';
const EMPTY = { id: '', name: '', phone: '', email: '', kraPin: '', address: '', nfcTag: '', notes: '', consentReminders: false, consentMarketing: false };

export default {
  id: 'customers', title: 'Customers', icon: 'fa-users', sets: [], suiteTab: 'customers',
  mount(el) {
    setHtml(el, html`<header><h2 id="h-customers">Customers</h2><p>Saved customers for instant recall at the counter.</p></header>
      <div class="grid two">
        <div class="card"><h3>${icon('fa-list')}Saved customers</h3>
          <label>Search<input data-r="search" type="search" autocomplete="off" placeholder="Name, phone or NFC tag"></label>
          <div class="table-wrap" data-r="list"><p class="muted">Loading…</p></div><p class="msg" data-r="list-msg" role="alert"></p></div>
        <form class="card" id="customer-form" data-needs="canCreate|canEdit"><h3 data-r="form-title">${icon('fa-plus')}New customer</h3>
          <input type="hidden" name="id">
          <div class="fields two">
            <label>Name<input name="name" required autocomplete="off"></label>
            <label>Phone<input name="phone" autocomplete="off" inputmode="tel"></label>
            <label>E-mail<input name="email" type="email" autocomplete="off"></label>
            <label>KRA PIN<input name="kraPin" autocomplete="off"></label>
            <label>Address<input name="address" autocomplete="off"></label>
            <label>NFC tag<input name="nfcTag" autocomplete="off"></label>
            <label>Notes<textarea name="notes" rows="2"></textarea></label>
            <label class="check"><input type="checkbox" name="consentReminders">Agrees to appointment reminders</label>
            <label class="check"><input type="checkbox" name="consentMarketing">Agrees to offers and news</label>
          </div>
          <p class="msg" data-r="msg" role="alert"></p>
          <div class="btn-row"><button class="btn primary" type="submit">${icon('fa-check')}<span>Save customer</span></button>
            <button class="btn" type="button" data-r="new">${icon('fa-plus')}<span>New customer</span></button></div></form>
      </div>
      <section class="card" data-r="card" aria-labelledby="client-card-h" hidden style="margin-top:.9rem"></section>`);
    const form = $('#customer-form', el);
    form.addEventListener('submit', (e) => { e.preventDefault(); this.save(form); });
    $('[data-r="new"]', el).onclick = () => this.edit(EMPTY);
    $('[data-r="search"]', el).addEventListener('input', () => this.renderList());
    $('[data-r="list"]', el).addEventListener('click', (e) => {
      const b = e.target.closest('[data-edit],[data-delete],[data-card]');
      if (!b) return;
      const customer = (this.customers || []).find((c) => c.id === (b.dataset.edit ?? b.dataset.delete ?? b.dataset.card));
      if (!customer) return;
      if (b.dataset.card != null) this.openCard(customer.id);
      else if (b.dataset.edit != null) this.edit(customer);
      else this.remove(customer);
    });
    const card = $('[data-r="card"]', el);
    card.addEventListener('click', (e) => {
      const receipt = e.target.closest('[data-receipt]');
      if (receipt) viewReceipt(receipt.dataset.receipt, refundAction);
      else if (e.target.closest('[data-r="card-close"]')) { card.hidden = true; this.cardId = ''; }
    });
    card.addEventListener('submit', (e) => { e.preventDefault(); this.addNote(e.target); });
  },
  shown() { this.load(); },
  async load() {
    // A save or delete answered while this read was out carries the newer list: keep that one.
    const asked = this.changes = (this.changes || 0) + 1;
    let r = null;
    try { r = await get(PATH); } catch (e) { showMsg($('[data-r="list-msg"]', this.el), e.message, 'error'); }
    if (asked !== this.changes) return;
    if (r && !r.ok) showMsg($('[data-r="list-msg"]', this.el), r.data.error || `HTTP ${r.status}`, 'error');
    this.setList(r && r.ok ? r.data.customers : this.customers);
  },
  setList(list) {
    this.changes = (this.changes || 0) + 1;
    this.customers = (Array.isArray(list) ? list : []).filter((c) => c && typeof c === 'object');
    this.renderList();
  },
  edit(customer) {
    const form = $('#customer-form', this.el);
    fillForm(form, Object.assign({}, EMPTY, customer));
    setHtml($('[data-r="form-title"]', form), customer.id ? html`${icon('fa-pen')}Edit ${customer.name}` : html`${icon('fa-plus')}New customer`);
    showMsg($('[data-r="msg"]', form), '');
    form.elements.name.focus();
  },
  async save(form) {
    const msg = $('[data-r="msg"]', form);
    let r;
    try { r = await post(PATH, readForm(form)); } catch (e) { showMsg(msg, e.message, 'error'); return; }
    if (!r.ok) { showMsg(msg, r.data.error || `Not saved (HTTP ${r.status}).`, 'error'); return; }
    this.setList(r.data.customers);
    this.edit(EMPTY);
    showMsg(msg, r.data.message || 'Saved.', 'ok');
  },
  async remove(customer) {
    const msg = $('[data-r="list-msg"]', this.el);
    if (!window.confirm(`Delete the saved customer ${customer.name}?`)) return;
    let r;
    try { r = await post(PATH, { action: 'delete', id: customer.id }); } catch (e) { showMsg(msg, e.message, 'error'); return; }
    if (!r.ok) { showMsg(msg, r.data.error || `Not deleted (HTTP ${r.status}).`, 'error'); return; }
    this.setList(r.data.customers);
    showMsg(msg, `${customer.name} was deleted.`, 'ok');
  },
  renderList() {
    const el = this.el;
    if (!this.customers) return;
    const query = $('[data-r="search"]', el).value;
    const shown = query.trim() ? matchCustomers(this.customers, query) : this.customers;
    const mayEdit = can('canCreate') || can('canEdit'), mayDelete = can('canDelete');
    setHtml($('[data-r="list"]', el), shown.length ? html`<table class="stack"><thead><tr><th>Name</th><th>Phone</th><th>NFC tag</th><th>Saved</th><th></th></tr></thead><tbody>
      ${shown.map((c) => html`<tr data-customer="${c.id}"><td><b>${c.name}</b>${c.email ? html`<br><span class="muted">${c.email}</span>` : ''}</td>
        <td>${c.phone}</td><td class="mono">${c.nfcTag}</td><td>${c.updatedAt}</td>
        <td><button class="btn small" type="button" data-card="${c.id}" aria-label="${`Open the card of ${c.name}`}">${icon('fa-eye')}Card</button>
          ${mayEdit ? html`<button class="btn small" type="button" data-edit="${c.id}" aria-label="${`Edit ${c.name}`}">${icon('fa-pen')}Edit</button>` : ''}
          ${mayDelete ? html`<button class="btn small danger" type="button" data-delete="${c.id}" aria-label="${`Delete ${c.name}`}">${icon('fa-trash')}Delete</button>` : ''}</td></tr>`)}</tbody></table>`
      : html`<p class="muted">${query.trim() ? 'No saved customer matches.' : 'No saved customers yet.'}</p>`);
  },
  /* Opens (or refreshes) the card of the client with this id. */
  async openCard(id) {
    const box = $('[data-r="card"]', this.el);
    this.cardId = id;
    const asked = this.cardAsks = (this.cardAsks || 0) + 1;
    let r = null, error = '';
    try { r = await get('/api/client', { id }); } catch (e) { error = e.message; }
    if (asked !== this.cardAsks) return; // another card was opened meanwhile
    if (r && !r.ok) error = r.data.error || `The card could not be read (HTTP ${r.status}).`;
    box.hidden = false;
    if (error) {
      setHtml(box, html`<h3 id="client-card-h">Client card</h3><p class="msg error" role="alert">${error}</p>`);
      return;
    }
    setHtml(box, clientCard(r.data, can('canCreate')));
    box.scrollIntoView({ behavior: 'smooth', block: 'start' });
  },
  async addNote(form) {
    const msg = $('[data-r="note-msg"]', form), button = $('[type="submit"]', form);
    button.disabled = true;
    let r = null;
    try { r = await post('/api/client-note', { customerId: this.cardId, text: form.elements.text.value }); } catch (e) { showMsg(msg, e.message, 'error'); } finally { button.disabled = false; }
    if (!r) return;
    if (!r.ok) { showMsg(msg, r.data.error || `The note was not added (HTTP ${r.status}).`, 'error'); return; }
    await this.openCard(this.cardId);
    showMsg($('[data-r="note-msg"]', this.el), 'Note added.', 'ok');
  },
  render() { this.renderList(); },
};

const figure = (label, value) => html`<div><dt>${label}</dt><dd>${value}</dd></div>`;

/* The card's content from the client route's answer. */
function clientCard(d, mayNote) {
  const c = d.customer || {};
  const consent = [c.consentReminders ? 'reminders' : '', c.consentMarketing ? 'offers and news' : ''].filter(Boolean);
  const history = Array.isArray(d.history) ? d.history : [], upcoming = Array.isArray(d.upcoming) ? d.upcoming : [];
  const journal = Array.isArray(d.journal) ? d.journal : [];
  return html`<div class="btn-row" style="justify-content:space-between;margin:0"><h3 id="client-card-h">${icon('fa-user-tie')}${c.name}</h3>
      <button class="btn small" type="button" data-r="card-close">${icon('fa-xmark')}Close card</button></div>
    <p class="muted">${[c.phone, c.email].filter(Boolean).join(' · ')}${consent.length ? ` · agrees to ${consent.join(' and ')}` : ' · no consent to messages'}</p>
    <dl class="figures" data-r="figures">${figure('Visits', d.visits)}${figure('Lifetime spend', money(d.lifetimeSpendKES))}
      ${figure('First visit', d.firstVisit || '—')}${figure('Last visit', d.lastVisit || '—')}
      ${figure('Favourite stylist', d.favouriteStylist || '—')}${figure('No-shows', d.noShows)}</dl>
    <div class="grid two">
      <div><h4>Visits</h4>${history.length ? html`<div class="table-wrap"><table class="stack" data-r="history"><thead><tr><th>Receipt</th><th>Date</th><th>Items</th><th>Stylist</th><th class="num">Total</th></tr></thead><tbody>
        ${history.map((h) => html`<tr><td><button class="btn small" type="button" data-receipt="${h.receiptNo}" aria-label="${`View receipt ${h.receiptNo}`}">${icon('fa-receipt')}${h.receiptNo}</button></td>
          <td>${h.date}</td><td>${h.items}</td><td>${h.stylist}</td><td class="num">${money(h.totalKES)}</td></tr>`)}</tbody></table></div>`
        : html`<p class="muted">No visits yet.</p>`}
        <h4>Upcoming bookings</h4>${upcoming.length ? html`<ul data-r="upcoming">${upcoming.map((b) => html`<li><span class="mono">${b.date} ${b.time}</span> · ${b.service}${b.stylist ? ` with ${b.stylist}` : ''} <small class="muted">${b.bookingNo}</small></li>`)}</ul>`
          : html`<p class="muted">No upcoming bookings.</p>`}</div>
      <div><h4>Journal</h4>
        ${mayNote ? html`<form data-r="note-form"><label>Add a note<textarea name="text" rows="2" maxlength="2000" placeholder="e.g. Prefers a low fade; allergic to ammonia dyes"></textarea></label>
          <p class="msg" data-r="note-msg" role="alert"></p>
          <div class="btn-row"><button class="btn primary small" type="submit">${icon('fa-plus')}Add note</button></div></form>` : ''}
        ${journal.length ? html`<ol class="journal" data-r="journal">${journal.map((n) => html`<li><small class="muted">${n.at}${n.author ? ` · ${n.author}` : ''}</small><br>${n.text}</li>`)}</ol>`
          : html`<p class="muted">No notes yet.</p>`}</div>
    </div>`;
}
