/* The Remote Cloud panel of the Backups screen: copying every backup to the vendor's vault (on or
 * off, and the vault's e-mail), a backup to the vault now, the vault's list with restore and
 * delete, and the time of the last cloud copy. The vault's texts are shown as text, never markup. */
import { post, reload } from '../lib/api.js';
import { $, busy, icon, showMsg } from '../lib/dom.js';
import { sizeText } from '../lib/backups.js';
import { lastCloudText, vaultList } from '../lib/cloud_backups.js';
import { html, setHtml } from '../lib/html.js';

const MARKUP = html`<form class="card" id="cloud-settings-form" data-needs="canManageSettings" style="margin-top:.9rem"><h3>${icon('fa-cloud')}Remote Cloud</h3>
    <p class="muted">Encrypted copies kept in the vendor's vault, named by the e-mail below (or by this PC without one). The vendor cannot read them.</p>
    <p data-r="cloud-last"></p>
    <div class="fields two">
      <label class="check"><input type="checkbox" name="remoteCloudEnabled">Copy every backup to Remote Cloud</label>
      <label>Vault e-mail<input name="cloudEmail" type="email" autocomplete="off" placeholder="None: this PC's own vault"></label>
    </div>
    <div class="btn-row"><button class="btn primary" type="submit">${icon('fa-check')}<span>Save Remote Cloud</span></button>
      <button class="btn" type="button" data-r="cloud-now">${icon('fa-cloud-arrow-up')}<span>Back up to Remote Cloud now</span></button></div>
    <p class="msg" data-r="cloud-msg" role="status"></p></form>
  <form class="card" id="cloud-vault-form" data-needs="canManageSettings" style="margin-top:.9rem"><h3>${icon('fa-list')}Remote Cloud backups</h3>
    <div class="fields two">
      <label>Backup password for the vault<input name="passphrase" type="password" autocomplete="off" placeholder="Empty: the saved backup password" aria-describedby="cloud-password-note"></label>
      <p class="muted" id="cloud-password-note">Only a proof made from this password is sent to the vault. A short password could be guessed from that proof: a long password protects the vault.</p>
    </div>
    <div class="table-wrap" data-r="cloud-list"><p class="muted">Loading…</p></div>
    <div class="btn-row"><button class="btn" type="button" data-r="cloud-refresh">${icon('fa-rotate')}<span>Refresh the list</span></button></div>
    <p class="msg" data-r="cloud-list-msg" role="alert"></p></form>`;

