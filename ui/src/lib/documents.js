/* Receipts, vouchers and reports: shown in sandboxed frames without scripts, printed from there,
 * and saved as files for phones that keep them. */
import { get } from './api.js';
import { $, icon, toast } from './dom.js';
import { fileNameOf } from './format.js';
import { html, setHtml } from './html.js';

export function frameFor(content, title) {
  const f = document.createElement('iframe');
  f.className = 'doc-frame';
  f.title = title;
  f.setAttribute('sandbox', 'allow-same-origin allow-modals');
  f.srcdoc = content;
  f.onload = () => {
    fitFrame(f);
    if (window.ResizeObserver) new ResizeObserver(() => fitFrame(f)).observe(f);
  };
  return f;
}
/* A4 documents are wider than a phone: lay the page out at paper width and zoom it out (down to a
 * third) so the whole page shows, as it will print. A page shorter than the frame (a receipt
 * zoomed out on a phone) makes the frame its own height, so no blank band is left under it; a
 * longer one scrolls inside the frame's usual height. */
const PAGE_PX = 760;
function fitFrame(f) {
  const root = f.contentDocument && f.contentDocument.documentElement;
  if (!root || !f.clientWidth) return;
  root.style.zoom = '';
  f.style.height = '';
  f.style.minHeight = '';
  root.style.minWidth = f.clientWidth < PAGE_PX ? PAGE_PX + 'px' : '';
  const need = root.scrollWidth;
  if (need > f.clientWidth + 1) root.style.zoom = String(Math.max(0.33, f.clientWidth / need));
  const pageHeight = Math.ceil(root.getBoundingClientRect().height); // as zoomed
  if (pageHeight > 0 && pageHeight < f.clientHeight) {
    f.style.minHeight = '0';
    f.style.height = pageHeight + f.offsetHeight - f.clientHeight + 'px'; // its border around the page
  }
}
export function printHtml(content) {
  const f = document.createElement('iframe');
  f.setAttribute('sandbox', 'allow-same-origin allow-modals');
  f.className = 'print-frame';
  f.style.cssText = 'position:fixed;width:0;height:0;border:0;right:0;bottom:0';
  f.srcdoc = content;
  f.onload = () => {
    try { f.contentWindow.focus(); f.contentWindow.print(); } catch { toast('Printing is not available in this window.', 'error'); }
    setTimeout(() => f.remove(), 60000);
  };
  document.body.appendChild(f);
}

/* The 42-column receipt as a page for an 80 mm roll: the page is as long as the text (a roll has
 * no fixed length, and "80mm auto" is no valid page size). 10.5px monospace fits 42 columns in
 * the 74 mm between the side margins. */
export function thermalHtml(text) {
  const lines = String(text || '').split('\n').length;
  const heightMm = Math.ceil(lines * 10.5 * 1.3 * 0.2646 + 8);
  return String(html`<!doctype html><html><head><meta charset="utf-8"><title>Receipt</title><style>@page{size:80mm ${heightMm}mm;margin:3mm}body{margin:0}pre{font:10.5px/1.3 "DejaVu Sans Mono",Consolas,monospace;margin:0;white-space:pre}</style></head><body><pre>${text}</pre></body></html>`);
}

/* Offers text as a file download (a report page, a receipt) without leaving the screen. */
export function download(content, fileName, type) {
  const url = URL.createObjectURL(new Blob([content], { type }));
  const a = document.createElement('a');
  a.href = url;
  a.download = fileName;
  document.body.appendChild(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 30000);
}
export const downloadPage = (content, title) => download(content, fileNameOf(title, 'html'), 'text/html;charset=utf-8');

/* Shows a document in the dialog; extra holds more nodes (the thermal text). */
export function openDoc(title, content, extra) {
  $('#doc-title').textContent = title;
  const body = $('#doc-body');
  body.textContent = '';
  if (extra) body.appendChild(extra);
  body.appendChild(frameFor(content, title));
  $('#doc-print').onclick = () => printHtml(content);
  $('#doc-save').onclick = () => downloadPage(content, title);
  const dlg = $('#doc-dialog');
  if (!dlg.open) dlg.showModal();
}
/* A receipt or a credit note in the dialog, its 80 mm text under a fold; `actions`, a node, sits
 * above it. */
export function showDocument(title, content, thermalText, actions) {
  const extra = document.createElement('div');
  if (actions) extra.appendChild(actions);
  extra.appendChild(thermalBlock(thermalText));
  openDoc(title, content, extra);
}
/* The receipt (or credit note) of a sale id or a number. actionsFor(view), when given, makes the
 * buttons shown with it from the server's answer. */
export async function viewReceipt(key, actionsFor) {
  try {
    const r = await get('/api/receipt-view', /^\d+$/.test(String(key)) ? { id: key } : { no: key });
    if (!r.ok) return toast(r.data.error || 'Receipt not found.', 'error');
    const title = r.data.creditNoteNo ? 'Credit note ' + r.data.creditNoteNo : 'Receipt ' + r.data.receiptNo;
    showDocument(title, r.data.receiptHTML, r.data.thermal80mm, actionsFor ? actionsFor(r.data) : null);
  } catch (e) { toast(e.message, 'error'); }
}
function thermalBlock(text) {
  const wrap = document.createElement('details');
  setHtml(wrap, html`<summary>Thermal receipt (80 mm, 42 columns)</summary><pre class="thermal"></pre>
    <button class="btn small" type="button">${icon('fa-print')}Print thermal</button>`);
  $('pre', wrap).textContent = text || '';
  $('button', wrap).onclick = () => printHtml(thermalHtml(text || ''));
  wrap.style.marginBottom = '.8rem';
  return wrap;
}
export async function viewVoucher(id) {
  try {
    const r = await get('/api/payout-view', { id });
    if (!r.ok) return toast(r.data.error || 'Voucher not found.', 'error');
    openDoc('Commission voucher ' + r.data.voucherNo, r.data.voucherHTML);
  } catch (e) { toast(e.message, 'error'); }
}
