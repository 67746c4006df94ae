/* Suite: integrations, notifications and staff access. Loads its own data from the suite routes
 * when opened. */
import { call, get, session, setToken, write } from '../lib/api.js';
import { currentUser, idle, loadRbac, lock, openSignIn, showUser } from '../lib/access.js';
import { $, $$, fillForm, icon, options, readForm, showMsg, toast } from '../lib/dom.js';
import { html, setHtml } from '../lib/html.js';
import { app } from '../lib/state.js';

/* One audit list (newest first, the latest 30 shown); nothing when it is empty. The staff's
 * entries and what callers without a session posted are kept and shown apart. */
function auditList(title, entries) {
  if (!(entries || []).length) return '';
  return html`<details style="margin-top:.6rem"><summary>${title}</summary><ul class="list-plain">${entries.slice(0, 30).map((a) => html`<li>${a.event}<small>${a.actor} · ${a.ts}</small></li>`)}</ul></details>`;
}

export default {
  id: 'suite', title: 'Suite', icon: 'fa-puzzle-piece', sets: [],
  mount(el) {
    setHtml(el, html`<header><h2 id="h-suite">Suite</h2><p>Integrations, notifications and staff access.</p></header>
      <div class="grid two">
        <div class="card"><h3>${icon('fa-mobile-screen')}This installation</h3><div data-r="about"><p class="muted">Loading…</p></div></div>
        <div class="card"><h3>${icon('fa-bell')}Notification centre</h3><div data-r="notes"></div>
          <div class="btn-row"><button class="btn small" type="button" data-r="test-note">${icon('fa-bell')}Send a test notification</button></div></div>
      </div>
      <form class="card" id="integrations-form" data-needs="canManageSettings" style="margin-top:.9rem"><h3>${icon('fa-puzzle-piece')}Integration settings</h3>
        <p class="muted">Secrets are never shown again after saving; leave a secret empty to keep the stored one.</p>
        <div class="fields three">
          <label>Paystack public key<input name="paystackPublicKey" autocomplete="off"></label>
          <label>Paystack secret key<input name="paystackSecretKey" type="password" autocomplete="new-password" data-mask="paystackSecretMask"></label>
          <label class="check"><input type="checkbox" name="clearPaystackSecret">Remove the stored Paystack secret</label>
          <label>PayPal client ID<input name="paypalClientId" autocomplete="off"></label>
          <label>PayPal client secret<input name="paypalClientSecret" type="password" autocomplete="new-password" data-mask="paypalSecretMask"></label>
          <label>PayPal mode<select name="paypalMode"><option value="live">Live</option><option value="sandbox">Sandbox</option></select></label>
          <label>MSpace username<input name="mspaceUsername" autocomplete="off"></label>
          <label>MSpace sender ID<input name="mspaceSenderId" autocomplete="off"></label>
          <label>MSpace API key<input name="mspaceApiKey" type="password" autocomplete="new-password" data-mask="mspaceApiKeyMask"></label>
          <label>Default printer<input name="defaultPrinter" autocomplete="off"></label>
          <label>Default SMS channel<select name="defaultSmsChannel"><option value="mspace">MSpace</option><option value="modem">GSM modem</option></select></label>
          <label class="check"><input type="checkbox" name="notificationsEnabled">Desktop notifications</label>
        </div>
        <p class="msg" data-r="msg" role="alert"></p>
        <div class="btn-row"><button class="btn primary" type="submit">${icon('fa-check')}Save integrations</button></div></form>
      <div class="card" style="margin-top:.9rem"><h3>${icon('fa-user-shield')}Staff access</h3><div data-r="access"></div></div>`);
    const form = $('#integrations-form', el);
    form.addEventListener('submit', async (e) => {
      e.preventDefault();
      const body = readForm(form);
      for (const k of ['paystackSecretKey', 'paypalClientSecret', 'mspaceApiKey']) if (!body[k]) delete body[k];
      if (!body.clearPaystackSecret) delete body.clearPaystackSecret;
      const d = await write('/api/tavora/integrations', body, $('[data-r="msg"]', form), 'Saved.');
      if (d) { showMsg($('[data-r="msg"]', form), d.message || 'Saved.', 'ok'); this.formFilled = false; this.refresh(); }
    });
    $('[data-r="test-note"]', el).onclick = async () => {
      const d = await write('/api/tavora/notify', { title: (app.S && app.S.settings.salonName) || '', body: 'Test notification from the salon back office.', kind: 'info' }, null);
      if (d) { toast(d.message || 'Notification logged.'); this.refresh(); }
    };
    el.addEventListener('click', (e) => this.onAccessClick(e));
    el.addEventListener('submit', (e) => { if (e.target.id === 'access-form') { e.preventDefault(); this.saveAccess(e.target); } });
  },
  shown() { this.formFilled = false; this.refresh(); },
  async refresh() {
    // Only the newest read may draw: an older one answering late would show settings from before
    // a save.
    const asked = (this.asked = (this.asked || 0) + 1);
    const [info] = await Promise.all([get('/api/tavora/info').catch(() => null), loadRbac()]);
    if (asked !== this.asked) return;
    this.info = info && info.ok ? info.data : null;
    if (!info || !info.ok) this.infoError = info ? (info.data.error || `HTTP ${info.status}`) : 'The salon server cannot be reached.';
    this.render(app.S);
  },
  render() {
    const el = this.el, info = this.info;
    const about = $('[data-r="about"]', el), notes = $('[data-r="notes"]', el);
    if (!info) {
      setHtml(about, html`<p class="muted">${this.infoError || 'Loading…'}</p>`);
      setHtml(notes, html``);
    } else {
      setHtml(about, html`<dl class="tally"><dt>Application</dt><dd>${info.appName}</dd><dt>Version</dt><dd>${info.version}</dd>
        <dt>Platform</dt><dd>${info.platform}</dd><dt>Machine</dt><dd class="mono">${info.machineId}</dd></dl>
        ${/^http:\/\/127\./.test(info.lanPhoneURL || '')
          ? html`<p class="muted" data-r="lan">${icon('fa-wifi')}This PC has no shop network address yet. Connect it to the shop Wi-Fi to open the back office on a phone.</p>`
          : html`<p>${icon('fa-mobile-screen')}Open on a phone on the shop Wi-Fi: <a class="mono" data-r="lan" href="${info.lanPhoneURL}">${info.lanPhoneURL}</a></p>`}`);
      const list = info.notifications || [];
      setHtml(notes, list.length ? html`<ul class="list-plain">${list.slice(0, 10).map((n) => html`<li><b>${n.title}</b> <span class="badge">${n.kind}</span><small>${n.body}</small><small>${n.createdAt}</small></li>`)}</ul>`
        : html`<p class="muted">No notifications yet.</p>`);
      if (!this.formFilled) this.fillIntegrations(info.integrations || {});
    }
    this.renderAccess();
  },
  fillIntegrations(v) {
    const form = $('#integrations-form', this.el);
    fillForm(form, v);
    for (const input of $$('[data-mask]', form)) {
      input.value = '';
      const mask = v[input.dataset.mask];
      input.placeholder = mask ? `Stored: ${mask}` : 'Not set';
    }
    form.elements.clearPaystackSecret.checked = false;
    this.formFilled = true;
  },
  renderAccess(editedUsers) {
    const box = $('[data-r="access"]', this.el), cfg = session.rbac;
    if (!cfg) { setHtml(box, html`<p class="muted">Staff access control is not available on this server yet.</p>`); return; }
    const u = cfg.currentUser;
    const roles = cfg.roles || [];
    const admin = (cfg.users || []).find((x) => String(x.roleId).toLowerCase() === 'admin');
    const firstUse = !cfg.enabled;
    this.users = editedUsers || (cfg.users || []).map((x) => Object.assign({}, x));
    setHtml(box, html`<p>${cfg.enabled ? html`${icon('fa-lock')}<b>Staff access is on.</b> Signed in: ${u ? u.name : 'nobody'}.` : html`<b>Staff access is off.</b> Anyone at this PC can use every screen.`}</p>
      ${firstUse ? html`<form id="first-use" class="card" style="box-shadow:none;background:var(--brand-soft)"><h3>Turn on staff access</h3>
        <p>Step 1: set the owner's PIN (4-8 digits). Step 2: turn access control on. You stay signed in as ${admin ? admin.name : 'the administrator'}.</p>
        <div class="fields two"><label>Administrator PIN<input name="pin" type="password" inputmode="numeric" pattern="[0-9]{4,8}" required autocomplete="new-password"></label>
        <label>Repeat the PIN<input name="pin2" type="password" inputmode="numeric" required autocomplete="new-password"></label></div>
        <label class="check"><input type="checkbox" name="askOnStart" checked>Ask for sign-in when the app opens (recommended: a fresh browser then shows the sign-in first)</label>
        <p class="msg" data-r="first-msg" role="alert"></p>
        <div class="btn-row"><button class="btn primary" type="submit">${icon('fa-user-shield')}Set PIN and turn on</button></div></form>` : ''}
      <form id="access-form" style="margin-top:.8rem"><h3>Users and roles</h3>
        <div class="fields three">
          <label class="check"><input type="checkbox" name="enabled" ${cfg.enabled ? 'checked' : ''}>Access control on</label>
          <label class="check"><input type="checkbox" name="requireLoginOnStart" ${cfg.requireLoginOnStart ? 'checked' : ''}>Ask for sign-in when the app opens</label>
          <label>Lock after idle minutes (0 = never)<input name="autoLockMinutes" type="number" min="0" step="1" value="${cfg.autoLockMinutes || 0}"></label></div>
        <div class="user-blocks">${this.users.map((x, i) => html`<fieldset class="user-block" data-user="${i}"><legend>${x.name || 'New staff member'}</legend>
          <div class="fields two">
            <label>Name<input data-u="name" value="${x.name}"></label>
            <label>Sign-in name<input data-u="username" value="${x.username}" autocapitalize="none"></label>
            <label>Role<select data-u="roleId">${options(roles, (r) => r.id, (r) => r.name, x.roleId)}</select></label>
            <label>New PIN<input data-u="pin" type="password" inputmode="numeric" autocomplete="new-password" placeholder="${x.hasPin ? 'PIN set · keep' : 'No PIN'}" aria-label="${`New PIN for ${x.name}`}"></label>
            <label class="check"><input type="checkbox" data-u="active" ${x.active !== false ? 'checked' : ''}>Account active</label></div></fieldset>`)}</div>
        <div class="btn-row"><button class="btn small" type="button" data-r="add-user">${icon('fa-plus')}Add staff member</button></div>
        <details style="margin-top:.6rem"><summary>Roles and what they allow</summary><ul class="list-plain">${roles.map((r) => html`<li><b>${r.name}</b><small>${r.description}</small></li>`)}</ul></details>
        <label style="margin-top:.6rem">Administrator PIN (needed when nobody with user rights is signed in)<input name="adminPin" type="password" inputmode="numeric" autocomplete="off"></label>
        <p class="msg" data-r="access-msg" role="alert"></p>
        <div class="btn-row"><button class="btn primary" type="submit">${icon('fa-check')}Save users and roles</button>
          ${cfg.enabled ? html`<button class="btn" type="button" data-r="lock">${icon('fa-lock')}${u ? 'Sign out / lock' : 'Sign in'}</button>` : ''}</div></form>
      ${auditList('Access log', cfg.auditLog)}
      ${auditList('Posted without a session', cfg.anonymousAuditLog)}`);
    const first = $('#first-use', box);
    if (first) first.addEventListener('submit', (e) => { e.preventDefault(); this.firstUse(first); });
  },
  collectUsers(form) {
    return $$('[data-user]', form).map((row) => {
      const x = Object.assign({}, this.users[Number(row.dataset.user)]);
      for (const inp of $$('[data-u]', row)) x[inp.dataset.u] = inp.type === 'checkbox' ? inp.checked : inp.value.trim();
      if (!x.pin) delete x.pin;
      delete x.hasPin;
      return x;
    });
  },
  async saveRbac(body, msgEl) {
    let r;
    try {
      r = await call('POST', '/api/tavora/rbac/save', null, Object.assign({ token: session.token }, body));
    } catch (e) { showMsg(msgEl, e.message); return false; }
    if (!r.ok) { showMsg(msgEl, r.data.error || 'The staff list could not be saved.'); return false; }
    if (r.data.token) setToken(r.data.token);
    session.rbac = r.data;
    showUser();
    idle.reset();
    this.renderAccess();
    toast('Staff access saved.');
    return true;
  },
  async firstUse(form) {
    const f = readForm(form), msg = $('[data-r="first-msg"]', form);
    if (!/^\d{4,8}$/.test(f.pin)) return showMsg(msg, 'The PIN must be 4 to 8 digits.');
    if (f.pin !== f.pin2) return showMsg(msg, 'The two PINs differ.');
    const cfg = session.rbac;
    const users = (cfg.users || []).map((x) => { const c = Object.assign({}, x); delete c.hasPin; return c; });
    const admin = users.find((x) => String(x.roleId).toLowerCase() === 'admin' && x.active !== false);
    if (!admin) return showMsg(msg, 'There is no active administrator account.');
    admin.pin = f.pin;
    await this.saveRbac({ enabled: true, requireLoginOnStart: !!f.askOnStart, autoLockMinutes: cfg.autoLockMinutes || 0, roles: cfg.roles, users, auditNote: 'Administrator PIN set; staff access turned on' }, msg);
  },
  async saveAccess(form) {
    const f = readForm(form);
    await this.saveRbac({ enabled: f.enabled, requireLoginOnStart: f.requireLoginOnStart, autoLockMinutes: Math.max(0, Math.floor(f.autoLockMinutes || 0)),
      roles: session.rbac.roles, users: this.collectUsers(form), adminPin: f.adminPin || '' }, $('[data-r="access-msg"]', form));
  },
  onAccessClick(e) {
    if (e.target.closest('[data-r="lock"]')) { if (currentUser()) lock(); else openSignIn(); return; }
    if (e.target.closest('[data-r="add-user"]')) {
      const form = $('#access-form', this.el);
      this.users = this.collectUsers(form);
      this.users.push({ id: '', name: 'New staff member', username: 'staff' + (this.users.length + 1), roleId: 'cashier', active: true });
      const pins = this.users.map((x) => x.pin || '');
      this.renderAccess(this.users);
      const rows = $$('#access-form [data-user]', this.el);
      rows.forEach((row, i) => { $('[data-u="pin"]', row).value = pins[i]; });
      $('[data-u="name"]', rows[rows.length - 1]).select();
    }
  },
};
