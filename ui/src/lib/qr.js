/* QR codes drawn on this PC (the phone link never goes to an outside service), with Debian's
 * qrcode-generator library. */
import qrcode from 'qrcode-generator';
import { html } from './html.js';
import { qrPathData } from './team_sync.js';

/* An SVG of the text's QR code (error correction M, a four-module quiet zone), as markup. */
export function qrSvg(text, label) {
  const qr = qrcode(0, 'M');
  qr.addData(text, 'Byte');
  qr.make();
  const n = qr.getModuleCount();
  const d = qrPathData(n, (row, col) => qr.isDark(row, col));
  return html`<svg class="qr" role="img" aria-label="${label}" viewBox="-4 -4 ${n + 8} ${n + 8}" xmlns="http://www.w3.org/2000/svg" shape-rendering="crispEdges">
    <rect x="-4" y="-4" width="${n + 8}" height="${n + 8}" fill="#fff"/><path d="${d}" fill="#000"/></svg>`;
}
