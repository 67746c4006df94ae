/* The salon server: requests with the staff session token, the connection banner, and the state
 * snapshot every screen draws from. */
import { $, showMsg, showRefusal, toast } from './dom.js';
import { app } from './state.js';
import { afterStateRead, stateReadHeaders } from './state_tag.js';

const TOKEN_KEY = 'tavora.salon.token';
export const session = { token: sessionStorage.getItem(TOKEN_KEY) || '', rbac: null, onSignInNeeded: () => {} };
export function setToken(t) {
  session.token = t || '';
  if (session.token) sessionStorage.setItem(TOKEN_KEY, session.token);
  else sessionStorage.removeItem(TOKEN_KEY);
}

class ServerDown extends Error {}

/* Adds the session token to a GET address ("_tvr_tok"), for links the browser follows itself. */
export function withToken(path, params) {
  const url = new URL(path, location.origin);
  for (const [k, v] of Object.entries(params || {})) if (v !== '' && v != null) url.searchParams.set(k, v);
  if (session.token) url.searchParams.set('_tvr_tok', session.token);
  return url;
}

/* fetch, telling the connection banner whether the server answered. */
async function reach(url, init) {
  let res;
  try {
    res = await fetch(url, init);
  } catch {
    setOnline(false);
    throw new ServerDown('The salon server cannot be reached.');
  }
  setOnline(true);
  return res;
}

/* One request. GET sends the session token as "_tvr_tok" in the query; POST as "_tvrToken" in the
 * JSON body and in the "X-Tavora-Token" header, so the server can check a large body's sender
 * (a backup restore) before taking the body in. `headers` are sent as well. A 401 opens the
 * sign-in; every answer comes back as {status, ok, data, tag} (tag: its ETag, or ''); a 304 has
 * no body and comes back with empty data. */
export async function call(method, path, params, body, headers) {
  const url = method === 'GET' ? withToken(path, params) : new URL(path, location.origin);
  const init = { method, headers: Object.assign({}, headers), cache: 'no-store' };
  if (method !== 'GET') {
    const payload = Object.assign({}, body || {});
    if (session.token) {
      payload._tvrToken = session.token;
      init.headers['X-Tavora-Token'] = session.token;
    }
    init.body = JSON.stringify(payload);
    init.headers['Content-Type'] = 'application/json';
  }
  const res = await reach(url, init);
  const tag = res.headers.get('ETag') || '';
  if (res.status === 304) return { status: 304, ok: false, data: {}, tag };
  let data = null;
  try { data = await res.json(); } catch { data = { ok: false, error: `Unexpected answer from the server (HTTP ${res.status}).` }; }
  if (res.status === 401 && data && data.rbacRequired) session.onSignInNeeded(data.error);
  return { status: res.status, ok: res.ok && data && data.ok !== false, data: data || {}, tag };
}
/* A file from a GET route (a spreadsheet, a report): {ok, status, blob, fileName, error}. The file
 * name is the one the server gives (Content-Disposition); a refusal comes back with the server's
 * words, and a 401 opens the sign-in as every request does. */
export async function getFile(path, params) {
  const res = await reach(withToken(path, params), { cache: 'no-store' });
  if (!res.ok) {
    let data = {};
    try { data = (await res.json()) || {}; } catch { /* not JSON: the status says it */ }
    if (res.status === 401 && data.rbacRequired) session.onSignInNeeded(data.error);
    return { ok: false, status: res.status, error: data.error || `The download was refused (HTTP ${res.status}).` };
  }
  const named = /filename="?([^";]+)"?/i.exec(res.headers.get('Content-Disposition') || '');
  return { ok: true, status: res.status, blob: await res.blob(), fileName: named ? named[1] : '' };
}

export const get = (path, params, headers) => call('GET', path, params, null, headers);
export const post = (path, body) => call('POST', path, null, body);

/* Runs a write: shows the server's message exactly when refused (under `heading`, when given),
 * reloads the state when done. */
export async function write(path, body, msgEl, okText, heading) {
  let r;
  try {
    r = await post(path, body);
  } catch (e) {
    showMsg(msgEl, e.message + ' Nothing was saved.', 'error');
    return null;
  }
  if (!r.ok) {
    const text = r.data.error || `Request failed (HTTP ${r.status}).`;
    if (msgEl && heading) showRefusal(msgEl, heading, text);
    else if (msgEl) showMsg(msgEl, text, 'error');
    else toast(text, 'error');
    return null;
  }
  if (msgEl) showMsg(msgEl, okText || 'Saved.', 'ok');
  else if (okText) toast(okText);
  await reload();
  return r.data;
}

let online = true;
let retryTimer = 0;
export const isOnline = () => online;
function setOnline(up) {
  if (up === online) return;
  online = up;
  $('#conn').classList.toggle('down', !up);
  $('#conn').title = up ? 'Connected to the salon server' : 'No connection to the salon server';
  $('#offline').hidden = up;
  $('#offline-text').textContent = up ? '' :
    `Cannot reach the Tavora Salon server at ${location.host}. Check that the program is running on the counter PC; this page retries every few seconds.`;
  clearInterval(retryTimer);
  if (!up) retryTimer = setInterval(() => { reload().catch(() => {}); }, 4000);
  else reload().catch(() => {});
}

export function showBoot(text) {
  const boot = $('#boot');
  if (boot) { boot.className = 'msg error'; boot.textContent = text; } else toast(text, 'error');
}

/* The tag of the snapshot in app.S, sent back with the next read (lib/state_tag.js). */
let stateTag = '';

/* Loads the snapshot (the page's own early request the first time) and redraws. A read of an
 * unchanged shop is answered 304 and keeps the snapshot shown. */
export async function reload() {
  const early = window.tavoraFirstState;
  window.tavoraFirstState = null;
  const first = early ? await early : null;
  if (first && first.settings) {
    app.S = first;
    stateTag = '';
    app.render();
    return;
  }
  let r;
  try { r = await get('/api/state', null, stateReadHeaders(app.S, stateTag)); } catch { return; }
  const next = afterStateRead(app.S, stateTag, r);
  if (!next) {
    showBoot(r.data.error || `The salon state could not be loaded (HTTP ${r.status}).`);
    return;
  }
  app.S = next.state;
  stateTag = next.tag;
  app.render();
}
