/* Tavora Salon back office: the shell. Builds the navigation from the screen registry, follows the
 * address hash, loads the state snapshot and draws the screen being shown. */
import { isOnline, reload, session, showBoot } from './lib/api.js';
import { accessOn, allowedView, currentUser, guardForms, guardNeeds, idle, listeners, loadRbac, openSignIn, wireSignIn } from './lib/access.js';
import { $, $$, icon } from './lib/dom.js';
import { startErrorReports } from './lib/error_reports.js';
import { luminance } from './lib/format.js';
import { html, setHtml } from './lib/html.js';
import { app } from './lib/state.js';
import { SCREENS, screenById } from './registry.js';

function buildNav() {
  const nav = $('#nav');
  setHtml(nav, html`${SCREENS.map((s) => html`<a href="#${s.id}" data-view="${s.id}" class="${s.primary ? 'primary' : ''}">${icon(s.icon)}<span>${s.short || s.title}</span></a>`)}
    <button type="button" class="nav-more" id="nav-more" aria-haspopup="dialog" aria-controls="more-sheet">${icon('fa-ellipsis')}<span>More</span></button>`);
  $('#nav-more').onclick = () => openMore();
  $('#more-sheet').addEventListener('click', (e) => {
    if (e.target.closest('a') || e.target === $('#more-sheet') || e.target.closest('[data-close]')) $('#more-sheet').close();
  });
  trimNav();
}
function openMore() {
  const list = SCREENS.filter((s) => !s.primary && allowedView(s.id));
  setHtml($('#more-list'), html`${list.map((s) => html`<a href="#${s.id}" class="more-item" ${app.current === s.id ? html`aria-current="page"` : ''}>${icon(s.icon)}<span>${s.title}</span></a>`)}`);
  $('#more-sheet').showModal();
  const first = $('#more-list a');
  if (first) first.focus();
}
/* Leaves out of the menu the screens the signed-in role does not list. */
function trimNav() {
  for (const a of $$('#nav a')) a.hidden = !allowedView(a.dataset.view);
  const more = SCREENS.some((s) => !s.primary && allowedView(s.id));
  $('#nav-more').hidden = !more;
  $('#nav-more').classList.toggle('current', !!app.current && !(screenById(app.current) || {}).primary);
}

function route() {
  let id = location.hash.replace('#', '') || 'dashboard';
  if (!screenById(id)) id = 'dashboard';
  if (!allowedView(id)) {
    id = 'dashboard';
    if (location.hash && location.hash !== '#dashboard') history.replaceState(null, '', '#dashboard');
  }
  showView(id);
}
function showView(id) {
  const main = $('#main');
  if (app.current !== id) {
    app.current = id;
    for (const a of $$('#nav a')) {
      if (a.dataset.view === id) a.setAttribute('aria-current', 'page');
      else a.removeAttribute('aria-current');
    }
    trimNav();
    for (const sec of $$('.view', main)) sec.hidden = sec.id !== 'view-' + id;
    window.scrollTo(0, 0);
    if (document.activeElement && document.activeElement.closest('#nav, #more-sheet')) main.focus({ preventScroll: true });
    const screen = screenById(id);
    if (!screen.el) {
      screen.el = document.createElement('section');
      screen.el.className = 'view';
      screen.el.id = 'view-' + id;
      screen.el.setAttribute('aria-labelledby', 'h-' + id);
      main.appendChild(screen.el);
      screen.mount(screen.el);
    }
    screen.el.hidden = false;
    if (screen.shown) screen.shown();
  }
  renderCurrent();
}
function renderCurrent() {
  const screen = screenById(app.current);
  if (app.S) applyBrand(app.S.settings);
  if (!screen || !screen.el || !app.S) return;
  const boot = $('#boot');
  if (boot) boot.remove();
  screen.render(app.S);
  labelCells(screen.el);
  guardForms(screen.el);
  guardNeeds(screen.el);
  if (app.current === 'dashboard' && !performance.getEntriesByName('tavora-dashboard-shown').length) performance.mark('tavora-dashboard-shown');
}
/* Phones show a table marked "stack" as one block per row: each cell gets its column name. */
function labelCells(root) {
  for (const t of $$('table.stack', root)) {
    const heads = $$('thead th', t).map((th) => th.textContent.trim());
    for (const tr of $$('tbody tr', t)) Array.from(tr.cells).forEach((td, i) => { if (heads[i] && !td.dataset.label) td.dataset.label = heads[i]; });
  }
}

function applyBrand(st) {
  const color = /^#[0-9a-f]{3,8}$/i.test(st.brandColor || '') ? st.brandColor : '#db2777';
  const rootStyle = document.documentElement.style;
  rootStyle.setProperty('--brand', color);
  // A light brand colour (yellow, pastel) gets dark text on it and a darker shade for text on white.
  const light = luminance(color) > 0.36;
  rootStyle.setProperty('--brand-ink', light ? '#1f2430' : '#fff');
  rootStyle.setProperty('--brand-text', light ? `color-mix(in srgb, ${color} 45%, #000)` : color);
  const meta = $('meta[name="theme-color"]');
  if (meta) meta.content = color;
  $('#shop-name').textContent = st.salonName || 'Tavora Salon';
  $('#shop-tagline').textContent = st.tagline || '';
  document.title = (st.salonName || 'Tavora Salon') + ' · Back office';
  const mark = $('#brand-mark');
  if (st.logoDataURI && /^data:image\//.test(st.logoDataURI)) {
    if (!mark.firstElementChild || mark.firstElementChild.src !== st.logoDataURI) setHtml(mark, html`<img alt="" src="${st.logoDataURI}">`);
  } else mark.textContent = (st.salonName || 'T').trim().charAt(0).toUpperCase() || 'T';
}

async function start() {
  startErrorReports();
  app.render = renderCurrent;
  app.go = (id) => { if (location.hash !== '#' + id) location.hash = id; else route(); };
  listeners.changed = () => { if (!$('#nav-more')) return; trimNav(); if (app.current && !allowedView(app.current)) route(); else renderCurrent(); };
  buildNav();
  window.addEventListener('hashchange', route);
  $('#skip').onclick = (e) => { e.preventDefault(); $('#main').focus(); }; // "#main" is no screen name
  $('#doc-close').onclick = () => $('#doc-dialog').close();
  wireSignIn();
  const rbacLoaded = loadRbac(); // the dashboard does not wait for the staff list
  await reload();
  if (!app.S) {
    if (!isOnline()) showBoot('Cannot reach the Tavora Salon server. This page retries every few seconds.');
    const wait = setInterval(() => { if (app.S) { clearInterval(wait); route(); } }, 500);
    await rbacLoaded;
    // With staff access on, reading the salon needs a signed-in session.
    if (accessOn() && !currentUser()) openSignIn('Sign in to open the salon back office.');
    return;
  }
  route();
  await rbacLoaded;
  // With staff access on and sign-in asked at start, a browser nobody has signed in on asks first;
  // otherwise the dashboard offers the sign-in.
  if (accessOn() && !currentUser() && session.rbac.requireLoginOnStart) openSignIn('Sign in to open the salon back office.');
  idle.reset();
}

// Exposed for the browser tests and for the support desk; nothing depends on it.
window.tavora = { reload, state: () => app.S };
if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', start); else start();
