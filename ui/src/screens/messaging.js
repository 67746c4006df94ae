/* Messaging: the SMS, e-mail and WhatsApp providers (each showing only its own fields), the MSpace
 * settings, the default SMS channel and modem port, a test send and the message log. Loads the
 * saved choices and the log from the info route when opened. */
import { get, post } from '../lib/api.js';
import { $, icon, options, showMsg } from '../lib/dom.js';
import { html, setHtml } from '../lib/html.js';
import { CHANNELS, MSPACE_METHODS, channelSaveBody, logRows, mspaceSaveBody, providerOf, testSendRequest, waChatLink } from '../lib/messaging.js';
import { app } from '../lib/state.js';

const TEST_CHANNELS = [['sms', 'SMS (chosen provider)'], ['modem', 'SMS through the GSM modem'], ['email', 'E-mail'], ['whatsapp', 'WhatsApp']];

const field = (name, label, value, secret) => html`<label>${label}<input name="${name}" value="${value}" autocomplete="${secret ? 'new-password' : 'off'}" ${secret ? html`type="password"` : ''}></label>`;

const channelCard = (channel) => html`<form class="card" id="${channel}-form" data-channel="${channel}" data-needs="canManageSettings">
  <h3>${icon(channel === 'email' ? 'fa-bell' : 'fa-mobile-screen')}${CHANNELS[channel].title}</h3>
  <div class="fields"><label>Provider<select name="provider" data-r="provider"></select></label></div>
  <div class="fields" data-r="fields"></div>
  ${channel === 'sms' ? html`<div class="fields" data-r="sms-channel"></div>` : ''}
  <p class="msg" data-r="msg" role="alert"></p>
  <div class="btn-row"><button class="btn primary" type="submit">${icon('fa-check')}<span>Save ${CHANNELS[channel].title} settings</span></button></div></form>`;

