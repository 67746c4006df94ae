/* Customers: the saved customers counter staff recall by name, phone or NFC tag. A searchable
 * list, a form to add or edit one, and delete with confirmation (shown only to staff who may
 * delete). Loads its own list from the customers route. */
import { get, post } from '../lib/api.js';
import { can } from '../lib/access.js';
import { $, fillForm, icon, readForm, showMsg } from '../lib/dom.js';
import { html, setHtml } from '../lib/html.js';
import { matchCustomers } from '../lib/payments.js';

const PATH = '/api/tavora/customers';
const EMPTY = { id: '', name: '', phone: '', email: '', kraPin: '', address: '', nfcTag: '', notes: '' };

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
          </div>
          <p class="msg" data-r="msg" role="alert"></p>
          <div class="btn-row"><button class="btn primary" type="submit">${icon('fa-check')}<span>Save customer</span></button>
            <button class="btn" type="button" data-r="new">${icon('fa-plus')}<span>New customer</span></button></div></form>
      </div>`);
    const form = $('#customer-form', el);
    form.addEventListener('submit', (e) => { e.preventDefault(); this.save(form); });
    $('[data-r="new"]', el).onclick = () => this.edit(EMPTY);
    $('[data-r="search"]', el).addEventListener('input', () => this.renderList());
    $('[data-r="list"]', el).addEventListener('click', (e) => {
      const b = e.target.closest('[data-edit],[data-delete]');
      if (!b) return;
      const customer = (this.customers || []).find((c) => c.id === (b.dataset.edit ?? b.dataset.delete));
      if (!customer) return;
      if (b.dataset.edit != null) this.edit(customer);
      else this.remove(customer);
    });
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
        <td>${mayEdit ? html`<button class="btn small" type="button" data-edit="${c.id}" aria-label="${`Edit ${c.name}`}">${icon('fa-pen')}Edit</button>` : ''}
          ${mayDelete ? html`<button class="btn small danger" type="button" data-delete="${c.id}" aria-label="${`Delete ${c.name}`}">${icon('fa-trash')}Delete</button>` : ''}</td></tr>`)}</tbody></table>`
      : html`<p class="muted">${query.trim() ? 'No saved customer matches.' : 'No saved customers yet.'}</p>`);
  },
  render() { this.renderList(); },
};
