/* Team Sync: the phone link of this PC (also as a QR code), the team's room code and password for
 * the cloud relay, background sync, Sync now, and the export and import of the state and actions.
 * Loads the saved values and the phone link from the info route when opened. */
import { get, post, reload } from '../lib/api.js';
import { $, busy, icon, showMsg } from '../lib/dom.js';
import { html, setHtml } from '../lib/html.js';
import { qrSvg } from '../lib/qr.js';
import { app } from '../lib/state.js';
import { exportFileName, importActionsOf, syncOutcome } from '../lib/team_sync.js';

/* The typed room code and password; a blank field leaves the saved value in use. */
function typedCredentials(form) {
  const body = {};
  const code = form.elements.syncRoomCode.value.trim(), password = form.elements.syncPasskey.value;
  if (code) body.syncRoomCode = code;
  if (password.trim()) body.syncPasskey = password;
  return body;
}

export default {
  id: 'sync', title: 'Team Sync', icon: 'fa-wifi', sets: [], suiteTab: 'sync',
  mount(el) {
    setHtml(el, html`<header><h2 id="h-sync">Team Sync</h2><p>Staff phones work with this PC on the shop Wi-Fi, or from anywhere through Tavora Cloud Sync.</p></header>
      <div class="grid two">
        <div class="card"><h3>${icon('fa-mobile-screen')}Phones on the shop Wi-Fi</h3><div data-r="phone"><p class="muted">Loading…</p></div></div>
        <form class="card" id="sync-form" data-needs="canCreate|canEdit"><h3>${icon('fa-rotate')}Tavora Cloud Sync</h3>
          <div class="fields two">
            <label>Team Sync Code<input name="syncRoomCode" autocomplete="off" autocapitalize="characters" spellcheck="false"></label>
            <label>Team Sync Password<input name="syncPasskey" type="password" autocomplete="new-password"></label>
            <label class="check"><input type="checkbox" name="cloudSyncEnabled">Sync in the background every minute</label>
          </div>
          <p class="muted" data-r="saved-pass"></p>
          <p class="muted" data-r="last-sync"></p>
          <div class="btn-row">
            <button class="btn primary" type="button" data-act="sync-now">${icon('fa-rotate')}<span>Sync now</span></button>
            <button class="btn" type="button" data-act="save">${icon('fa-check')}<span>Save</span></button></div>
          <p class="msg" data-r="sync-msg" role="status"></p></form>
      </div>
      <div class="card" style="margin-top:.9rem"><h3>${icon('fa-file-export')}Export and import</h3>
        <p class="muted">Export saves this shop's state as a .json file; Import applies the phone actions a file holds (bookings, sales, payouts, catalogue changes).</p>
        <div class="btn-row">
          <button class="btn" type="button" data-act="export">${icon('fa-download')}<span>Export (.json)</span></button>
          <label class="btn" data-needs="canCreate|canEdit">${icon('fa-file-export')}<span>Import…</span><input type="file" accept=".json,application/json" data-r="import" hidden></label></div>
        <p class="msg" data-r="file-msg" role="status"></p></div>`);
    el.addEventListener('click', (e) => {
      const act = e.target.closest('[data-act]');
      if (!act) return;
      const work = { 'sync-now': () => this.syncNow(), save: () => this.save(), export: () => this.exportState() }[act.dataset.act];
      if (work) busy(act, act.dataset.act === 'sync-now' ? 'Syncing…' : 'Working…', work);
    });
    $('[data-r="import"]', el).addEventListener('change', (e) => this.importFile(e.target));
    $('#sync-form', el).addEventListener('submit', (e) => e.preventDefault());
  },
  shown() { this.filled = false; this.refresh(); },
  async refresh() {
    let r = null;
    try { r = await get('/api/tavora/info'); } catch { /* shown as not loaded */ }
    if (r && r.ok) { this.info = r.data; this.loadError = ''; } else this.loadError = r ? (r.data.error || `HTTP ${r.status}`) : 'The salon server cannot be reached.';
    app.render();
  },
  async syncNow() {
    const form = $('#sync-form', this.el), msg = $('[data-r="sync-msg"]', this.el);
    showMsg(msg, '');
    let r;
    try { r = await post('/api/tavora/sync/cloud-now', typedCredentials(form)); } catch (e) { return showMsg(msg, e.message, 'error'); }
    const outcome = syncOutcome(r);
    showMsg(msg, outcome.text, outcome.kind);
    if (!r.ok) return;
    form.elements.syncPasskey.value = '';
    await Promise.all([reload(), this.refresh()]);
  },
  async save() {
    const form = $('#sync-form', this.el), msg = $('[data-r="sync-msg"]', this.el);
    const body = Object.assign({ syncRoomCode: form.elements.syncRoomCode.value.trim(), cloudSyncEnabled: form.elements.cloudSyncEnabled.checked }, typedCredentials(form));
    let r;
    try { r = await post('/api/tavora/integrations', body); } catch (e) { return showMsg(msg, e.message, 'error'); }
    if (!r.ok) return showMsg(msg, r.data.error || `Request failed (HTTP ${r.status}).`, 'error');
    showMsg(msg, 'Team Sync settings saved.', 'ok');
    form.elements.syncPasskey.value = '';
    await this.refresh();
  },
  async exportState() {
    const msg = $('[data-r="file-msg"]', this.el);
    let r;
    try { r = await get('/api/tavora/sync/export'); } catch (e) { return showMsg(msg, e.message, 'error'); }
    if (!r.ok) return showMsg(msg, r.data.error || `Export failed (HTTP ${r.status}).`, 'error');
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([JSON.stringify(r.data, null, 2)], { type: 'application/json' }));
    link.download = exportFileName(r.data.exportedAt);
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 1000);
    showMsg(msg, `Saved ${link.download}.`, 'ok');
  },
  async importFile(input) {
    const msg = $('[data-r="file-msg"]', this.el);
    const file = input.files && input.files[0];
    input.value = '';
    if (!file) return;
    const read = importActionsOf(await file.text());
    if (read.error) return showMsg(msg, read.error, 'error');
    let r;
    try { r = await post('/api/tavora/sync/import', { actions: read.actions }); } catch (e) { return showMsg(msg, e.message, 'error'); }
    if (!r.ok) return showMsg(msg, r.data.error || `Import failed (HTTP ${r.status}).`, 'error');
    showMsg(msg, `Imported ${r.data.appliedCount} of ${read.actions.length} action(s).`, r.data.appliedCount === read.actions.length ? 'ok' : 'error');
    await reload();
  },
  render() {
    const el = this.el, info = this.info;
    if (!info) { setHtml($('[data-r="phone"]', el), html`<p class="muted">${this.loadError || 'Loading…'}</p>`); return; }
    const link = String(info.lanPhoneURL || '');
    setHtml($('[data-r="phone"]', el), /^http:\/\/127\./.test(link)
      ? html`<p class="muted">${icon('fa-wifi')}This PC has no shop network address yet. Connect it to the shop Wi-Fi to open the back office on a phone.</p>`
      : html`<p>Open on a phone on the shop Wi-Fi: <a class="mono" data-r="lan" href="${link}">${link}</a></p><div class="qr-box">${qrSvg(link, 'QR code of ' + link)}</div>`);
    const v = info.integrations || {};
    const form = $('#sync-form', el);
    if (!this.filled) {
      form.elements.syncRoomCode.value = v.syncRoomCode || '';
      form.elements.cloudSyncEnabled.checked = !!v.cloudSyncEnabled;
      this.filled = true;
    }
    setHtml($('[data-r="saved-pass"]', el), v.syncPasskeyConfigured ? html`A Team Sync Password is saved; leave the field empty to keep it.` : html`No Team Sync Password saved yet.`);
    setHtml($('[data-r="last-sync"]', el), v.lastCloudSyncAt ? html`Last Cloud Sync: <b data-r="last-sync-at">${v.lastCloudSyncAt}</b>` : html`Not synced with Tavora Cloud Sync yet.`);
  },
};