export default {
  id: 'messaging', title: 'Messaging', icon: 'fa-mobile-screen', sets: [], suiteTab: 'messaging',
  mount(el) {
    setHtml(el, html`<header><h2 id="h-messaging">Messaging</h2><p>SMS, e-mail and WhatsApp providers, a test send and the message log.</p></header>
      <p class="muted" data-r="load"></p>
      <div class="grid">${Object.keys(CHANNELS).map(channelCard)}</div>
      <form class="card" id="test-send-form" data-needs="canCreate|canEdit" style="margin-top:.9rem"><h3>${icon('fa-arrow-right')}Send a test message</h3>
        <div class="fields two">
          <label>Channel<select name="channel" data-r="test-channel">${options(TEST_CHANNELS, (c) => c[0], (c) => c[1], 'sms')}</select></label>
          <label>Recipient<input name="recipient" autocomplete="off" placeholder="0712 345 678, or name@example.com"></label>
          <label data-r="subject" hidden>Subject<input name="subject" autocomplete="off"></label>
          <label>Message<textarea name="message" rows="3"></textarea></label></div>
        <p class="msg" data-r="send-msg" role="status"></p>
        <div class="btn-row"><button class="btn primary" type="submit" data-r="send">${icon('fa-arrow-right')}<span>Send test message</span></button></div></form>
      <div class="card" style="margin-top:.9rem"><h3>${icon('fa-list')}Message log</h3><div class="table-wrap" data-r="log"></div></div>`);
    for (const channel of Object.keys(CHANNELS)) {
      const form = $(`#${channel}-form`, el);
      $('[data-r="provider"]', form).addEventListener('change', (e) => { this.chosen[channel] = e.target.value; this.renderChannel(channel); });
      form.addEventListener('submit', (e) => { e.preventDefault(); this.save(channel, form); });
    }
    const testForm = $('#test-send-form', el);
    $('[data-r="test-channel"]', testForm).addEventListener('change', (e) => { $('[data-r="subject"]', testForm).hidden = e.target.value !== 'email'; });
    testForm.addEventListener('submit', (e) => { e.preventDefault(); this.testSend(testForm); });
    this.chosen = {};
  },
  shown() { this.chosen = {}; this.refresh(); },
  async refresh() {
    // Only the newest read may draw: an older one answering late would show settings from before
    // a save.
    const asked = (this.asked = (this.asked || 0) + 1);
    let r = null;
    try { r = await get('/api/tavora/info'); } catch { /* shown as not loaded */ }
    if (asked !== this.asked) return;
    if (r && r.ok) {
      this.saved = r.data.integrations || {};
      this.logs = r.data.smsLogs;
      this.loadError = '';
    } else this.loadError = r ? (r.data.error || `HTTP ${r.status}`) : 'The salon server cannot be reached.';
    app.render();
  },
  render() {
    const el = this.el;
    setHtml($('[data-r="load"]', el), html`${this.saved ? '' : this.loadError || 'Loading…'}`);
    if (!this.saved) return;
    for (const channel of Object.keys(CHANNELS)) this.renderChannel(channel);
    const rows = logRows(this.logs);
    setHtml($('[data-r="log"]', el), rows.length ? html`<table class="stack"><thead><tr><th>Time</th><th>Channel</th><th>Recipients</th><th>Status</th><th>Summary</th></tr></thead><tbody>
      ${rows.map((r) => html`<tr data-log><td>${r.createdAt}</td><td>${r.channel}</td><td>${r.recipients}</td><td>${r.status}</td><td>${r.summary}</td></tr>`)}</tbody></table>`
      : html`<p class="muted">No messages have been logged yet.</p>`);
  },
  renderChannel(channel) {
    const c = CHANNELS[channel], saved = this.saved;
    const form = $(`#${channel}-form`, this.el);
    const provider = providerOf(channel, this.chosen[channel] ?? saved[c.providerKey]);
    setHtml($('[data-r="provider"]', form), options(c.providers, (p) => p.id, (p) => p.name, provider.id));
    const config = saved[c.configKey] && typeof saved[c.configKey] === 'object' ? saved[c.configKey] : {};
    const own = provider.fields.map(([name, label, secret]) => field(name, label, typeof config[name] === 'string' ? config[name] : '', secret));
    if (channel === 'sms' && provider.id === 'mspace') {
      own.push(html`<label>Request form<select name="mspaceMethod">${options(MSPACE_METHODS, (m) => m, (m) => m, saved.mspaceMethod || 'POST_JSON')}</select></label>`,
        field('mspaceEndpoint', 'Send address', saved.mspaceEndpoint || ''), field('mspaceUsername', 'Username', saved.mspaceUsername || ''),
        field('mspaceSenderId', 'Sender ID', saved.mspaceSenderId || ''),
        html`<label>API key<input name="mspaceApiKey" type="password" autocomplete="new-password" placeholder="${saved.mspaceApiKeyMask ? `Stored: ${saved.mspaceApiKeyMask}` : 'Not set'}"></label>`);
    }
    setHtml($('[data-r="fields"]', form), own.length ? html`${own}` : html`<p class="muted">No settings needed.</p>`);
    if (channel === 'sms') {
      setHtml($('[data-r="sms-channel"]', form), html`<label>Default SMS channel<select name="defaultSmsChannel">${options([['mspace', 'MSpace'], ['modem', 'GSM modem']], (o) => o[0], (o) => o[1], saved.defaultSmsChannel === 'modem' ? 'modem' : 'mspace')}</select></label>
        ${field('modemPort', 'Modem port', saved.modemPort || '')}`);
    }
    delete form.dataset.locked; // new fields: let the shell's form guard judge this form again
  },
  async save(channel, form) {
    const values = {};
    for (const input of form.elements) if (input.name) values[input.name] = input.value;
    let body = channelSaveBody(channel, values.provider, values);
    if (channel === 'sms') body = Object.assign(body, mspaceSaveBody(values));
    const msg = $('[data-r="msg"]', form);
    let r;
    try { r = await post('/api/tavora/integrations', body); } catch (e) { showMsg(msg, e.message, 'error'); return; }
    if (!r.ok) { showMsg(msg, r.data.error || `Saving failed (HTTP ${r.status}).`, 'error'); return; }
    // Redrawn from the saved settings first, so a typed secret is already replaced by its mask
    // when the form says it was saved.
    delete this.chosen[channel];
    await this.refresh();
    showMsg(msg, r.data.message || 'Saved.', 'ok');
  },
  async testSend(form) {
    const values = Object.fromEntries(['channel', 'recipient', 'subject', 'message'].map((n) => [n, form.elements[n].value]));
    const { path, body } = testSendRequest(values);
    const msg = $('[data-r="send-msg"]', form), button = $('[data-r="send"]', form);
    showMsg(msg, values.channel === 'modem' ? 'Sending through the GSM modem… each recipient takes a few seconds.' : 'Sending…', 'ok');
    button.disabled = true;
    let r;
    try { r = await post(path, body); } catch (e) { showMsg(msg, e.message, 'error'); return; } finally { button.disabled = false; }
    if (!r.ok) showMsg(msg, r.data.error || `Sending failed (HTTP ${r.status}).`, 'error');
    else showMsg(msg, r.data.message || 'Sent.', 'ok');
    if (r.ok && r.data.directWa) await post('/api/tavora/open-url', { url: waChatLink(values.recipient, values.message) }).catch(() => null);
    await this.refresh();
  },
};
