/* Hardware: the printers and GSM modems this PC has, the receipt printer and SMS modem chosen from
 * them, test and receipt prints and the cash drawer. Loads the last scan and the saved choices
 * from the info route when opened; a scan can take several seconds. */
import { get, post } from '../lib/api.js';
import { $, busy, icon, options, showMsg } from '../lib/dom.js';
import { printerChoices, scanOf } from '../lib/hardware.js';
import { html, setHtml } from '../lib/html.js';
import { app } from '../lib/state.js';

const SAVED_CHOICE = { defaultPrinter: '', modemPort: '', modemImei: '', modemModel: '' };

/* Sends one request and shows the server's own message or error in msgEl; the answer's data when
 * it succeeded, else null. */
async function send(path, body, msgEl) {
  let r;
  try { r = await post(path, body); } catch (e) { showMsg(msgEl, e.message, 'error'); return null; }
  if (!r.ok) { showMsg(msgEl, r.data.error || `Request failed (HTTP ${r.status}).`, 'error'); return null; }
  showMsg(msgEl, r.data.message || 'Done.', 'ok');
  return r.data;
}

const statusBadge = (status) => html`<span class="badge ${status === 'Offline' ? 'CANCELLED' : 'COMPLETED'}">${status}</span>`;

export default {
  id: 'hardware', title: 'Hardware', icon: 'fa-print', sets: [], suiteTab: 'hardware',
  mount(el) {
    setHtml(el, html`<header><h2 id="h-hardware">Hardware</h2><p>Receipt printers, the cash drawer and the GSM modem attached to this PC.</p></header>
      <div class="card"><div class="btn-row" style="margin-top:0"><button class="btn primary" type="button" data-r="scan">${icon('fa-rotate')}<span>Scan Connected Hardware Now</span></button></div>
        <p class="muted" data-r="scanned">Loading…</p><p class="msg" data-r="scan-msg" role="status"></p></div>
      <div class="grid" style="margin-top:.9rem">
        <form class="card" id="printers-form" data-needs="canManageSettings"><h3>${icon('fa-print')}Printers</h3><div class="table-wrap" data-r="printers"></div>
          <p data-r="receipt-printer"></p><p class="msg" data-r="printer-msg" role="alert"></p></form>
        <form class="card" id="modems-form" data-needs="canManageSettings"><h3>${icon('fa-mobile-screen')}GSM modems</h3><div class="table-wrap" data-r="modems"></div>
          <p data-r="sms-modem"></p><p class="msg" data-r="modem-msg" role="alert"></p></form>
      </div>
      <form class="card" id="print-form" data-needs="canCreate|canEdit" style="margin-top:.9rem"><h3>${icon('fa-receipt')}Print and cash drawer</h3>
        <div class="fields two"><label>Printer<select name="printerName" data-r="printer"></select></label></div>
        <p class="muted" data-r="last-receipt"></p>
        <div class="btn-row">
          <button class="btn" type="button" data-act="test-page">${icon('fa-print')}<span>Print a test page</span></button>
          <button class="btn" type="button" data-act="last-receipt">${icon('fa-receipt')}<span>Print the last receipt</span></button>
          <button class="btn" type="button" data-act="drawer">${icon('fa-cash-register')}<span>Open the cash drawer</span></button></div>
        <p class="msg" data-r="print-msg" role="alert"></p></form>`);
    const scanButton = $('[data-r="scan"]', el);
    scanButton.onclick = () => busy(scanButton, 'Scanning…', () => this.scanNow());
    $('[data-r="printer"]', el).addEventListener('change', (e) => { this.selected = e.target.value; });
    el.addEventListener('click', (e) => {
      const choose = e.target.closest('[data-choose]');
      if (choose) { e.preventDefault(); this.choose(choose); }
      const act = e.target.closest('[data-act]');
      if (act) busy(act, 'Sending…', () => this.act(act.dataset.act));
    });
    for (const form of el.querySelectorAll('form')) form.addEventListener('submit', (e) => e.preventDefault());
  },
  shown() { this.refresh(); },
  async refresh() {
    let r = null;
    try { r = await get('/api/tavora/info'); } catch { /* shown as not loaded */ }
    if (r && r.ok) {
      this.scan = scanOf(r.data.hardware);
      this.saved = Object.assign({}, SAVED_CHOICE, r.data.integrations);
      this.loadError = '';
    } else this.loadError = r ? (r.data.error || `HTTP ${r.status}`) : 'The salon server cannot be reached.';
    app.render();
  },
  async scanNow() {
    const msg = $('[data-r="scan-msg"]', this.el);
    showMsg(msg, '');
    let r;
    try { r = await post('/api/tavora/hardware/scan', {}); } catch (e) { showMsg(msg, e.message, 'error'); return; }
    if (!r.ok) { showMsg(msg, r.data.error || `The scan failed (HTTP ${r.status}).`, 'error'); return; }
    this.scan = scanOf(r.data);
    app.render();
  },
  /* Saves the receipt printer or the SMS modem through the integration settings. */
  async choose(button) {
    const printer = button.dataset.choose === 'printer';
    const body = printer ? { defaultPrinter: button.dataset.name }
      : { modemPort: button.dataset.port, modemImei: button.dataset.imei, modemModel: button.dataset.model };
    const msg = $(printer ? '[data-r="printer-msg"]' : '[data-r="modem-msg"]', this.el);
    if (!(await send('/api/tavora/integrations', body, msg))) return;
    if (printer) this.selected = body.defaultPrinter;
    await this.refresh();
  },
  async act(what) {
    const msg = $('[data-r="print-msg"]', this.el);
    const printerName = $('[data-r="printer"]', this.el).value;
    showMsg(msg, '');
    if (what === 'drawer') return send('/api/tavora/hardware/cash-drawer', { printerName }, msg);
    if (what === 'test-page') return send('/api/tavora/hardware/print', { printerName }, msg);
    const sale = this.lastSale();
    if (!sale) return showMsg(msg, 'No sale has been recorded yet.', 'error');
    let r;
    try { r = await get('/api/receipt-view', { no: sale.receiptNo }); } catch (e) { return showMsg(msg, e.message, 'error'); }
    if (!r.ok) return showMsg(msg, r.data.error || 'Receipt not found.', 'error');
    // Empty content would print the test page instead, and report it as sent.
    if (!String(r.data.thermal80mm || '').trim()) return showMsg(msg, `Receipt ${sale.receiptNo} has no thermal text to print.`, 'error');
    return send('/api/tavora/hardware/print', { printerName, title: 'Receipt ' + sale.receiptNo, content: r.data.thermal80mm }, msg);
  },
  lastSale() {
    const sales = (app.S && app.S.recentSales) || [];
    return sales[0] || null;
  },
  render() {
    const el = this.el;
    if (!this.scan) {
      setHtml($('[data-r="scanned"]', el), html`${this.loadError || 'Loading…'}`);
      return;
    }
    const { scan, saved } = this;
    setHtml($('[data-r="scanned"]', el), scan.scannedAt ? html`Last scan: ${scan.scannedAt}`
      : html`No scan since the program started. Press Scan Connected Hardware Now to list the printers and modems.`);
    this.renderPrinters(scan.printers, saved.defaultPrinter);
    this.renderModems(scan.modems, saved);
    // The choice buttons are new: let the shell's form guard judge these forms again.
    for (const id of ['#printers-form', '#modems-form']) delete $(id, el).dataset.locked;
    const choices = printerChoices(scan, saved.defaultPrinter);
    if (this.selected == null || !choices.some((c) => c.name === this.selected)) this.selected = saved.defaultPrinter || '';
    setHtml($('[data-r="printer"]', el), options(choices, (c) => c.name, (c) => c.label, this.selected));
    const sale = this.lastSale();
    setHtml($('[data-r="last-receipt"]', el), sale ? html`Last receipt: <b>${sale.receiptNo}</b> · ${sale.clientName || 'Walk-in'}` : html`No sale has been recorded yet.`);
  },
  renderPrinters(printers, chosen) {
    const el = this.el;
    setHtml($('[data-r="printers"]', el), printers.length ? html`<table class="stack"><thead><tr><th>Name</th><th>Port</th><th>Default</th><th>Status</th><th></th></tr></thead><tbody>
      ${printers.map((p) => html`<tr data-printer="${p.name}"><td><b>${p.name}</b>${p.name === chosen ? html` <span class="badge COMPLETED">Receipt printer</span>` : ''}</td>
        <td><span class="mono port">${p.port}</span></td><td>${p.isDefault ? html`${icon('fa-circle-check')}<span>Default</span>` : ''}</td><td>${statusBadge(p.status)}</td>
        <td>${p.name === chosen ? '' : html`<button class="btn small" type="button" data-choose="printer" data-name="${p.name}" aria-label="${`Use ${p.name} for receipts`}">Use for receipts</button>`}</td></tr>`)}</tbody></table>`
      : html`<p class="muted">No printers in the last scan.</p>`);
    setHtml($('[data-r="receipt-printer"]', el), html`Receipt printer: <b>${chosen || 'System default printer'}</b>
      ${chosen ? html` <button class="btn small" type="button" data-choose="printer" data-name="">Use the system default printer</button>` : ''}`);
  },
  renderModems(modems, saved) {
    const el = this.el;
    setHtml($('[data-r="modems"]', el), modems.length ? html`<table class="stack"><thead><tr><th>Model</th><th>Port</th><th>IMEI</th><th>Status</th><th></th></tr></thead><tbody>
      ${modems.map((m) => html`<tr data-modem="${m.port}"><td><b>${m.model}</b>${m.port === saved.modemPort ? html` <span class="badge COMPLETED">SMS modem</span>` : ''}</td>
        <td><span class="mono port">${m.port}</span></td><td class="mono">${m.imei}</td><td>${statusBadge(m.status)}</td>
        <td><button class="btn small" type="button" data-choose="modem" data-port="${m.port}" data-imei="${m.imei}" data-model="${m.model}" aria-label="${`Use the modem on ${m.port} for SMS`}">Use for SMS</button></td></tr>`)}</tbody></table>`
      : html`<p class="muted">No modems in the last scan.</p>`);
    setHtml($('[data-r="sms-modem"]', el), saved.modemPort
      ? html`SMS modem: <b>${saved.modemModel || 'GSM modem'}</b> on <span class="mono port">${saved.modemPort}</span>${saved.modemImei ? html` · IMEI <span class="mono">${saved.modemImei}</span>` : ''}`
      : html`No SMS modem chosen.`);
  },
};
