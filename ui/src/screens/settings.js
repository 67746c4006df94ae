/* Settings: shop type presets and the shop details printed on documents. */
import { write } from '../lib/api.js';
import { $, $$, fillForm, icon, readForm, showMsg } from '../lib/dom.js';
import { html, setHtml } from '../lib/html.js';
import { app } from '../lib/state.js';

const PRESETS = [
  ['barbershop', 'Barbershop', 'Fades, shaves and grooming; barber chairs; 45% commission.', '#be123c'],
  ['beauty_salon', 'Beauty salon', 'Styling, braiding, nails and spa; styling chairs; 40% commission.', '#db2777'],
  ['nail_spa_studio', 'Nail & spa studio', 'Gel nails, pedicures, facials; spa rooms; 35% commission.', '#9d174d'],
];
const SETTING_FIELDS = ['salonName', 'tagline', 'addressLine', 'phoneEmail', 'kraPin', 'mpesaInfo', 'defaultCommissionPct', 'chairLabel', 'staffLabel',
  'receiptFooter', 'brandColor', 'sign1Title', 'sign2Title', 'sign3Title'];
export default {
  id: 'settings', title: 'Settings', icon: 'fa-gear', sets: [],
  mount(el) {
    setHtml(el, html`<header><h2 id="h-settings">Settings</h2><p>Shop details printed on receipts, vouchers and reports.</p></header>
      <div class="card"><h3>${icon('fa-store')}Shop type</h3><p class="muted">A preset sets the tagline, words for chairs and staff, commission, colour and signature titles. Name, contacts and logo stay.</p>
        <div class="presets">${PRESETS.map(([k, n, d, c]) => html`<button class="preset" type="button" data-preset="${k}" aria-pressed="false">
          <span class="swatch" style="background:${c}"></span><b>${n}</b><small>${d}</small></button>`)}</div>
        <p class="msg" data-r="preset-msg" role="status"></p></div>
      <form class="card" id="settings-form" data-needs="canManageSettings" style="margin-top:.9rem"><h3>${icon('fa-gear')}Shop details</h3>
        <div class="fields two">
          <label>Salon or studio name<input name="salonName" required></label><label>Tagline<input name="tagline"></label>
          <label>Address<input name="addressLine"></label><label>Phone / e-mail<input name="phoneEmail"></label>
          <label>KRA PIN<input name="kraPin"></label><label>M-Pesa till / paybill<input name="mpesaInfo"></label>
          <label>Default commission %<input name="defaultCommissionPct" type="number" min="0" max="100" step="0.01"></label>
          <label>Receipt footer<input name="receiptFooter"></label>
          <label>Word for a chair<input name="chairLabel"></label><label>Word for staff<input name="staffLabel"></label>
          <label>Signature 1 title<input name="sign1Title"></label><label>Signature 2 title<input name="sign2Title"></label>
          <label>Signature 3 title<input name="sign3Title"></label>
          <label>Brand colour<span style="display:flex;gap:.5rem"><input type="color" data-r="color-pick" aria-label="Pick the brand colour"><input name="brandColor" pattern="#[0-9A-Fa-f]{6}" placeholder="#db2777"></span></label>
        </div>
        <h3 style="margin-top:1rem">${icon('fa-image')}Logo</h3>
        <div style="display:flex;gap:1rem;align-items:center;flex-wrap:wrap">
          <div class="logo-preview" data-r="logo">No logo</div>
          <label>Upload an image (PNG, JPG or SVG, up to 300 KB)<input type="file" accept="image/png,image/jpeg,image/svg+xml,image/webp" data-r="logo-file"></label>
          <button class="btn small danger" type="button" data-r="logo-clear">${icon('fa-trash')}Remove logo</button></div>
        <p class="msg" data-r="msg" role="alert"></p>
        <div class="btn-row"><button class="btn primary" type="submit">${icon('fa-check')}Save settings</button></div></form>`);
    const form = $('#settings-form', el), pick = $('[data-r="color-pick"]', el);
    this.logo = null; // null = unchanged; '' = removed; text = new data URI
    pick.addEventListener('input', () => { form.elements.brandColor.value = pick.value; document.documentElement.style.setProperty('--brand', pick.value); });
    form.elements.brandColor.addEventListener('input', (e) => { if (/^#[0-9a-f]{6}$/i.test(e.target.value)) pick.value = e.target.value; });
    $('[data-r="logo-file"]', el).addEventListener('change', (e) => {
      const file = e.target.files[0];
      if (!file) return;
      if (file.size > 300 * 1024) { showMsg($('[data-r="msg"]', el), 'That image is larger than 300 KB; choose a smaller logo.'); e.target.value = ''; return; }
      const rd = new FileReader();
      rd.onload = () => { this.logo = String(rd.result); this.showLogo(this.logo); };
      rd.readAsDataURL(file);
    });
    $('[data-r="logo-clear"]', el).onclick = () => { this.logo = ''; this.showLogo(''); $('[data-r="logo-file"]', el).value = ''; };
    form.addEventListener('submit', async (e) => {
      e.preventDefault();
      const body = readForm(form);
      if (this.logo !== null) body.logoDataURI = this.logo;
      this.dirty = false;
      if (await write('/api/settings', body, $('[data-r="msg"]', el), 'Settings saved.')) this.logo = null;
    });
    form.addEventListener('input', () => { this.dirty = true; });
    el.addEventListener('click', async (e) => {
      const p = e.target.closest('[data-preset]');
      if (!p) return;
      const name = PRESETS.find((x) => x[0] === p.dataset.preset)[1];
      this.dirty = false;
      if (await write('/api/preset', { presetType: p.dataset.preset }, $('[data-r="preset-msg"]', el), `${name} preset applied.`)) this.fill(app.S.settings);
    });
  },
  shown() { this.dirty = false; this.filled = false; },
  showLogo(uri) {
    const box = $('[data-r="logo"]', this.el);
    if (uri && /^data:image\//.test(uri)) setHtml(box, html`<img alt="Shop logo" src="${uri}">`);
    else box.textContent = 'No logo';
  },
  fill(st) {
    const form = $('#settings-form', this.el);
    const rec = {};
    for (const k of SETTING_FIELDS) rec[k] = st[k];
    fillForm(form, rec);
    if (/^#[0-9a-f]{6}$/i.test(st.brandColor)) $('[data-r="color-pick"]', this.el).value = st.brandColor;
    this.showLogo(st.logoDataURI);
    this.logo = null;
    this.filled = true;
  },
  render(s) {
    for (const b of $$('[data-preset]', this.el)) b.setAttribute('aria-pressed', String(b.dataset.preset === s.settings.presetType));
    if (!this.dirty || !this.filled) this.fill(s.settings); // never overwrite what the user is typing
  },
};
