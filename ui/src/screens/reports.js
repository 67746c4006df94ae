/* Reports: preview, print and download each report, download the sales CSV, and export all of
 * them into the program's folder. The downloads and the export are the figures leaving the
 * program: they are offered to the staff the server lets export (the need their routes declare),
 * and a refusal is shown in words. */
import { get, getFile, post } from '../lib/api.js';
import { download, frameFor, printHtml, viewReceipt } from '../lib/documents.js';
import { $, $$, icon, showRefusal } from '../lib/dom.js';
import { fileNameOf, todayText } from '../lib/format.js';
import { html, setHtml } from '../lib/html.js';
import { salesTable } from './sales_table.js';

const REPORTS = [['daily_closing', 'Daily closing'], ['commissions', 'Stylist commissions'], ['services', 'Top services & retail'], ['clients', 'Client summary']];
const EXPORT_FILES = ['1_daily_closing.html', '2_stylist_commissions.html', '3_top_services_retail.html', '4_client_summary.html', 'salon_sales_summary.csv'];

/* A report fragment as a page of its own, so a saved file opens anywhere. */
const reportPage = (title, body) => String(html`<!doctype html><html><head><meta charset="utf-8"><meta name="viewport" content="width=device-width, initial-scale=1"><title>${title}</title></head><body>`) + body + '</body></html>';

export default {
  id: 'reports', title: 'Reports', icon: 'fa-chart-line', sets: ['frontdesk', 'finance', 'viewer'],
  type: 'daily_closing',
  mount(el) {
    setHtml(el, html`<header><h2 id="h-reports">Reports</h2><p>Preview, print or keep each report as a file; download the sales spreadsheet.</p></header>
      <div class="card"><div class="btn-row" role="group" aria-label="Report" style="margin-top:0">
        ${REPORTS.map(([t, l]) => html`<button class="btn" type="button" data-report="${t}" aria-pressed="false">${l}</button>`)}</div>
        <div class="btn-row">
          <button class="btn" type="button" data-r="print">${icon('fa-print')}Print</button>
          <button class="btn" type="button" data-r="download" data-need="export">${icon('fa-download')}Download this report</button>
          <a class="btn" data-r="csv" href="/api/export/sales.csv" download data-need="export">${icon('fa-file-csv')}Download sales CSV</a>
          <button class="btn primary" type="button" data-r="export" data-need="export">${icon('fa-file-export')}Export all to the PC</button></div>
        <div data-r="export-msg"></div>
        <div data-r="preview" style="margin-top:.8rem"><p class="muted">Choose a report to preview it.</p></div></div>
      <div class="card" style="margin-top:.9rem"><h3>${icon('fa-receipt')}Receipts</h3><div class="table-wrap" data-r="sales"></div></div>`);
    el.addEventListener('click', async (e) => {
      const b = e.target.closest('[data-report]');
      if (b) return this.preview(b.dataset.report);
      const rc = e.target.closest('[data-receipt]');
      if (rc) viewReceipt(rc.dataset.receipt);
    });
    $('[data-r="print"]', el).onclick = () => { if (this.html) printHtml(this.html); };
    $('[data-r="download"]', el).onclick = () => {
      if (!this.html) return;
      const title = REPORTS.find((r) => r[0] === this.type)[1];
      download(reportPage(title, this.html), fileNameOf(`${title} ${todayText()}`, 'html'), 'text/html;charset=utf-8');
    };
    // Fetched here rather than followed, so a refusal is shown instead of a failed download.
    $('[data-r="csv"]', el).addEventListener('click', (e) => { e.preventDefault(); this.downloadCsv(); });
    $('[data-r="export"]', el).onclick = () => this.exportAll();
  },
  shown() { this.preview(this.type); },
  async preview(type) {
    this.type = type;
    for (const b of $$('[data-report]', this.el)) b.setAttribute('aria-pressed', String(b.dataset.report === type));
    const box = $('[data-r="preview"]', this.el);
    try {
      const r = await get('/api/report-preview', { type });
      if (!r.ok) { setHtml(box, html`<p class="msg error">${r.data.error || 'The report could not be built.'}</p>`); return; }
      this.html = r.data.html;
      box.textContent = '';
      box.appendChild(frameFor(r.data.html, 'Report preview'));
    } catch (e) { setHtml(box, html`<p class="msg error">${e.message}</p>`); }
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
    let r;
    try { r = await getFile('/api/export/sales.csv'); } catch (e) { return this.refused('The sales CSV was not downloaded.', e.message); }
    if (!r.ok) return this.refused('The sales CSV was not downloaded.', r.error);
    download(r.blob, r.fileName || fileNameOf(`salon sales ${todayText()}`, 'csv'), 'text/csv;charset=utf-8');
  },
  async exportAll() {
    const box = $('[data-r="export-msg"]', this.el);
    setHtml(box, html`<p class="msg info">Exporting…</p>`);
    let r;
    try { r = await post('/api/export-reports', {}); } catch (e) { return this.refused('Nothing was exported.', e.message); }
    if (!r.ok) return this.refused('Nothing was exported.', r.data.error || 'Export failed.');
    setHtml(box, html`<div class="msg ok" role="status">Exported to <span class="mono" data-r="export-dir">${r.data.exportDir}</span>
      <ul style="margin:.4rem 0 0;font-weight:400">${EXPORT_FILES.map((f) => html`<li class="mono">${f}</li>`)}</ul></div>`);
  },
  render(s) { setHtml($('[data-r="sales"]', this.el), salesTable(s.recentSales)); },
};
