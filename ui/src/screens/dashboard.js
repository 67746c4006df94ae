/* Dashboard: today's takings and appointments, a 14-day takings trend, set-up progress with
 * milestones that link to the screen completing them, and the first-run checklist. */
import { get } from '../lib/api.js';
import { accessOn, allowedView, currentUser, openSignIn } from '../lib/access.js';
import { viewReceipt } from '../lib/documents.js';
import { openRefund, refundAction } from '../lib/refund_form.js';
import { $, icon } from '../lib/dom.js';
import { money, qty, todayText } from '../lib/format.js';
import { html, setHtml } from '../lib/html.js';
import { app } from '../lib/state.js';
import { salesTable } from './sales_table.js';

// Where each milestone is completed.
const MILESTONE_SCREENS = { mpesa_guard: 'checkout', team_ready: 'catalogue', bookings_live: 'appointments', chair_checkout: 'checkout', comm_vouchers: 'commissions' };
const SEEDED_NAME = 'Tavora Salon: Barber & Spa';

/* A link to the screen that does something, or the plain words for a role that cannot open it. */
const screenLink = (id, content) => (allowedView(id) ? html`<a class="step" href="#${id}">${content}</a>` : html`<span class="step">${content}</span>`);

/* The steps of a new shop's first day, shown until every one is done. The records tell all but
 * the shop type (a new shop starts as a beauty salon): that one the server keeps (`kept`). */
function checklist(s, kept) {
  if (!kept) return ''; // until the server's record has come
  const st = s.settings, k = s.kpis;
  const seeded = st.salonName === SEEDED_NAME || /^1 Sample Avenue/.test(st.addressLine || '');
  const steps = [
    ['Shop details: name, address, KRA PIN, M-Pesa till', 'settings', !seeded],
    ['Choose the shop type (barbershop, salon or spa)', 'settings', kept.shopTypeChosen === true],
    ['Add the first stylist or barber', 'catalogue', k.stylistCount > 0],
    ['Add the first service with its price', 'catalogue', k.serviceCount > 0],
    ['Add the first retail product', 'catalogue', k.productCount > 0],
  ];
  if (steps.every(([, , done]) => done)) return '';
  return html`<div class="card checklist" data-r="checklist"><h3>${icon('fa-list-check')}Set up the shop</h3>
    <ol>${steps.map(([label, screen, done]) => html`<li class="${done ? 'on' : ''}">${icon(done ? 'fa-circle-check' : 'fa-circle')}
      ${screenLink(screen, label)}<span class="sr-only">${done ? '(done)' : '(to do)'}</span></li>`)}</ol></div>`;
}

/* Takings of the last days as bars, today last; an SVG so it scales with the card. */
function trendChart(days) {
  if (!days || !days.length) return html`<p class="muted">Loading the takings of the last 14 days…</p>`;
  const max = Math.max(1, ...days.map((d) => d.totalKES));
  const w = 28, gap = 8, h = 120, width = days.length * (w + gap);
  const total = days.reduce((a, d) => a + d.totalKES, 0);
  return html`<svg class="trend" viewBox="0 0 ${width} ${h + 18}" role="img" aria-label="${`Takings of the last ${days.length} days: ${money(total)} in all`}">
    ${days.map((d, i) => {
      const bh = Math.max(d.totalKES > 0 ? 3 : 1, (d.totalKES / max) * h);
      return html`<g><title>${d.date}: ${money(d.totalKES)} (${d.salesCount} sales)</title>
        <rect x="${i * (w + gap)}" y="${h - bh}" width="${w}" height="${bh}" rx="4" class="${i === days.length - 1 ? 'today' : ''}"></rect>
        <text x="${i * (w + gap) + w / 2}" y="${h + 14}" text-anchor="middle">${d.date.slice(8)}</text></g>`;
    })}</svg>
    <p class="muted small">${`Last ${days.length} days: ${money(total)} from ${days.reduce((a, d) => a + d.salesCount, 0)} sales.`}</p>`;
}

