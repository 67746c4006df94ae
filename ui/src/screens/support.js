/* Support: a ticket to the vendor's support desk (sent now, or kept and sent when the internet is
 * back), the tickets sent from this PC, and requests for another SMS, e-mail or WhatsApp
 * provider. Loads the tickets from the info route when opened. */
import { get, post } from '../lib/api.js';
import { $, icon, readForm, showMsg } from '../lib/dom.js';
import { html, setHtml } from '../lib/html.js';
import { app } from '../lib/state.js';
import { ticketOutcome, ticketsOf } from '../lib/support.js';

export default {
  id: 'support', title: 'Support', icon: 'fa-list-check', sets: [], suiteTab: 'support',
  mount(el) {
    setHtml(el, html`<header><h2 id="h-support">Support</h2><p>Ask the support team for help, or for another messaging provider.</p></header>
      <div class="grid two">
        <form class="card" id="ticket-form" data-needs="canCreate|canEdit"><h3>${icon('fa-list-check')}New support ticket</h3>
          <div class="fields two">
            <label>Your name<input name="name" autocomplete="name"></label>
            <label>Email<input name="email" type="email" autocomplete="email"></label>
            <label>WhatsApp phone<input name="phone" autocomplete="tel"></label>
            <label>Subject<input name="subject"></label></div>
          <label>How can we help?<textarea name="message" rows="4"></textarea></label>
          <div class="btn-row"><button class="btn primary" type="submit">${icon('fa-arrow-right')}<span>Send ticket</span></button></div>
          <p class="msg" data-r="ticket-msg" role="alert"></p></form>
        <form class="card" id="provider-form" data-needs="canCreate|canEdit"><h3>${icon('fa-puzzle-piece')}Request a provider</h3>
          <div class="fields two">
            <label>Channel<select name="channel"><option>SMS</option><option>Email</option><option>WhatsApp</option></select></label>
            <label>Provider name<input name="providerName"></label>
            <label>Country or region<input name="country"></label>
            <label>Your email or phone<input name="contact"></label>
            <label>Business name<input name="businessName"></label></div>
          <label>Notes<textarea name="notes" rows="2"></textarea></label>
          <div class="btn-row"><button class="btn" type="submit">${icon('fa-arrow-right')}<span>Send request</span></button></div>
          <p class="msg" data-r="provider-msg" role="alert"></p></form>
      </div>
      <div class="card" style="margin-top:.9rem"><h3>${icon('fa-list')}Tickets from this PC</h3><div class="table-wrap" data-r="tickets"><p class="muted">Loading…</p></div></div>`);
    $('#ticket-form', el).addEventListener('submit', (e) => { e.preventDefault(); this.submit(e.target, '/api/tavora/support-ticket', '[data-r="ticket-msg"]'); });
    $('#provider-form', el).addEventListener('submit', (e) => { e.preventDefault(); this.submit(e.target, '/api/tavora/provider-request', '[data-r="provider-msg"]'); });
  },
  shown() { this.refresh(); },
  async refresh() {
    let r = null;
    try { r = await get('/api/tavora/info'); } catch { /* shown as not loaded */ }
    this.tickets = r && r.ok ? ticketsOf(r.data.tickets) : null;
    this.loadError = r ? (r.ok ? '' : r.data.error || `HTTP ${r.status}`) : 'The salon server cannot be reached.';
    app.render();
  },
  async submit(form, path, msgSelector) {
    const msg = $(msgSelector, this.el);
    const button = form.querySelector('button[type="submit"]');
    button.disabled = true;
    let r;
    try { r = await post(path, readForm(form)); } catch (e) { showMsg(msg, e.message, 'error'); return; } finally { button.disabled = false; }
    if (!r.ok) { showMsg(msg, r.data.error || `Request failed (HTTP ${r.status}).`, 'error'); return; }
    showMsg(msg, ticketOutcome(r.data), 'ok');
    form.reset();
    await this.refresh();
  },
  render() {
    const box = $('[data-r="tickets"]', this.el);
    const tickets = this.tickets;
    if (!tickets) { setHtml(box, html`<p class="muted">${this.loadError || 'Loading…'}</p>`); return; }
    setHtml(box, tickets.length ? html`<table class="stack"><thead><tr><th>Reference</th><th>Subject</th><th>Created</th><th>Status</th></tr></thead><tbody>
      ${tickets.map((t) => html`<tr data-ticket="${t.ticketRef}"><td class="mono">${t.ticketRef}</td><td>${t.subject}</td><td>${t.createdAt}</td>
        <td><span class="badge ${t.synced === true ? 'COMPLETED' : 'PENDING'}">${t.synced === true ? 'Sent' : 'Queued'}</span></td></tr>`)}</tbody></table>`
      : html`<p class="muted">No tickets sent from this PC yet.</p>`);
  },
};
