/* HTML built from tagged templates: every interpolated value is escaped unless it is itself
 * built by html`` (or an array of such pieces), so no screen escapes text by hand. */
class SafeHtml {
  constructor(text) { this.text = text; }
  toString() { return this.text; }
}

const ESCAPES = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;', '`': '&#96;' };

export function escapeText(value) {
  return String(value).replace(/[&<>"'`]/g, (c) => ESCAPES[c]);
}

function piece(value) {
  if (value == null || value === false) return '';
  if (value instanceof SafeHtml) return value.text;
  if (Array.isArray(value)) return value.map(piece).join('');
  return escapeText(value);
}

export function html(strings, ...values) {
  let out = strings[0];
  for (let i = 0; i < values.length; i++) out += piece(values[i]) + strings[i + 1];
  return new SafeHtml(out);
}

export const isSafeHtml = (value) => value instanceof SafeHtml;

/* Puts built HTML into an element; plain text is refused so nothing unescaped slips in. */
export function setHtml(el, content) {
  if (!(content instanceof SafeHtml) && !Array.isArray(content)) throw new TypeError('setHtml takes html`` content');
  el.innerHTML = piece(content);
}
