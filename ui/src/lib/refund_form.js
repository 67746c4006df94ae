/* The refund of a receipt, whole or by line: the form with what is left of each line, the reason,
 * how the money goes back and whether retail goes back on the shelf; then the credit note the
 * server issues. Offered only to staff who may refund; a same-day void is a whole refund with its
 * reason. */
import { get, write } from './api.js';
import { meets } from './access.js';
import { $, $$, icon, options, showMsg, toast } from './dom.js';
import { showDocument } from './documents.js';
import { documentLines, documentText } from './document_lines.js';
import { money, qty } from './format.js';
import { html, setHtml } from './html.js';
import { REFUND_METHODS, linesLeft, methodOfSale, refundLines, refundNumbers } from './refunds.js';
import { app } from './state.js';

const REFUSED_HEADING = 'Nothing was refunded. Put right what the message says, then refund again.';

/* The receipt's lines with what is left of each: the sale's own page, less the lines of the credit
 * notes it lists (each read back to make sure it refunds this receipt). */
async function loadLines(receiptNo) {
  const r = await get('/api/receipt-view', { no: receiptNo });
  if (!r.ok) throw new Error(r.data.error || 'Receipt not found.');
  const notes = await Promise.all(refundNumbers(documentText(r.data.receiptHTML)).map((no) => get('/api/receipt-view', { no })));
  const refunded = notes.filter((n) => n.ok && n.data.creditNoteNo && n.data.receiptNo === r.data.receiptNo)
    .flatMap((n) => documentLines(n.data.receiptHTML));
  return linesLeft(documentLines(r.data.receiptHTML), refunded);
}

function formHtml(receiptNo, lines, method) {
  const hasRetail = lines.some((l) => l.kind === 'product');
  return html`<p>Receipt <b class="mono" data-r="refund-receipt">${receiptNo}</b>. Each line starts at all that is left of it: lower a quantity to refund part of the bill.</p>
    <div class="table-wrap"><table class="stack"><thead><tr><th>Item</th><th>Type</th><th class="num">Sold</th><th class="num">Left</th><th>Refund</th></tr></thead><tbody>
    ${lines.map((l) => html`<tr data-refund-line="${l.index}"><td data-label="Item"><b>${l.name}</b></td><td data-label="Type">${l.kind === 'product' ? 'Retail' : 'Service'}</td>
      <td class="num" data-label="Sold">${qty(l.qty)}</td><td class="num" data-label="Left">${qty(l.left)}</td>
      <td data-label="Refund"><input data-q="${l.index}" type="number" min="0" max="${l.left}" step="1" inputmode="numeric" value="${l.left}" aria-label="${`Quantity of ${l.name} to refund`}" ${l.left > 0 ? '' : html`disabled`}></td></tr>`)}
    </tbody></table></div>
    <div class="fields two">
      <label>Reason for the refund<input name="reason" maxlength="200" autocomplete="off" placeholder="e.g. Client unhappy with the colour"></label>
      <label>Refund by<select name="method">${options(REFUND_METHODS, (m) => m[0], (m) => m[1], method)}</select></label>
      <label data-r="mpesa-code" ${method === 'mpesa' ? '' : html`hidden`}>M-Pesa code of the refund<input name="mpesaCode" autocomplete="off" autocapitalize="characters" placeholder="e.g. SGH7K2L9QX"></label>
      <label class="check" ${hasRetail ? '' : html`hidden`}><input type="checkbox" name="restock" checked>Return to stock (untick for damaged goods)</label></div>
    <div class="msg" data-r="refund-msg" role="alert"></div>
    <div class="btn-row"><button class="btn primary" type="submit" data-r="refund-submit">${icon('fa-rotate-left')}Refund and issue credit note</button>
      <button class="btn" type="button" data-r="refund-cancel">Cancel</button></div>`;
}

const saleOf = (receiptNo) => ((app.S && app.S.recentSales) || []).find((x) => x.receiptNo === receiptNo);

export async function openRefund(receiptNo) {
  const dlg = $('#refund-dialog'), form = $('#refund-form');
  let lines;
  try { lines = await loadLines(receiptNo); } catch (e) { toast(e.message, 'error'); return; }
  $('#refund-title').textContent = `Refund ${receiptNo}`;
  setHtml(form, formHtml(receiptNo, lines, methodOfSale((saleOf(receiptNo) || {}).paymentMethod)));
  form.onsubmit = (e) => { e.preventDefault(); send(form, receiptNo, lines); };
  form.elements.method.onchange = () => { $('[data-r="mpesa-code"]', form).hidden = form.elements.method.value !== 'mpesa'; };
  $('[data-r="refund-cancel"]', form).onclick = () => dlg.close();
  $('#refund-close').onclick = () => dlg.close();
  if (!dlg.open) dlg.showModal();
  form.elements.reason.focus();
}

/* The request from the form: no "lines" when every line gives back all it has left (the whole
 * remainder), which is also how a same-day void goes. */
function requestOf(form, receiptNo, lines) {
  const chosen = {};
  for (const input of $$('[data-q]', form)) chosen[input.dataset.q] = Number(input.value) || 0;
  const picked = refundLines(lines, chosen);
  const method = form.elements.method.value;
  const body = { receiptNo, reason: form.elements.reason.value.trim(), method, restock: form.elements.restock.checked };
  if (method === 'mpesa') body.mpesaCode = form.elements.mpesaCode.value.trim().toUpperCase();
  if (picked) body.lines = picked;
  return body;
}

async function send(form, receiptNo, lines) {
  const msg = $('[data-r="refund-msg"]', form), button = $('[data-r="refund-submit"]', form);
  const body = requestOf(form, receiptNo, lines);
  if (body.lines && !body.lines.length) return showMsg(msg, 'Choose how much of a line to refund.');
  showMsg(msg, '');
  button.disabled = true;
  let d;
  try { d = await write('/api/refund', body, msg, ' ', REFUSED_HEADING); } finally { button.disabled = false; }
  if (!d) return;
  $('#refund-dialog').close();
  showDocument('Credit note ' + d.creditNoteNo, d.receiptHTML || '', d.thermal80mm || '');
  toast(`Refunded ${money(d.refundedKES)}: credit note ${d.creditNoteNo}.`);
}

/* The Refund button shown with a sale's receipt, for staff who may refund; none on a credit note. */
export function refundAction(view) {
  if (view.creditNoteNo || !meets('refund')) return null;
  const row = document.createElement('div');
  row.className = 'btn-row';
  row.style.margin = '0 0 .8rem';
  setHtml(row, html`<button class="btn" type="button" data-r="refund-open">${icon('fa-rotate-left')}Refund</button>`);
  $('button', row).onclick = () => openRefund(view.receiptNo);
  return row;
}
