/* Updates: this program's version, the newest one the vendor offers with its notes, the state of
 * the background check, and the restart that applies a downloaded update. Loads from the info
 * route when opened; a check asked for here is followed until it ends, and its result shown. */
import { get, post } from '../lib/api.js';
import { $, busy, icon, showMsg } from '../lib/dom.js';
import { html, setHtml } from '../lib/html.js';
import { app } from '../lib/state.js';
import { checkResult, updateOf } from '../lib/support.js';

const RECHECK_MS = 1500;
const CHECK_WAIT_MS = 180000; // a check may download the new program
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

export default {
  id: 'updates', title: 'Updates', icon: 'fa-download', sets: [], suiteTab: 'updates',
  mount(el) {
    setHtml(el, html`<header><h2 id="h-updates">Updates</h2><p>Verified updates of the salon program, downloaded in the background.</p></header>
      <div class="card"><dl class="facts" data-r="versions"><dt>Loading…</dt></dl>
        <p data-r="status" role="status"></p>
        <h3>Release notes</h3><p class="notes" data-r="notes" style="white-space:pre-wrap"></p>
        <div class="btn-row">
          <button class="btn" type="button" data-r="check">${icon('fa-rotate')}<span>Check for updates</span></button>
          <button class="btn primary" type="button" data-r="restart" hidden>${icon('fa-rotate')}<span>Restart to update</span></button></div>
        <p class="msg" data-r="msg" role="alert"></p></div>`);
    $('[data-r="check"]', el).onclick = (e) => busy(e.currentTarget, 'Checking…', () => this.check());
    $('[data-r="restart"]', el).onclick = () => this.restart();
  },
  shown() { this.refresh(); },
  async refresh() {
    let r = null;
    try { r = await get('/api/tavora/info'); } catch { /* shown as not loaded */ }
    this.update = r && r.ok ? updateOf(r.data.update) : null;
    this.loadError = r ? (r.ok ? '' : r.data.error || `HTTP ${r.status}`) : 'The salon server cannot be reached.';
    app.render();
  },
  /* Asks for a check, then reads the state until the server has ended a check after it
   * ("checksDone" passes the count the request answered) and says what it found. */
  async check() {
    const msg = $('[data-r="msg"]', this.el);
    let r;
    try { r = await post('/api/tavora/check-update', {}); } catch (e) { return showMsg(msg, e.message, 'error'); }
    if (!r.ok) return showMsg(msg, r.data.error || `Request failed (HTTP ${r.status}).`, 'error');
    showMsg(msg, r.data.message || 'Checking for updates.', 'info');
    const asked = Number(r.data.checksDone);
    for (const end = Date.now() + CHECK_WAIT_MS; Date.now() < end;) {
      await sleep(RECHECK_MS);
      await this.refresh();
      if (this.update && this.update.checksDone > asked) {
        const found = checkResult(this.update);
        return showMsg(msg, found.text, found.kind);
      }
    }
    showMsg(msg, 'The check is taking longer than usual; the status above shows what it finds once it ends.', 'info');
  },
  async restart() {
    const msg = $('[data-r="msg"]', this.el);
    let r;
    try { r = await post('/api/tavora/restart-update', {}); } catch {
      // The program may end before its answer arrives.
      return showMsg(msg, 'The salon program is restarting with the update. Reload this page in a moment.', 'ok');
    }
    if (!r.ok) return showMsg(msg, r.data.error || `Request failed (HTTP ${r.status}).`, 'error');
    showMsg(msg, 'The salon program is restarting with the update. Reload this page in a moment.', 'ok');
  },
  render() {
    const el = this.el;
    const u = this.update;
    if (!u) {
      setHtml($('[data-r="versions"]', el), html`<dt>${this.loadError || 'Loading…'}</dt>`);
      return;
    }
    setHtml($('[data-r="versions"]', el), html`<dt>Installed version</dt><dd class="mono">${u.currentVersion}</dd>
      <dt>Newest version</dt><dd class="mono" data-r="latest">${u.latestVersion}</dd>`);
    setHtml($('[data-r="status"]', el), html`<span class="badge ${u.readyToRestart ? 'COMPLETED' : u.status === 'offline' ? 'CANCELLED' : 'PENDING'}">${u.statusText}</span>`);
    $('[data-r="notes"]', el).textContent = u.releaseNotes || 'No release notes.';
    $('[data-r="restart"]', el).hidden = !u.readyToRestart;
  },
};
