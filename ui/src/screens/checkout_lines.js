/* The lines of the checkout bill: name, price (with the reason a changed price needs), quantity,
 * total, and for a service the stylists sharing it. Markup only: the checkout screen keeps the
 * bill and answers the controls. A line is {key, kind: "service" | "custom" | "product", id,
 * qty, price, reason, customName, shares: null | [{stylistId, pct}]}. */
import { icon, options } from '../lib/dom.js';
import { priceChanged, shareSum, unitPrice } from '../lib/bill.js';
import { money, qty, round2 } from '../lib/format.js';
import { html } from '../lib/html.js';
import { app } from '../lib/state.js';

const productOf = (id) => app.S.products.find((x) => String(x.id) === String(id));
const serviceOf = (id) => app.S.services.find((x) => String(x.id) === String(id));

/* The catalogue's unit price of a line; null for a custom service, which has none. */
export function cataloguePrice(l) {
  const item = l.kind === 'product' ? productOf(l.id) : l.kind === 'service' ? serviceOf(l.id) : null;
  if (!item) return null;
  return l.kind === 'product' ? item.sellingPriceKES : item.priceKES;
}

/* The line's total at the price it will be charged. A price other than the catalogue's counts only
 * for staff who may change prices (`mayPrice`); a custom service always has its own. */
export function lineTotal(l, mayPrice) {
  const n = Number(l.qty) || 0;
  if (l.kind === 'custom') return Number(l.price) > 0.009 && l.customName.trim() ? round2(Number(l.price) * n) : 0;
  const catalogue = cataloguePrice(l);
  if (catalogue == null) return 0;
  return round2((mayPrice ? unitPrice(l.price, catalogue) : catalogue) * n);
}

/* Whether the line's price differs from the catalogue's, so it needs a reason. */
export const needsReason = (l, mayPrice) => mayPrice && l.kind !== 'custom' && cataloguePrice(l) != null && priceChanged(l.price, cataloguePrice(l));

/* The running sum of a shared line's percentages, which must come to 100. */
export function shareSumText(shares) {
  const sum = shareSum(shares);
  return sum === 100 ? 'Shares add up to 100%.' : `Shares add up to ${sum}%: they must add up to 100%.`;
}

function sharesBlock(l, stylists) {
  if (!l.shares) {
    return html`<button class="btn small bill-share-start" type="button" data-share-start="${l.key}" data-key="share-start-${l.key}">${icon('fa-users')}Share between stylists</button>`;
  }
  return html`<fieldset class="bill-shares"><legend>Shared between stylists</legend>
    ${l.shares.map((s, i) => html`<div class="share-row" data-share="${i}">
      <label>Stylist<select data-sf="stylistId" data-key="${`share-${l.key}-${i}-stylist`}">${options(stylists, (x) => x.id, (x) => x.stylistName, s.stylistId, 'Choose…')}</select></label>
      <label>Share (%)<input data-sf="pct" data-key="${`share-${l.key}-${i}-pct`}" type="number" min="1" max="100" step="1" inputmode="numeric" value="${s.pct}"></label>
      <button class="btn small danger" type="button" data-share-remove="${i}" data-key="${`share-${l.key}-${i}-rm`}" aria-label="${`Take share ${i + 1} off`}">${icon('fa-xmark')}</button></div>`)}
    <div class="share-foot"><button class="btn small" type="button" data-share-add="${l.key}" data-key="share-add-${l.key}">${icon('fa-plus')}Add a stylist</button>
      <span class="share-sum ${shareSum(l.shares) === 100 ? 'ok' : 'bad'}" data-share-sum aria-live="polite">${shareSumText(l.shares)}</span></div></fieldset>`;
}

function priceField(l, mayPrice) {
  const catalogue = cataloguePrice(l);
  if (l.kind !== 'custom' && !mayPrice) return '';
  return html`<label class="bill-price">Price<input data-f="price" data-key="price-${l.key}" type="number" min="0" step="0.01" inputmode="decimal" value="${l.price}" placeholder="${catalogue != null ? catalogue : '0.00'}"></label>`;
}

/* ctx: {mayPrice, stylists} — whether the user may change prices, and the stylists to share with. */
export function lineRow(l, ctx) {
  const p = l.kind === 'product' ? productOf(l.id) : null;
  const svc = l.kind === 'service' ? serviceOf(l.id) : null;
  const name = p ? p.productName : svc ? svc.serviceName : 'Custom service';
  const over = p && Number(l.qty) > Number(p.stockQty) + 0.0001;
  return html`<li class="bill-line ${over ? 'over' : ''}" data-line="${l.key}">
    <div class="bill-name">${l.kind === 'custom'
      ? html`<label>Service name<input data-f="customName" data-key="name-${l.key}" value="${l.customName}" placeholder="e.g. Hair wash" autocomplete="off"></label>`
      : html`<b>${name}</b>`}
      ${p ? html`<small class="stock-note ${over || p.isLowStock ? 'low' : ''}">${over ? `Only ${qty(p.stockQty)} left on the shelf` : `${qty(p.stockQty)} on shelf`}</small>` : ''}</div>
    ${priceField(l, ctx.mayPrice)}
    <div class="stepper" role="group" aria-label="${`Quantity of ${name}`}">
      <button type="button" class="btn small" data-step="-1" data-key="minus-${l.key}" aria-label="${`One less ${name}`}">${icon('fa-minus')}</button>
      <input data-f="qty" data-key="qty-${l.key}" type="number" min="1" step="1" inputmode="numeric" value="${l.qty}" aria-label="${`Quantity of ${name}`}">
      <button type="button" class="btn small" data-step="1" data-key="plus-${l.key}" aria-label="${`One more ${name}`}">${icon('fa-plus')}</button></div>
    <span class="total" data-total="${l.key}">${money(lineTotal(l, ctx.mayPrice))}</span>
    <button class="btn small danger" type="button" data-remove="${l.key}" data-key="rm-${l.key}" aria-label="${`Remove ${name}`}">${icon('fa-trash')}</button>
    ${l.kind !== 'custom' && ctx.mayPrice ? html`<label class="bill-reason" data-reason="${l.key}" ${needsReason(l, ctx.mayPrice) ? '' : html`hidden`}>Reason for the price change
      <input data-f="reason" data-key="reason-${l.key}" maxlength="200" value="${l.reason}" placeholder="e.g. Long hair, extra time" autocomplete="off"></label>` : ''}
    ${l.kind !== 'product' ? sharesBlock(l, ctx.stylists) : ''}</li>`;
}
