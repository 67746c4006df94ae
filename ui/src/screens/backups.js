/* Backups: the last and next run, "Back up now" (with the new file offered for saving), the
 * schedule, the two folders, the saved backups of both folders, restore from a saved backup or
 * from a file chosen in the browser, and the Remote Cloud panel. Loads everything from the backup
 * status route when opened; the panel asks the vault for its list at the same time. */
import { get, post, reload } from '../lib/api.js';
import { $, busy, icon, options, showMsg } from '../lib/dom.js';
import { base64OfDataUrl, bytesFromBase64, INTERVAL_CHOICES, intervalLabel, lastRunText, nextRunText, sizeText, statusBadgeClass } from '../lib/backups.js';
import { download } from '../lib/documents.js';
import { createCloudPanel } from './backups_cloud.js';
import { html, setHtml } from '../lib/html.js';
import { app } from '../lib/state.js';

/* Offers bytes received as Base64 as a file to save. */
const saveFile = (base64, fileName) => download(bytesFromBase64(base64), fileName, 'application/octet-stream');

/* Sends one request and shows the server's message or its refusal exactly; the answer when it
 * succeeded, else null. */
async function send(path, body, msgEl, okText) {
  let r;
  try { r = await post(path, body); } catch (e) { showMsg(msgEl, e.message, 'error'); return null; }
  if (!r.ok) { showMsg(msgEl, r.data.error || `Request failed (HTTP ${r.status}).`, 'error'); return null; }
  if (okText !== undefined) showMsg(msgEl, okText || r.data.message || 'Done.', r.data.status === 'warning' ? 'warn' : 'ok');
  return r.data;
}

const readAsBase64 = (file) => new Promise((resolve, reject) => {
  const reader = new FileReader();
  reader.onload = () => resolve(base64OfDataUrl(reader.result));
  reader.onerror = () => reject(new Error('The chosen file could not be read.'));
  reader.readAsDataURL(file);
});

