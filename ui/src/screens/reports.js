/* Reports for a period of days: preview, print or keep each report as a file, download the
 * period's sales spreadsheet, and export them all into the program's folder. The period is chosen
 * by its two dates or a quick choice, and starts as today, which is asked without dates (the
 * export's undated names and the whole sales book, as before periods). The downloads and the export are the
 * figures leaving the program: they are offered to the staff the server lets export (the need
 * their routes declare), and a refusal is shown in words. */
import { get, getFile, post } from '../lib/api.js';
import { download, frameFor, printHtml, viewReceipt } from '../lib/documents.js';
import { openRefund, refundAction } from '../lib/refund_form.js';
import { $, $$, icon, showRefusal } from '../lib/dom.js';
import { fileNameOf, todayText } from '../lib/format.js';
import { html, setHtml } from '../lib/html.js';
import { QUICK_PERIODS, TODAY_FILES, periodFileNames, periodQuery, quickPeriod } from '../lib/periods.js';
import { salesTable } from './sales_table.js';

const REPORTS = [['daily_closing', 'Daily closing'], ['commissions', 'Stylist commissions'], ['services', 'Top services & retail'],
  ['clients', 'Client summary'], ['period_summary', 'Period summary'], ['stylist_statement', 'Stylist statements']];

/* A report fragment as a page of its own, so a saved file opens anywhere. */
const reportPage = (title, body) => String(html`<!doctype html><html><head><meta charset="utf-8"><meta name="viewport" content="width=device-width, initial-scale=1"><title>${title}</title></head><body>`) + body + '</body></html>';
const periodText = (p) => (p.from === p.to ? p.from : `${p.from} to ${p.to}`);

