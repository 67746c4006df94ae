/* Catalogue: the team, the service menu and the retail shelf, with restocking. A stylist,
 * service or product that is retired stays listed here, marked, with a way to bring it back;
 * checkout and the booking form no longer offer it. */
import { can } from '../lib/access.js';
import { write } from '../lib/api.js';
import { $, fillForm, icon, readForm, showMsg, toast } from '../lib/dom.js';
import { isRetired, money, qty } from '../lib/format.js';
import { html, setHtml } from '../lib/html.js';
import { app } from '../lib/state.js';

const editForm = (form, rec, label) => {
  fillForm(form, rec);
  form.dataset.editing = '1';
  $('[type="submit"]', form).lastChild.textContent = label;
  $('[data-cancel]', form).hidden = false;
  form.scrollIntoView({ behavior: 'smooth', block: 'center' });
  $('input:not([type="hidden"])', form).focus({ preventScroll: true });
};
const resetForm = (form, label) => {
  form.reset();
  form.elements.id.value = '';
  delete form.dataset.editing;
  $('[type="submit"]', form).lastChild.textContent = label;
  $('[data-cancel]', form).hidden = true;
};

export default {
  id: 'catalogue', title: 'Catalogue', icon: 'fa-list', primary: true, sets: ['finance', 'viewer'],
  mount(el) {
    const cancel = html`<button class="btn" type="button" data-cancel hidden>Cancel edit</button>`;
    setHtml(el, html`<header><h2 id="h-catalogue">Catalogue</h2><p>The team, the service menu and the retail shelf.</p></header>
      <div class="grid">
        <div class="card"><h3>${icon('fa-users')}<span data-r="staff-h">Stylists & barbers</span></h3><div class="table-wrap" data-r="stylists"></div>
          <form id="stylist-form" data-needs="canCreate|canEdit" style="margin-top:.8rem"><input type="hidden" name="id" data-type="number">
            <div class="fields three">
              <label>Full name<input name="stylistName" required></label><label>Phone<input name="phone" type="tel"></label>
              <label>Specialty<input name="specialty" placeholder="Hair & Grooming"></label><label>Chair<input name="chairNo" placeholder="Chair 1"></label>
              <label>Commission %<input name="commissionPct" type="number" min="0" max="100" step="0.01" data-r="pct"></label></div>
            <p class="msg" data-r="msg" role="alert"></p>
            <div class="btn-row"><button class="btn primary" type="submit">${icon('fa-plus')}<span>Add stylist</span></button>${cancel}</div></form></div>
        <div class="card"><h3>${icon('fa-scissors')}Services</h3><div class="table-wrap" data-r="services"></div>
          <form id="service-form" data-needs="canCreate|canEdit" style="margin-top:.8rem"><input type="hidden" name="id" data-type="number">
            <div class="fields three">
              <label>Service name<input name="serviceName" required></label><label>Category<input name="category" placeholder="Hair Styling" list="svc-cats"></label>
              <label>Price (KES)<input name="priceKES" type="number" min="0" step="0.01" inputmode="decimal"></label>
              <label>Duration (minutes)<input name="durationMins" type="number" min="10" step="5" placeholder="45"></label>
              <label>Code<input name="serviceCode" placeholder="Generated when empty"></label></div>
            <datalist id="svc-cats"></datalist>
            <p class="msg" data-r="msg" role="alert"></p>
            <div class="btn-row"><button class="btn primary" type="submit">${icon('fa-plus')}<span>Add service</span></button>${cancel}</div></form></div>
        <div class="card"><h3>${icon('fa-box')}Retail products</h3><div class="table-wrap" data-r="products"></div>
          <form id="product-form" data-needs="canCreate|canEdit" style="margin-top:.8rem"><input type="hidden" name="id" data-type="number">
            <div class="fields three">
              <label>Product name<input name="productName" required></label><label>Category<input name="category" placeholder="Oils & Serums"></label>
              <label>SKU<input name="sku" placeholder="Generated when empty"></label>
              <label>Buying cost (KES)<input name="buyingCostKES" type="number" min="0" step="0.01"></label>
              <label>Selling price (KES)<input name="sellingPriceKES" type="number" min="0" step="0.01"></label>
              <label>Stock on shelf<input name="stockQty" type="number" min="0" step="1"></label>
              <label>Reorder level<input name="reorderLevel" type="number" min="0" step="1" placeholder="5"></label></div>
            <p class="msg" data-r="msg" role="alert"></p>
            <div class="btn-row"><button class="btn primary" type="submit">${icon('fa-plus')}<span>Add product</span></button>${cancel}</div></form></div>
      </div>`);
    const wire = (id, path, label, okText) => {
      const form = $('#' + id, el);
      form.addEventListener('submit', async (e) => {
        e.preventDefault();
        const body = readForm(form);
        if (!body.id) delete body.id;
        const d = await write(path, body, $('[data-r="msg"]', form), okText);
        if (d) { resetForm(form, label); showMsg($('[data-r="msg"]', form), okText, 'ok'); }
      });
      $('[data-cancel]', form).onclick = () => { resetForm(form, label); showMsg($('[data-r="msg"]', form), ''); };
    };
    wire('stylist-form', '/api/stylist', 'Add stylist', 'Stylist saved.');
    wire('service-form', '/api/service', 'Add service', 'Service saved.');
    wire('product-form', '/api/product', 'Add product', 'Product saved.');
    el.addEventListener('click', async (e) => {
      const b = e.target.closest('[data-edit]');
      if (b) {
        const [kind, id] = b.dataset.edit.split(':');
        const list = { stylist: app.S.stylists, service: app.S.services, product: app.S.products }[kind];
        const rec = list.find((x) => String(x.id) === id);
        if (rec) editForm($(`#${kind}-form`, el), rec, 'Save changes');
        return;
      }
      const retire = e.target.closest('[data-retire]');
      if (retire) {
        const [kind, id, name] = [retire.dataset.retire, Number(retire.dataset.id), retire.dataset.name];
        const retired = retire.dataset.to === 'retired';
        await write('/api/retire', { kind, id, retired }, null, retired ? `${name} is retired.` : `${name} is back.`);
        return;
      }
      const r = e.target.closest('[data-restock]');
      if (r) {
        const input = $(`#restock-${r.dataset.restock}`, el);
        const add = Number(input.value);
        if (!(add > 0)) { input.focus(); return toast('Enter the quantity received first.', 'error'); }
        await write('/api/product', { id: Number(r.dataset.restock), addQty: add }, null, 'Stock added.');
      }
    });
  },
  render(s) {
    const el = this.el;
    $('[data-r="staff-h"]', el).textContent = `Team (${s.settings.staffLabel || 'Stylist / Barber'})`;
    const pct = $('[data-r="pct"]', el);
    pct.placeholder = String(s.settings.defaultCommissionPct);
    setHtml($('#svc-cats', el), [...new Set(s.services.map((x) => x.category))].map((c) => html`<option value="${c}">`));
    const mayRetire = can('canEdit');
    const nameOf = (x) => x.stylistName || x.serviceName || x.productName;
    const retireBtn = (kind, x) => (!mayRetire ? '' : isRetired(x)
      ? html`<button class="btn small" type="button" data-retire="${kind}" data-id="${x.id}" data-name="${nameOf(x)}" data-to="active" aria-label="${`Bring back ${nameOf(x)}`}">${icon('fa-rotate-left')}Bring back</button>`
      : html`<button class="btn small" type="button" data-retire="${kind}" data-id="${x.id}" data-name="${nameOf(x)}" data-to="retired" aria-label="${`Retire ${nameOf(x)}`}">${icon('fa-box-archive')}Retire</button>`);
    const edit = (kind, x) => html`<div class="actions"><button class="btn small" type="button" data-edit="${kind}:${x.id}" aria-label="Edit ${nameOf(x)}">${icon('fa-pen')}Edit</button>${retireBtn(kind, x)}</div>`;
    const mark = (x) => (isRetired(x) ? html` <span class="badge retired">Retired</span>` : '');
    const rowClass = (x) => (isRetired(x) ? 'retired' : '');
    setHtml($('[data-r="stylists"]', el), s.stylists.length ? html`<table class="stack"><thead><tr><th>Name</th><th>Chair</th><th>Specialty</th><th class="num">Comm. %</th><th class="num">Sales</th>
      <th class="num">Service revenue</th><th class="num">Earned</th><th class="num">Paid</th><th class="num">Balance due</th><th></th></tr></thead><tbody>
      ${s.stylists.map((x) => html`<tr class="${rowClass(x)}" data-stylist="${x.id}"><td><b>${x.stylistName}</b>${mark(x)}<br><small class="muted">${x.phone}</small></td><td>${x.chairNo}</td><td>${x.specialty}</td>
        <td class="num">${x.commissionPct}</td><td class="num">${x.salesCount}</td><td class="num">${money(x.serviceRevenueKES)}</td>
        <td class="num">${money(x.earnedCommissionKES)}</td><td class="num">${money(x.paidCommissionKES)}</td><td class="num"><b>${money(x.balanceDueKES)}</b></td>
        <td>${edit('stylist', x)}</td></tr>`)}</tbody></table>` : html`<p class="empty">No stylists yet: add the first one below.</p>`);
    setHtml($('[data-r="services"]', el), s.services.length ? html`<table class="stack"><thead><tr><th>Code</th><th>Service</th><th>Category</th><th class="num">Price</th><th class="num">Minutes</th><th></th></tr></thead><tbody>
      ${s.services.map((x) => html`<tr class="${rowClass(x)}" data-service="${x.id}"><td class="mono">${x.serviceCode}</td><td><b>${x.serviceName}</b>${mark(x)}</td><td>${x.category}</td>
        <td class="num">${money(x.priceKES)}</td><td class="num">${x.durationMins}</td><td>${edit('service', x)}</td></tr>`)}</tbody></table>`
      : html`<p class="empty">No services yet.</p>`);
    setHtml($('[data-r="products"]', el), s.products.length ? html`<table class="stack"><thead><tr><th>SKU</th><th>Product</th><th class="num">Cost</th><th class="num">Price</th>
      <th class="num">Stock</th><th class="num">Reorder</th><th class="num">Sold</th><th>Restock</th><th></th></tr></thead><tbody>
      ${s.products.map((x) => html`<tr class="${isRetired(x) ? 'retired' : x.isLowStock ? 'low' : ''}" data-product="${x.id}"><td class="mono">${x.sku}</td><td><b>${x.productName}</b>${mark(x)} ${x.isLowStock ? html`<span class="badge low">Low stock</span>` : ''}<br><small class="muted">${x.category}</small></td>
        <td class="num">${money(x.buyingCostKES)}</td><td class="num">${money(x.sellingPriceKES)}</td><td class="num"><b>${qty(x.stockQty)}</b></td>
        <td class="num">${qty(x.reorderLevel)}</td><td class="num">${qty(x.soldQty)}</td>
        <td><div class="actions"><label class="sr-only" for="restock-${x.id}">Quantity received for ${x.productName}</label>
          <input id="restock-${x.id}" type="number" min="1" step="1" style="width:80px;min-height:34px" placeholder="+ qty">
          <button class="btn small" type="button" data-restock="${x.id}">${icon('fa-plus')}Add</button></div></td>
        <td>${edit('product', x)}</td></tr>`)}</tbody></table>` : html`<p class="empty">No retail products yet.</p>`);
  },
};
