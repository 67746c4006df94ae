/* DOM helpers shared by the screens. */
import { html } from './html.js';

export const $ = (sel, root = document) => root.querySelector(sel);
export const $$ = (sel, root = document) => Array.from(root.querySelectorAll(sel));

export const icon = (name) => html`<span class="fa ${name}" aria-hidden="true"></span>`;

export const options = (items, valueOf, labelOf, selected, placeholder) => html`${placeholder != null ? html`<option value="">${placeholder}</option>` : ''}${
  items.map((it) => {
    const v = String(valueOf(it));
    return html`<option value="${v}" ${v === String(selected) ? html`selected` : ''}>${labelOf(it)}</option>`;
  })}`;

/* Reads a form into a plain object: number inputs become numbers (left out when empty, so the
 * server's default applies), checkboxes become booleans, everything else stays text. */
export function readForm(form) {
  const out = {};
  for (const el of form.elements) {
    if (!el.name || el.disabled) continue;
    if (el.type === 'checkbox') out[el.name] = el.checked;
    else if (el.type === 'number' || el.dataset.type === 'number') {
      if (el.value.trim() !== '') out[el.name] = Number(el.value);
    } else out[el.name] = el.value;
  }
  return out;
}
export function fillForm(form, rec) {
  for (const el of form.elements) {
    if (!el.name || !(el.name in rec)) continue;
    if (el.type === 'checkbox') el.checked = !!rec[el.name];
    else el.value = rec[el.name] == null ? '' : rec[el.name];
  }
}

let toastTimer = 0;
export function toast(text, kind) {
  const t = $('#toast');
  t.textContent = text;
  t.className = kind === 'error' ? 'error' : '';
  t.hidden = false;
  clearTimeout(toastTimer);
  toastTimer = setTimeout(() => { t.hidden = true; }, kind === 'error' ? 7000 : 3500);
}
export function showMsg(el, text, kind) {
  if (!el) return;
  el.className = 'msg ' + (kind || 'error');
  el.textContent = text || '';
}

/* A refusal from the server: a plain heading saying what to do, then the server's words exactly. */
export function showRefusal(el, heading, serverText) {
  if (!el) return;
  el.className = 'msg error';
  el.textContent = '';
  const b = document.createElement('strong');
  b.className = 'refusal-head';
  b.textContent = heading;
  const p = document.createElement('span');
  p.className = 'refusal-text';
  p.textContent = serverText;
  el.append(b, p);
}

/* Redraws part of a screen and puts the focus back on the same control (matched by its data-key),
 * so choosing by keyboard does not drop the user to the top of the page. */
export function keepFocus(root, redraw) {
  const active = document.activeElement;
  const key = active && root.contains(active) ? active.dataset.key : '';
  const start = active && 'selectionStart' in active ? active.selectionStart : null;
  redraw();
  if (!key) return;
  const again = root.querySelector(`[data-key="${CSS.escape(key)}"]`);
  if (again && again !== document.activeElement) {
    again.focus({ preventScroll: true });
    if (start != null && 'setSelectionRange' in again) try { again.setSelectionRange(start, start); } catch { /* not a text field */ }
  }
}

/* Disables a button while its request runs, showing what is happening. */
export async function busy(button, text, work) {
  const label = button.lastChild.textContent;
  button.disabled = true;
  button.lastChild.textContent = text;
  try { return await work(); } finally { button.disabled = false; button.lastChild.textContent = label; }
}