/* Builds the panel into el. onChanged reloads the Backups screen's status (last backup, times). */
export function createCloudPanel(el, onChanged) {
  setHtml(el, MARKUP);
  const settings = $('#cloud-settings-form', el);
  const vault = $('#cloud-vault-form', el);
  const msg = $('[data-r="cloud-msg"]', el);
  const listMsg = $('[data-r="cloud-list-msg"]', el);
  let rows = [];
  let reads = 0;

  const email = () => settings.cloudEmail.value;
  const access = () => ({ cloudEmail: email(), passphrase: vault.passphrase.value });

  /* Asks the vault for its list; only the newest read is drawn. */
  async function loadList() {
    const read = ++reads;
    let r;
    try { r = await post('/api/tavora/backup/cloud/status', access()); } catch (e) { r = { data: { error: e.message } }; }
    if (read !== reads) return;
    const listed = vaultList(r.data);
    rows = listed.rows;
    setHtml($('[data-r="cloud-list"]', el), rows.length ? html`<table class="stack"><thead><tr><th>File</th><th>Device</th><th>Saved</th><th>Size</th><th></th></tr></thead><tbody>
      ${rows.map((b, i) => html`<tr data-cloud-id="${b.id}"><td><span class="mono">${b.filename}</span></td><td>${b.deviceName}</td><td>${b.createdAt}</td><td>${sizeText(b.sizeBytes)}</td>
        <td><div class="btn-row" style="margin:0"><button class="btn small" type="button" data-cloud="${i}" data-act="restore" aria-label="${`Restore ${b.filename} from Remote Cloud`}">${icon('fa-rotate-left')}<span>Restore</span></button>
          <button class="btn small danger" type="button" data-cloud="${i}" data-act="delete" aria-label="${`Delete ${b.filename} from Remote Cloud`}">${icon('fa-trash')}<span>Delete</span></button></div></td></tr>`)}</tbody></table>`
      : html`<p class="muted" data-r="cloud-note">${listed.note}</p>`);
  }

  /* Sends one request; shows the server's (or the vault's) words exactly. The answer when it
   * succeeded, else null. */
  async function send(path, body, msgEl) {
    let r;
    try { r = await post(path, body); } catch (e) { showMsg(msgEl, e.message, 'error'); return null; }
    if (!r.ok) { showMsg(msgEl, r.data.error || `Request failed (HTTP ${r.status}).`, 'error'); return null; }
    return r.data;
  }

  async function save() {
    const data = await send('/api/tavora/backup/config', { remoteCloudEnabled: settings.remoteCloudEnabled.checked, cloudEmail: email() }, msg);
    if (!data) return;
    showMsg(msg, 'Remote Cloud settings saved.', 'ok');
    await onChanged();
    await loadList();
  }

  /* A backup with its cloud copy, using the saved backup password. */
  async function backUpNow() {
    showMsg(msg, 'Backing up…', 'info');
    const data = await send('/api/tavora/backup/run-now', { uploadToCloud: true, cloudEmail: email() }, msg);
    if (!data) return;
    showMsg(msg, data.message, data.status === 'warning' ? 'warn' : 'ok');
    await onChanged();
    await loadList();
  }

  async function restore(row) {
    if (!window.confirm(`Restore ${row.filename} from Remote Cloud? The records and settings on this PC will be replaced by those in the backup.`)) return;
    showMsg(listMsg, 'Downloading and restoring…', 'info');
    const data = await send('/api/tavora/backup/cloud/restore', { backupId: row.id, ...access() }, listMsg);
    if (!data) return;
    showMsg(listMsg, data.message || 'Backup restored.', 'ok');
    vault.passphrase.value = '';
    await reload();
    await onChanged();
  }

  async function remove(row) {
    if (!window.confirm(`Delete ${row.filename} from Remote Cloud? That copy cannot be brought back.`)) return;
    const data = await send('/api/tavora/backup/cloud/delete', { backupId: row.id, ...access() }, listMsg);
    if (!data) return;
    showMsg(listMsg, data.message || `${row.filename} was deleted from Remote Cloud.`, 'ok');
    await loadList();
  }

  settings.addEventListener('submit', (e) => { e.preventDefault(); busy(e.submitter || $('[type=submit]', settings), 'Saving…', save); });
  vault.addEventListener('submit', (e) => { e.preventDefault(); loadList(); });
  const now = $('[data-r="cloud-now"]', el);
  now.onclick = () => busy(now, 'Backing up…', backUpNow);
  const refresh = $('[data-r="cloud-refresh"]', el);
  refresh.onclick = () => busy(refresh, 'Loading…', loadList);
  vault.addEventListener('click', (e) => {
    const b = e.target.closest('[data-cloud]');
    if (!b) return;
    const row = rows[Number(b.dataset.cloud)];
    if (row) busy(b, b.dataset.act === 'delete' ? 'Deleting…' : 'Restoring…', () => (b.dataset.act === 'delete' ? remove(row) : restore(row)));
  });

  return {
    loadList,
    /* The saved settings into the form (only when loaded, so typing is not overwritten). */
    fill(config) {
      settings.remoteCloudEnabled.checked = !!config.remoteCloudEnabled;
      settings.cloudEmail.value = config.cloudEmail || '';
    },
    render(config) { setHtml($('[data-r="cloud-last"]', el), html`${lastCloudText(config)}`); },
  };
}