export default {
  id: 'backups', title: 'Backups', icon: 'fa-box-archive', sets: [], suiteTab: 'backups',
  mount(el) {
    setHtml(el, html`<header><h2 id="h-backups">Backups</h2><p>Encrypted copies of the records and settings, on this PC and in a second folder.</p></header>
      <form class="card" id="backup-now-form" data-needs="canManageSettings"><h3>${icon('fa-box-archive')}Back up</h3>
        <p data-r="last-run">Loading…</p><p class="muted" data-r="last-message"></p><p data-r="next-run"></p>
        <div class="fields two" data-r="now-password" hidden><label>Backup password<input name="passphrase" type="password" autocomplete="new-password" placeholder="At least 4 characters"></label></div>
        <div class="btn-row"><button class="btn primary" type="submit">${icon('fa-box-archive')}<span>Back up now</span></button></div>
        <p class="msg" data-r="now-msg" role="status"></p></form>
      <div class="grid two" style="margin-top:.9rem">
        <form class="card" id="backup-schedule-form" data-needs="canManageSettings"><h3>${icon('fa-clock')}Schedule</h3>
          <div class="fields two">
            <label class="check"><input type="checkbox" name="enabled">Back up automatically</label>
            <label>How often<select name="interval">${options(INTERVAL_CHOICES, (w) => w, (w) => intervalLabel(w))}</select></label>
            <label>Backups to keep in each folder<input name="keepCount" type="number" min="3" max="365" step="1"></label>
            <label class="check"><input type="checkbox" name="notificationsEnabled">Notify me after each backup</label>
            <label>Backup password<input name="passphrase" type="password" autocomplete="new-password" data-r="schedule-password"></label>
          </div>
          <div class="btn-row"><button class="btn primary" type="submit">${icon('fa-check')}<span>Save schedule</span></button></div>
          <p class="msg" data-r="schedule-msg" role="alert"></p></form>
        <form class="card" id="backup-folders-form" data-needs="canManageSettings"><h3>${icon('fa-folder-open')}Folders</h3>
          <div class="fields">
            <label>Folder on this PC<input name="localFolder" autocomplete="off"></label>
            <label>Second folder (cloud drive, USB or shared folder)<input name="networkFolder" autocomplete="off" placeholder="None"></label>
            <label>Cloud drives found on this PC<select data-r="drives"></select></label>
          </div>
          <div class="btn-row"><button class="btn" type="button" data-r="pick">${icon('fa-folder-open')}<span>Choose a folder…</span></button>
            <button class="btn primary" type="submit">${icon('fa-check')}<span>Save folders</span></button></div>
          <p class="msg" data-r="folders-msg" role="alert"></p></form>
      </div>
      <div class="card" style="margin-top:.9rem"><h3>${icon('fa-list')}Saved backups</h3><div class="table-wrap" data-r="saved"></div><p class="msg" data-r="saved-msg" role="alert"></p></div>
      <form class="card" id="backup-restore-form" data-needs="canManageSettings" style="margin-top:.9rem"><h3>${icon('fa-rotate-left')}Restore</h3>
        <p class="muted">Restoring replaces the records and settings with those of the backup. A copy of the records as they are now is kept beside the database.</p>
        <p data-r="restore-target">Choose a saved backup above, or a backup file from this computer.</p>
        <div class="fields two">
          <label>Backup file<input type="file" name="file" accept=".tvrbkp"></label>
          <label>Backup password<input name="passphrase" type="password" autocomplete="off" data-r="restore-password"></label>
        </div>
        <div class="btn-row"><button class="btn primary" type="submit">${icon('fa-rotate-left')}<span>Restore this backup</span></button></div>
        <p class="msg" data-r="restore-msg" role="alert"></p></form>
      <div data-r="cloud"></div>`);
    this.cloud = createCloudPanel($('[data-r="cloud"]', el), () => this.refresh());
    const on = (id, handler) => $(id, el).addEventListener('submit', (e) => { e.preventDefault(); busy(e.submitter || $(`${id} [type=submit]`, el), 'Working…', handler); });
    on('#backup-now-form', () => this.backUpNow());
    on('#backup-schedule-form', () => this.saveSchedule());
    on('#backup-folders-form', () => this.saveFolders());
    on('#backup-restore-form', () => this.restore());
    $('[data-r="drives"]', el).addEventListener('change', (e) => { if (e.target.value) $('[name="networkFolder"]', el).value = e.target.value; });
    const pick = $('[data-r="pick"]', el);
    pick.onclick = () => busy(pick, 'Waiting for the folder…', () => this.pickFolder());
    $('[name="file"]', el).addEventListener('change', () => { this.target = null; this.renderTarget(); });
    el.addEventListener('click', (e) => {
      const b = e.target.closest('[data-backup]');
      if (!b) return;
      const row = this.backups[Number(b.dataset.backup)];
      if (b.dataset.act === 'download') busy(b, 'Downloading…', () => this.download(row));
      else { this.target = row; $('[name="file"]', el).value = ''; this.renderTarget(); $('[data-r="restore-password"]', el).focus(); }
    });
  },
  shown() { this.refresh(); this.cloud.loadList(); },
  async refresh() {
    let r = null;
    try { r = await get('/api/tavora/backup/status'); } catch { /* shown as not loaded */ }
    if (r && r.ok) { this.status = r.data; this.loadError = ''; this.fill(); } else this.loadError = r ? (r.data.error || `HTTP ${r.status}`) : 'The salon server cannot be reached.';
    app.render();
  },
  /* Puts the saved settings into the forms (only when loaded, so typing is not overwritten). */
  fill() {
    const el = this.el;
    const c = this.status.config;
    const schedule = $('#backup-schedule-form', el);
    schedule.enabled.checked = !!c.enabled;
    schedule.interval.value = INTERVAL_CHOICES.includes(c.interval) ? c.interval : 'daily';
    schedule.keepCount.value = c.keepCount;
    schedule.notificationsEnabled.checked = !!c.notificationsEnabled;
    schedule.passphrase.value = '';
    schedule.passphrase.placeholder = c.passphraseConfigured ? `Saved (${c.passphraseMask}); type to change` : 'At least 4 characters';
    const folders = $('#backup-folders-form', el);
    folders.localFolder.value = c.localFolder;
    folders.networkFolder.value = c.networkFolder;
    this.cloud.fill(c);
  },
  render() {
    const el = this.el;
    if (!this.status) { setHtml($('[data-r="last-run"]', el), html`${this.loadError || 'Loading…'}`); return; }
    const { config: c, backups, detectedDrives: drives } = this.status;
    this.backups = backups;
    setHtml($('[data-r="last-run"]', el), html`${lastRunText(c)}${c.lastBackupAt ? html` <span class="badge ${statusBadgeClass(c.lastBackupStatus)}">${c.lastBackupStatus}</span>` : ''}`);
    setHtml($('[data-r="last-message"]', el), html`${c.lastBackupMessage}`);
    setHtml($('[data-r="next-run"]', el), html`${nextRunText(c)}`);
    $('[data-r="now-password"]', el).hidden = !!c.passphraseConfigured;
    setHtml($('[data-r="drives"]', el), options(drives, (d) => d.path, (d) => `${d.name} (${d.root})`, '', drives.length ? 'Choose a cloud drive…' : 'No cloud drive found'));
    setHtml($('[data-r="saved"]', el), backups.length ? html`<table class="stack"><thead><tr><th>File</th><th>Folder</th><th>Saved</th><th>Size</th><th></th></tr></thead><tbody>
      ${backups.map((b, i) => html`<tr data-file="${b.fileName}"><td><span class="mono">${b.fileName}</span>${b.matchesApp ? '' : html` <span class="badge low">Other program</span>`}</td>
        <td>${b.location}</td><td>${b.modifiedAt}</td><td>${sizeText(b.sizeBytes)}</td>
        <td><div class="btn-row" style="margin:0"><button class="btn small" type="button" data-backup="${i}" data-act="download" aria-label="${`Download ${b.fileName}`}">${icon('fa-download')}<span>Download</span></button>
          <button class="btn small" type="button" data-backup="${i}" data-act="restore" aria-label="${`Restore ${b.fileName}`}">${icon('fa-rotate-left')}<span>Restore</span></button></div></td></tr>`)}</tbody></table>`
      : html`<p class="muted">No backups saved yet.</p>`);
    this.renderTarget();
    this.cloud.render(c);
  },
  renderTarget() {
    const t = this.target;
    setHtml($('[data-r="restore-target"]', this.el), t ? html`Selected: <b class="mono">${t.fileName}</b> (${t.location})`
      : html`Choose a saved backup above, or a backup file from this computer.`);
  },
  async backUpNow() {
    const el = this.el;
    const msg = $('[data-r="now-msg"]', el);
    showMsg(msg, 'Backing up…', 'info');
    const field = $('#backup-now-form [name="passphrase"]', el);
    const data = await send('/api/tavora/backup/run-now', { passphrase: field.value, downloadBase64: true }, msg, '');
    if (!data) return;
    field.value = '';
    saveFile(data.dataBase64, data.fileName);
    await this.refresh();
  },
  async saveSchedule() {
    const form = $('#backup-schedule-form', this.el);
    const body = { enabled: form.enabled.checked, interval: form.interval.value, keepCount: Number(form.keepCount.value), notificationsEnabled: form.notificationsEnabled.checked, passphrase: form.passphrase.value };
    if (await send('/api/tavora/backup/config', body, $('[data-r="schedule-msg"]', this.el), 'Backup schedule saved.')) await this.refresh();
  },
  async saveFolders() {
    const form = $('#backup-folders-form', this.el);
    const body = { localFolder: form.localFolder.value, networkFolder: form.networkFolder.value };
    if (await send('/api/tavora/backup/config', body, $('[data-r="folders-msg"]', this.el), 'Backup folders saved.')) await this.refresh();
  },
  /* The desktop's folder picker; without a desktop it answers "cancelled" at once. */
  async pickFolder() {
    const form = $('#backup-folders-form', this.el);
    const msg = $('[data-r="folders-msg"]', this.el);
    let r;
    try { r = await post('/api/tavora/backup/pick-folder', { initialPath: form.networkFolder.value }); } catch (e) { showMsg(msg, e.message, 'error'); return; }
    if (r.ok && r.data.path) {
      form.networkFolder.value = r.data.path;
      showMsg(msg, 'Folder chosen. Save folders to keep it.', 'info');
    } else if (r.data.cancelled) showMsg(msg, 'No folder was chosen. Type the folder path instead.', 'info');
    else showMsg(msg, r.data.error || `HTTP ${r.status}`, 'error');
  },
  async download(row) {
    const msg = $('[data-r="saved-msg"]', this.el);
    let r;
    try { r = await get('/api/tavora/backup/download', { file: row.fileName, source: row.location.startsWith('Your Drive') ? 'network' : 'local' }); } catch (e) { showMsg(msg, e.message, 'error'); return; }
    if (!r.ok) { showMsg(msg, r.data.error || `HTTP ${r.status}`, 'error'); return; }
    showMsg(msg, '');
    saveFile(r.data.dataBase64, r.data.fileName);
  },
  async restore() {
    const form = $('#backup-restore-form', this.el);
    const msg = $('[data-r="restore-msg"]', this.el);
    const file = form.file.files[0];
    const body = { passphrase: form.passphrase.value };
    let what;
    if (file) {
      try { body.dataBase64 = await readAsBase64(file); } catch (e) { showMsg(msg, e.message, 'error'); return; }
      what = file.name;
    } else if (this.target) {
      body.filePath = this.target.fullPath;
      what = this.target.fileName;
    } else {
      showMsg(msg, 'Select a saved backup from the list or choose a backup file to restore.', 'error');
      return;
    }
    if (!window.confirm(`Restore ${what}? The records and settings on this PC will be replaced by those in the backup.`)) return;
    showMsg(msg, 'Restoring…', 'info');
    const data = await send('/api/tavora/backup/restore', body, msg, '');
    if (!data) return;
    form.passphrase.value = '';
    await reload();
    await this.refresh();
  },
};
