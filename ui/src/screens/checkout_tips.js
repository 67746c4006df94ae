/* The tips of a checkout: a stylist and an amount per row, paid on top of the bill. Markup only;
 * the checkout screen keeps the rows ({key, stylistId, amount}) and answers the controls. */
import { icon, options } from '../lib/dom.js';
import { html } from '../lib/html.js';

export function tipRows(tips, stylists) {
  if (!tips.length) return html`<p class="muted small">No tips on this bill.</p>`;
  return html`${tips.map((t) => html`<div class="tip-row" data-tip="${t.key}">
    <label>Tip for<select data-tf="stylistId" data-key="tip-${t.key}-stylist">${options(stylists, (x) => x.id, (x) => x.stylistName, t.stylistId, 'Choose…')}</select></label>
    <label>Tip (KES)<input data-tf="amount" data-key="tip-${t.key}-amount" type="number" min="0" step="0.01" inputmode="decimal" value="${t.amount}" placeholder="0.00"></label>
    <button class="btn small danger" type="button" data-tip-remove="${t.key}" data-key="tip-${t.key}-rm" aria-label="Take this tip off">${icon('fa-xmark')}</button></div>`)}`;
}