function bars(rows, emptyText) {
  const max = Math.max(0, ...rows.map((x) => Number(x[1]) || 0));
  if (max <= 0.009) return html`<p class="muted">${emptyText}</p>`;
  return html`${rows.map(([label, v]) => html`<div class="bar-row"><span>${label}</span>
    <div class="track"><div class="fill" style="width:${Math.max(0, (Number(v) || 0) / max * 100).toFixed(1)}%"></div></div><b>${money(v)}</b></div>`)}`;
}

export default {
  id: 'dashboard', title: 'Dashboard', icon: 'fa-gauge-high', primary: true, sets: ['frontdesk', 'finance', 'viewer'],
  days: null,
  mount(el) {
    setHtml(el, html`<header><h2 id="h-dashboard">Dashboard</h2><p data-r="status"></p></header>
      <div data-r="signin"></div>
      <div data-r="checklist"></div>
      <div class="kpis" data-r="kpis"></div>
      <div class="grid two">
        <div class="card"><h3>${icon('fa-calendar-days')}Today's appointments</h3><div data-r="today"></div></div>
        <div class="card"><h3>${icon('fa-chart-line')}Takings, last 14 days</h3><div data-r="trend"></div></div>
        <div class="card"><h3>${icon('fa-money-bill-wave')}Takings by channel</h3><div class="bars" data-r="channels"></div></div>
        <div class="card"><h3>${icon('fa-scissors')}Revenue by category</h3><div class="bars" data-r="cats" role="img"></div></div>
        <div class="card"><h3>${icon('fa-gauge-high')}Salon progress</h3><div data-r="progress"></div></div>
        <div class="card"><h3>${icon('fa-triangle-exclamation')}Low stock</h3><div data-r="low"></div></div>
      </div>
      <div class="card" style="margin-top:.9rem"><h3>${icon('fa-receipt')}Latest sales</h3><div class="table-wrap" data-r="sales"></div></div>`);
    el.addEventListener('click', (e) => {
      const b = e.target.closest('[data-receipt]');
      if (b) viewReceipt(b.dataset.receipt, refundAction);
      const refund = e.target.closest('[data-refund]');
      if (refund) openRefund(refund.dataset.refund);
      if (e.target.closest('[data-r="signin-btn"]')) openSignIn();
    });
  },
  shown() {
    if (this.days) this.loadTrend(); // the first render loads it
    this.loadChecklist();
  },
  async loadChecklist() {
    if (accessOn() && !currentUser()) return; // signed out: the sign-in comes first
    this.checklistAsked = true;
    try {
      const r = await get('/api/tavora/setup-checklist');
      if (r.ok && r.data.checklist) this.kept = r.data.checklist;
    } catch { /* the banner tells about the connection */ }
    if (this.el && app.S) setHtml($('[data-r="checklist"]', this.el), html`${checklist(app.S, this.kept)}`);
  },
  /* One request at a time; a request asked for while one runs is made once it ends. */
  async loadTrend() {
    if (this.loading) { this.again = true; return; }
    this.loading = true;
    try {
      const r = await get('/api/figures/daily', { days: 14 });
      if (r.ok && Array.isArray(r.data)) this.days = r.data;
    } catch { /* the banner tells about the connection */ }
    this.loading = false;
    if (this.el) setHtml($('[data-r="trend"]', this.el), trendChart(this.days));
    if (this.again) { this.again = false; this.loadTrend(); }
  },
  render(s) {
    const k = s.kpis, el = this.el;
    const r = (n) => $(`[data-r="${n}"]`, el);
    r('status').textContent = s.progress.statusLabel;
    setHtml(r('signin'), accessOn() && !currentUser()
      ? html`<div class="msg info signin-prompt"><span>Staff access is on. Sign in to take payments and make changes.</span> <button class="btn primary small" type="button" data-r="signin-btn">${icon('fa-user-shield')}Sign in</button></div>` : html``);
    if (!this.checklistAsked) this.loadChecklist();
    setHtml(r('checklist'), html`${checklist(s, this.kept)}`);
    const tiles = [
      ['Today\'s takings', money(k.todayRevenueKES), 'accent'], ['Total revenue', money(k.totalRevenueKES)],
      ['Sales', k.salesCount], ['Commission due', money(k.commissionDueKES)],
      ['Bookings today', k.bookingsTodayCount], ['Upcoming bookings', k.upcomingBookingsCount],
      ['Clients', k.clientsCount], ['Low-stock items', k.lowStockCount],
    ];
    setHtml(r('kpis'), html`${tiles.map(([l, v, c]) => html`<div class="kpi ${c || ''}"><span>${l}</span><strong>${v}</strong></div>`)}`);
    const today = s.bookings.filter((b) => b.bookingDate === todayText() && b.status !== 'CANCELLED')
      .sort((a, b) => String(a.bookingTime).localeCompare(String(b.bookingTime)));
    setHtml(r('today'), today.length ? html`<ul class="list-plain today-list">${today.map((b) => html`<li><b class="mono">${b.bookingTime}</b> ${b.clientName}
        <span class="badge ${b.status}">${b.status.replace('_', ' ')}</span><small>${b.serviceName} · ${b.stylistName || 'Any stylist'}</small></li>`)}</ul>
        <div class="btn-row"><a class="btn small" href="#appointments">${icon('fa-calendar-days')}Open the day calendar</a></div>`
      : html`<p class="muted">No appointments today.</p><div class="btn-row"><a class="btn small" href="#appointments">${icon('fa-plus')}Book one</a></div>`);
    setHtml(r('trend'), trendChart(this.days));
    setHtml(r('channels'), bars([['M-Pesa', k.mpesaTotalKES], ['Cash', k.cashTotalKES], ['Card', k.cardTotalKES]], 'No takings yet.'));
    const cats = r('cats');
    setHtml(cats, bars(s.categoryBreakdown.map((c) => [c.label, c.amountKES]), 'Categories appear after the first checkout.'));
    cats.setAttribute('aria-label', 'Revenue by category: ' + (s.categoryBreakdown.map((c) => `${c.label} ${money(c.amountKES)}`).join(', ') || 'none yet'));
    const p = s.progress;
    setHtml(r('progress'), html`<div style="display:flex;justify-content:space-between"><b>${p.statusLabel}</b><b>${p.healthPct}%</b></div>
      <div class="progress" role="progressbar" aria-label="Salon set-up" aria-valuemin="0" aria-valuemax="100" aria-valuenow="${p.healthPct}"><div style="width:${Number(p.healthPct) || 0}%"></div></div>
      <ul class="milestones">${p.milestones.map((m) => html`<li class="${m.unlocked ? 'on' : ''}">${icon(m.icon)}
        <div>${screenLink(MILESTONE_SCREENS[m.code] || 'dashboard', html`<b>${m.title}</b>`)} <span class="sr-only">${m.unlocked ? '(done)' : '(not yet)'}</span><small>${m.desc}</small></div>
        ${m.unlocked ? icon('fa-circle-check') : ''}</li>`)}</ul>`);
    const low = s.products.filter((x) => x.isLowStock);
    setHtml(r('low'), low.length
      ? html`<ul class="list-plain">${low.map((x) => html`<li><b>${x.productName}</b> <span class="badge low">${qty(x.stockQty)} left</span><small>Reorder level ${qty(x.reorderLevel)} · ${x.sku}</small></li>`)}</ul>
         <div class="btn-row"><a class="btn small" href="#catalogue">${icon('fa-box')}Restock in catalogue</a></div>`
      : html`<p class="muted">Every retail product is above its reorder level.</p>`);
    setHtml(r('sales'), salesTable(s.recentSales.slice(0, 8)));
    // The trend is loaded with the first drawing and again whenever the number of sales moved on.
    if (this.lastSales !== k.salesCount) { this.lastSales = k.salesCount; this.loadTrend(); }
  },
};
