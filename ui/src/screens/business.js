/* Business profile: the shop's legal and contact details (name, address, phone, e-mail, KRA PIN,
 * website), kept by the server as the business profile. Saving needs the settings permission. */
import { get, post } from '../lib/api.js';
import { $, fillForm, icon, readForm, showMsg } from '../lib/dom.js';
import { html, setHtml } from '../lib/html.js';

const PATH = '/api/tavora/business-profile';
const FIELDS = { businessName: '', address: '', phone: '', email: '', kraPin: '', website: '' };

export default {
  id: 'business', title: 'Business profile', icon: 'fa-store', sets: [], suiteTab: 'customers',
  mount(el) {
    setHtml(el, html`<header><h2 id="h-business">Business profile</h2><p>The shop's legal and contact details and its tax PIN.</p></header>
      <form class="card" id="business-form" data-needs="canManageSettings"><h3>${icon('fa-store')}Business details</h3>
        <div class="fields two">
          <label>Business name<input name="businessName" autocomplete="organization"></label>
          <label>Address<input name="address" autocomplete="street-address"></label>
          <label>Phone<input name="phone" autocomplete="tel" inputmode="tel"></label>
          <label>E-mail<input name="email" type="email" autocomplete="email"></label>
          <label>KRA PIN<input name="kraPin" autocomplete="off"></label>
          <label>Website<input name="website" autocomplete="url"></label>
        </div>
        <p class="msg" data-r="msg" role="alert"></p>
        <div class="btn-row"><button class="btn primary" type="submit">${icon('fa-check')}<span>Save business details</span></button></div></form>`);
    const form = $('#business-form', el);
    form.addEventListener('submit', async (e) => {
      e.preventDefault();
      const msg = $('[data-r="msg"]', form);
      let r;
      try { r = await post(PATH, readForm(form)); } catch (err) { showMsg(msg, err.message, 'error'); return; }
      if (!r.ok) { showMsg(msg, r.data.error || `Not saved (HTTP ${r.status}).`, 'error'); return; }
      this.fill(r.data.profile);
      showMsg(msg, r.data.message || 'Saved.', 'ok');
    });
  },
  shown() { this.load(); },
  async load() {
    const form = $('#business-form', this.el), msg = $('[data-r="msg"]', form);
    let r = null;
    try { r = await get(PATH); } catch (e) { showMsg(msg, e.message, 'error'); return; }
    if (!r.ok) { showMsg(msg, r.data.error || `HTTP ${r.status}`, 'error'); return; }
    this.fill(r.data.profile);
  },
  fill(profile) {
    const p = profile && typeof profile === 'object' ? profile : {};
    const values = {};
    for (const k of Object.keys(FIELDS)) values[k] = typeof p[k] === 'string' ? p[k] : '';
    fillForm($('#business-form', this.el), values);
  },
  render() {},
};
