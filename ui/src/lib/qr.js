/* QR codes drawn on this PC (the phone link never goes to an outside service), with Debian's
 * qrcode-generator library. */
import qrcode from 'qrcode-generator';
import { html } from './html.js';

/* An SVG of the text's QR code (error correction M, a four-module quiet zone), as markup. */
export function qrSvg(text, label) {
  const qr = qrcode(0, 'M');
  qr.addData(text, 'Byte');
  qr.make();
  const n = qr.getModuleCount();
  let d = '';
  for (let row = 0; row < n; row++) for (let col = 0; col < n; col++) if (qr.isDark(row, col)) d += `M${col} ${row}h1v1h-1z`;
  return html`<svg class="qr" role="img" aria-label="${label}" viewBox="-4 -4 ${n + 8} ${n + 8}" xmlns="http://www.w3.org/2000/svg" shape-rendering="crispEdges">
    <rect x="-4" y="-4" width="${n + 8}" height="${n + 8}" fill="#fff"/><path d="${d}" fill="#000"/></svg>`;
}
