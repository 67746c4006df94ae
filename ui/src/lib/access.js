/* Staff sign-in on this page: the access configuration, the signed-in user, the lock and the
 * idle timer. */
import { call, get, reload, session, setToken } from './api.js';
import { $, $$, options, readForm, showMsg, toast } from './dom.js';
import { allowedScreens, hasPermission, meetsNeed } from './access_rules.js';
import { app } from './state.js';
import { SCREENS } from '../registry.js';

export const currentUser = () => session.rbac && session.rbac.currentUser;
export const accessOn = () => !!(session.rbac && session.rbac.enabled);
export const can = (permission) => hasPermission(session.rbac, currentUser(), permission);
export const meets = (need) => meetsNeed(session.rbac, currentUser(), need);
export const allowedView = (id) => allowedScreens(session.rbac, currentUser(), SCREENS).includes(id);
export const listeners = { changed: () => {} };

export async function loadRbac() {
  try {
    const r = await get('/api/tavora/rbac/config', {});
    if (!r.ok) session.rbac = null;
    else {
      session.rbac = r.data;
      if (session.token && r.data.enabled && !r.data.currentUser) setToken(''); // the session ended on the server
    }
  } catch { session.rbac = null; }
  showUser();
}

export function showUser() {
  const u = currentUser();
  $('#user-name').textContent = accessOn() ? (u ? u.name : 'Not signed in') : '';
  $('#lock-btn').hidden = !accessOn();
  $('#lock-btn').lastChild.textContent = u ? 'Lock' : 'Sign in';
  document.body.classList.toggle('signed-out', accessOn() && !u);
  // Screens are drawn again only when who may do what has changed.
  const who = `${accessOn()}|${u ? u.id + '|' + u.roleId : ''}`;
  if (who !== lastWho) { lastWho = who; listeners.changed(); }
}
let lastWho = '';

let signInReason = '';
export function openSignIn(reason) {
  signInReason = reason;
  const dlg = $('#signin');
  const cfg = session.rbac;
  const users = ((cfg && cfg.users) || []).filter((u) => u.active !== false);
  // Asked again while open (another request found no session): keep what the person has chosen
  // and typed, and only say why.
  const wasOpen = dlg.open;
  const chosen = $('#signin-user').value;
  const selected = wasOpen && users.some((u) => u.id === chosen) ? chosen : (users.length ? users[0].id : '');
  $('#signin-user').innerHTML = String(options(users, (u) => u.id, (u) => `${u.name} (${u.username})`, selected));
  $('#signin-note').textContent = reason || 'Choose your account and enter your PIN.';
  if (!wasOpen) {
    showMsg($('#signin-error'), '');
    $('#signin-pin').value = '';
    dlg.showModal();
    (users.length > 1 ? $('#signin-user') : $('#signin-pin')).focus();
  }
  // Once the staff list has come, open again with the latest reason asked for meanwhile.
  if (!users.length) loadRbac().then(() => { if (dlg.open && session.rbac && session.rbac.users && session.rbac.users.length) openSignIn(signInReason); });
}
session.onSignInNeeded = openSignIn;

async function signIn(e) {
  e.preventDefault();
  const f = readForm($('#signin-form'));
  let r;
  try { r = await call('POST', '/api/tavora/rbac/login', null, { userId: f.userId, pin: f.pin }); } catch (err) { return showMsg($('#signin-error'), err.message); }
  if (!r.ok) return showMsg($('#signin-error'), r.data.error || 'Sign-in failed.');
  setToken(r.data.token);
  session.rbac = r.data.config;
  $('#signin').close();
  showUser();
  toast(`Signed in as ${r.data.user.name}.`);
  idle.reset();
  if (!app.S) await reload(); // signed out, the page could not read the salon state
  app.go(location.hash.replace('#', '') || 'dashboard');
}

export async function lock() {
  if (session.token) { try { await call('POST', '/api/tavora/rbac/logout', null, { token: session.token }); } catch { /* offline: forget locally */ } }
  setToken('');
  await loadRbac();
  openSignIn('The workstation is locked. Sign in to continue.');
}

export const idle = {
  timer: 0,
  reset() {
    clearTimeout(this.timer);
    const cfg = session.rbac, mins = cfg && cfg.enabled ? Number(cfg.autoLockMinutes) || 0 : 0;
    if (mins > 0 && currentUser()) this.timer = setTimeout(() => lock(), mins * 60000);
  },
};

export function wireSignIn() {
  $('#signin-form').addEventListener('submit', signIn);
  $('#signin-cancel').onclick = () => $('#signin').close();
  $('#lock-btn').onclick = () => (currentUser() ? lock() : openSignIn());
  for (const ev of ['keydown', 'pointerdown']) document.addEventListener(ev, () => idle.reset(), { passive: true });
}

/* Shows a control marked with the need of the route it calls (data-need="export") only to staff
 * the server would let through, so nobody presses a download only to have it refused. */
export function guardNeeds(root) {
  for (const el of $$('[data-need]', root)) el.hidden = !meets(el.dataset.need);
}

/* Marks every form of a screen read-only when the user may not send it, with a note saying why,
 * so nobody fills a form only to be refused on submit. */
export function guardForms(root) {
  for (const form of $$('form[data-needs]', root)) {
    const locked = !form.dataset.needs.split('|').some((p) => can(p));
    if (String(locked) === form.dataset.locked) continue; // only on a change, so a busy button stays busy
    form.dataset.locked = String(locked);
    for (const el of form.elements) el.disabled = locked;
    const note = $(':scope > .readonly-note', form);
    if (locked && !note) {
      const p = document.createElement('p');
      p.className = 'msg info readonly-note';
      p.textContent = 'Your role can view this screen but not save changes here. Ask the owner or a manager.';
      form.prepend(p);
    }
    if (!locked && note) note.remove();
  }
}