export default {
  id: 'reports', title: 'Reports', icon: 'fa-chart-line', sets: ['frontdesk', 'finance', 'viewer'],
  type: 'daily_closing',
  choice: 'today',
  mount(el) {
    setHtml(el, html`<header><h2 id="h-reports">Reports</h2><p>Choose a period, then preview, print or keep each report as a file; download the period's sales spreadsheet.</p></header>
      <div class="card"><h3>${icon('fa-calendar-days')}Period</h3>
        <div class="btn-row" role="group" aria-label="Quick periods" style="margin-top:0">
          ${QUICK_PERIODS.map(([choice, label]) => html`<button class="btn small" type="button" data-quick="${choice}" aria-pressed="false">${label}</button>`)}</div>
        <div class="fields two period-dates">
          <label>From<input type="date" data-r="from" required></label>
          <label>To<input type="date" data-r="to" required></label></div>
        <h3 style="margin-top:1rem">${icon('fa-chart-line')}Report</h3>
        <div class="btn-row" role="group" aria-label="Report" style="margin-top:0">
        ${REPORTS.map(([t, l]) => html`<button class="btn" type="button" data-report="${t}" aria-pressed="false">${l}</button>`)}</div>
        <div class="btn-row">
          <button class="btn" type="button" data-r="print">${icon('fa-print')}Print</button>
          <button class="btn" type="button" data-r="download" data-need="export">${icon('fa-download')}Download this report</button>
          <a class="btn" data-r="csv" href="/api/export/sales.csv" download data-need="export">${icon('fa-file-csv')}Download sales CSV</a>
          <button class="btn primary" type="button" data-r="export" data-need="export">${icon('fa-file-export')}Export all to the PC</button></div>
        <p class="muted small" data-r="today-note" data-need="export">Today's spreadsheet and export hold every sale, as they always have; choose another period to keep only its sales.</p>
        <div data-r="export-msg"></div>
        <div data-r="preview" style="margin-top:.8rem"><p class="muted">Choose a report to preview it.</p></div></div>
      <div class="card" style="margin-top:.9rem"><h3>${icon('fa-receipt')}Receipts</h3><div class="table-wrap" data-r="sales"></div></div>`);
    el.addEventListener('click', async (e) => {
      const b = e.target.closest('[data-report]');
      if (b) return this.preview(b.dataset.report);
      const q = e.target.closest('[data-quick]');
      if (q) return this.choose(q.dataset.quick);
      const rc = e.target.closest('[data-receipt]');
      if (rc) viewReceipt(rc.dataset.receipt, refundAction);
      const refund = e.target.closest('[data-refund]');
      if (refund) openRefund(refund.dataset.refund);
    });
    for (const end of ['from', 'to']) $(`[data-r="${end}"]`, el).addEventListener('change', () => this.datesTyped());
    $('[data-r="print"]', el).onclick = () => { if (this.html) printHtml(this.html); };
    $('[data-r="download"]', el).onclick = () => {
      if (!this.html) return;
      const title = REPORTS.find((r) => r[0] === this.type)[1];
      download(reportPage(`${title} ${periodText(this.shownPeriod)}`, this.html), fileNameOf(`${title} ${periodText(this.shownPeriod)}`, 'html'), 'text/html;charset=utf-8');
    };
    // Fetched here rather than followed, so a refusal is shown instead of a failed download.
    $('[data-r="csv"]', el).addEventListener('click', (e) => { e.preventDefault(); this.downloadCsv(); });
    $('[data-r="export"]', el).onclick = () => this.exportAll();
  },
  shown() {
    // A quick choice follows the calendar: "Today" opened tomorrow is tomorrow.
    if (this.choice || !this.period) this.choose(this.choice || 'today');
    else this.preview(this.type);
  },
  choose(choice) {
    this.choice = choice;
    this.period = quickPeriod(choice, todayText());
    $('[data-r="from"]', this.el).value = this.period.from;
    $('[data-r="to"]', this.el).value = this.period.to;
    this.preview(this.type);
  },
  datesTyped() {
    this.choice = '';
    this.period = { from: $('[data-r="from"]', this.el).value, to: $('[data-r="to"]', this.el).value };
    this.preview(this.type);
  },
  query() { return periodQuery(this.period, todayText()); },
  async preview(type) {
    this.type = type;
    for (const b of $$('[data-report]', this.el)) b.setAttribute('aria-pressed', String(b.dataset.report === type));
    for (const b of $$('[data-quick]', this.el)) b.setAttribute('aria-pressed', String(b.dataset.quick === this.choice));
    $('[data-r="today-note"]', this.el).classList.toggle('gone', !!this.query().from);
    const box = $('[data-r="preview"]', this.el);
    // Only the newest request draws: an older one answering late would show another period.
    const asked = (this.asked = (this.asked || 0) + 1);
    const period = { ...this.period };
    let r;
    try { r = await get('/api/report-preview', { type, ...this.query() }); } catch (e) { r = { ok: false, data: { error: e.message } }; }
    if (asked !== this.asked) return;
    if (!r.ok) {
      this.html = '';
      setHtml(box, html`<p class="msg error" data-r="preview-error">${r.data.error || 'The report could not be built.'}</p>`);
      return;
    }
    this.html = r.data.html;
    this.shownPeriod = period;
    box.textContent = '';
    box.appendChild(frameFor(r.data.html, `${REPORTS.find((x) => x[0] === type)[1]}, ${periodText(period)}`));
  },
  /* A refusal in the message area: what did not happen, then the server's words. */
  refused(heading, text) {
    const p = document.createElement('p');
    p.setAttribute('role', 'alert');
    showRefusal(p, heading, text);
    $('[data-r="export-msg"]', this.el).replaceChildren(p);
  },
  async downloadCsv() {
    setHtml($('[data-r="export-msg"]', this.el), html``);
    const query = this.query();
    let r;
    try { r = await getFile('/api/export/sales.csv', query); } catch (e) { return this.refused('The sales CSV was not downloaded.', e.message); }
    if (!r.ok) return this.refused('The sales CSV was not downloaded.', r.error);
    download(r.blob, r.fileName || (query.from ? `salon_sales_${query.from}_${query.to}.csv` : `salon_sales_${todayText()}.csv`), 'text/csv;charset=utf-8');
  },
  async exportAll() {
    const box = $('[data-r="export-msg"]', this.el);
    const period = { ...this.period }, query = this.query();
    setHtml(box, html`<p class="msg info">Exporting…</p>`);
    let r;
    try { r = await post('/api/export-reports', query); } catch (e) { return this.refused('Nothing was exported.', e.message); }
    if (!r.ok) return this.refused('Nothing was exported.', r.data.error || 'Export failed.');
    const files = Array.isArray(r.data.files) ? r.data.files : query.from ? periodFileNames(REPORTS.map((x) => x[0]), period) : TODAY_FILES;
    setHtml(box, html`<div class="msg ok" role="status">Exported ${periodText(period)} to <span class="mono" data-r="export-dir">${r.data.exportDir}</span>
      <ul style="margin:.4rem 0 0;font-weight:400" data-r="export-files">${files.map((f) => html`<li class="mono">${f}</li>`)}</ul></div>`);
  },
  render(s) { setHtml($('[data-r="sales"]', this.el), salesTable(s.recentSales)); },
};
