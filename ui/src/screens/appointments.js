/* Appointments: the day as a calendar with a column per stylist and blocks as long as the
 * service (clashing bookings side by side, marked), the booking form with a warning when the
 * stylist is already busy or the time is past, and the queue with seat / checkout / complete /
 * cancel. */
import { write } from '../lib/api.js';
import { viewReceipt } from '../lib/documents.js';
import { refundAction } from '../lib/refund_form.js';
import { $, $$, icon, options, readForm, showMsg } from '../lib/dom.js';
import { calendarLanes } from '../lib/calendar.js';
import { clientFieldHtml, wireClientField } from '../lib/client_field.js';
import { addDays, endsBefore, inUse, minutesOf, money, overlapping, todayText } from '../lib/format.js';
import { html, setHtml } from '../lib/html.js';
import { app } from '../lib/state.js';
import checkout from './checkout.js';

const STATUS_DONE = { IN_CHAIR: 'seated', COMPLETED: 'completed', CANCELLED: 'cancelled', BOOKED: 'back in the queue' };
const PX_PER_MIN = 1.1;
const durationOf = (b) => {
  const svc = app.S.services.find((x) => String(x.id) === String(b.serviceId));
  return svc ? Number(svc.durationMins) || 45 : 45;
};
const withDurations = (bookings) => bookings.map((b) => Object.assign({}, b, { durationMins: durationOf(b) }));
const dayTitle = (day) => new Date(day + 'T12:00').toLocaleDateString('en-GB', { weekday: 'long', day: 'numeric', month: 'long', year: 'numeric' });
const hhmm = (mins) => `${String(Math.floor(mins / 60)).padStart(2, '0')}:${String(mins % 60).padStart(2, '0')}`;

/* A block is drawn at least this high, so two lines of text fit and a finger finds it. */
const MIN_BLOCK_PX = 44;

/* One booking's block. A booking that meets another open booking of its stylist is marked as a
 * clash; blocks that would touch sit side by side in lanes. */
function block(b, from, lanes, clash) {
  const start = minutesOf(b.bookingTime), end = start + b.durationMins;
  const place = lanes.lanes > 1 ? `left:calc(3px + (100% - 6px) * ${lanes.lane} / ${lanes.lanes});right:auto;width:calc((100% - 6px) / ${lanes.lanes} - 2px);` : '';
  const clashText = clash.length ? `, clashes with ${clash.map((x) => `${x.bookingTime} ${x.clientName}`).join(' and ')}` : '';
  return html`<button type="button" class="cal-block ${b.status} ${clash.length ? 'clash' : ''}" data-block="${b.bookingNo}"
    style="${place}top:${(start - from) * PX_PER_MIN}px;height:${Math.max(MIN_BLOCK_PX, b.durationMins * PX_PER_MIN - 2)}px"
    aria-label="${`${b.bookingTime} to ${hhmm(end)}, ${b.clientName}, ${b.serviceName}, ${b.status.replace('_', ' ').toLowerCase()}${clashText}`}">
    <b>${clash.length ? icon('fa-triangle-exclamation') : ''}${b.bookingTime}–${hhmm(end)} ${b.clientName}</b><small>${b.serviceName}</small></button>`;
}

function calendar(s, day) {
  const list = withDurations(s.bookings.filter((b) => b.bookingDate === day && b.status !== 'CANCELLED'))
    .filter((b) => !Number.isNaN(minutesOf(b.bookingTime)));
  const cols = s.stylists.map((x) => ({ id: String(x.id), name: x.stylistName, chair: x.chairNo }));
  if (list.some((b) => !b.stylistId || !cols.some((c) => c.id === String(b.stylistId)))) cols.push({ id: '', name: 'Any stylist', chair: '' });
  if (!cols.length) return html`<p class="empty">Add stylists in the Catalogue to see their day here.</p>`;
  const starts = list.map((b) => minutesOf(b.bookingTime));
  const from = Math.min(8 * 60, ...starts.map((m) => Math.floor(m / 60) * 60));
  const to = Math.max(20 * 60, ...list.map((b) => minutesOf(b.bookingTime) + b.durationMins));
  const height = (to - from) * PX_PER_MIN;
  const hours = [];
  for (let m = from; m < to; m += 60) hours.push(m);
  const column = (c) => {
    const own = list.filter((b) => (c.id ? String(b.stylistId) === c.id : !cols.some((x) => x.id && x.id === String(b.stylistId))));
    const lanes = calendarLanes(own.map((b) => ({ start: minutesOf(b.bookingTime), end: minutesOf(b.bookingTime) + b.durationMins })), MIN_BLOCK_PX / PX_PER_MIN);
    // Only a stylist's own column can clash: "Any stylist" bookings are not yet anyone's.
    const clashOf = (b) => (c.id && b.status !== 'COMPLETED' ? overlapping(own.filter((x) => x !== b), b) : []);
    return html`<div class="cal-col" data-col="${c.id}">${hours.map((m) => html`<i style="top:${(m - from) * PX_PER_MIN}px"></i>`)}
      ${own.map((b, i) => block(b, from, lanes[i], clashOf(b)))}</div>`;
  };
  return html`<div class="cal" style="--cols:${cols.length}">
    <div class="cal-head"><span></span>${cols.map((c) => html`<b>${c.name}<small>${c.chair}</small></b>`)}</div>
    <div class="cal-body" style="height:${height}px">
      <div class="cal-hours">${hours.map((m) => html`<span style="top:${(m - from) * PX_PER_MIN}px">${hhmm(m)}</span>`)}</div>
      ${cols.map(column)}
    </div></div>`;
}

export default {
  id: 'appointments', title: 'Appointments', short: 'Bookings', icon: 'fa-calendar-days', primary: true, sets: ['frontdesk', 'viewer'],
  filter: 'open',
  day: '',
  mount(el) {
    this.day = todayText();
    setHtml(el, html`<header><h2 id="h-appointments">Appointments</h2><p>Book a chair, seat the client, then take the booking to checkout.</p></header>
      <div class="card"><div class="day-nav">
          <button class="btn small" type="button" data-day="-1" aria-label="Previous day">${icon('fa-chevron-left')}</button>
          <h3 data-r="day-title" aria-live="polite"></h3>
          <button class="btn small" type="button" data-day="1" aria-label="Next day">${icon('fa-chevron-right')}</button>
          <button class="btn small" type="button" data-day="0">Today</button></div>
        <div class="cal-wrap" data-r="calendar"></div></div>
      <div class="grid main-side" style="margin-top:.9rem">
        <div class="card"><h3>${icon('fa-list')}Queue</h3>
          <div class="btn-row" role="group" aria-label="Show" style="margin:0 0 .5rem">
            <button class="btn small" type="button" data-filter="open" aria-pressed="true">Open first</button>
            <button class="btn small" type="button" data-filter="today" aria-pressed="false">Today</button>
            <button class="btn small" type="button" data-filter="all" aria-pressed="false">All</button></div>
          <div class="table-wrap" data-r="queue"></div></div>
        <form class="card" id="booking-form" data-needs="canCreate" novalidate><h3>${icon('fa-plus')}New booking</h3>
          ${clientFieldHtml({ required: true })}
          <div class="fields two">
            <label>Stylist / barber<select name="stylistId" data-type="number" data-r="stylist"></select></label>
            <label>Service<select name="serviceId" data-type="number" data-r="service"></select></label>
            <label>Date<input name="bookingDate" type="date" required></label>
            <label>Time (required)<input name="bookingTime" type="time" required></label>
            <label>Chair / station<input name="chairStation" placeholder="From the stylist"></label>
            <label>Notes<input name="notes"></label>
          </div>
          <p class="msg warn" data-r="warning" role="alert" hidden></p>
          <p class="msg" data-r="msg" role="alert"></p>
          <div class="btn-row"><button class="btn primary" type="submit">${icon('fa-calendar-check')}Book appointment</button></div>
        </form>
      </div>`);
    const form = $('#booking-form', el);
    form.elements.bookingDate.value = this.day;
    wireClientField(form);
    for (const ev of ['input', 'change']) {
      form.addEventListener(ev, () => {
        this.warningConfirmed = false;
        showMsg($('[data-r="msg"]', el), ''); // a new booking begins: the last one's result is old
        this.checkWarnings();
      });
    }
    form.addEventListener('submit', (e) => { e.preventDefault(); this.book(form); });
    el.addEventListener('click', (e) => this.onClick(e));
  },
  /* Bookings of the chosen stylist that the new one would run into. */
  clashes() {
    const f = readForm($('#booking-form', this.el));
    const svc = app.S.services.find((x) => x.id === f.serviceId);
    return overlapping(withDurations(app.S.bookings), { stylistId: f.stylistId, bookingDate: f.bookingDate, bookingTime: f.bookingTime, durationMins: svc ? svc.durationMins : 45 });
  },
  /* What the form asks to look at again before it books: the stylist is busy then, or the
   * appointment would already be over. Empty when nothing needs a second look. */
  warnings() {
    if (!app.S) return '';
    const f = readForm($('#booking-form', this.el));
    const svc = app.S.services.find((x) => x.id === f.serviceId);
    const clash = this.clashes();
    // Judged once the time is chosen, so the form left on a past day after a booking says nothing yet.
    const past = !!f.bookingTime && endsBefore(f.bookingDate, f.bookingTime, svc ? svc.durationMins : 45, new Date());
    if (!clash.length && !past) return '';
    const busy = clash.length ? `${clash[0].stylistName || 'This stylist'} is already booked then: ` +
      clash.map((b) => `${b.bookingTime}–${hhmm(minutesOf(b.bookingTime) + b.durationMins)} ${b.clientName} (${b.serviceName})`).join('; ') + '. ' : '';
    const when = past ? `${dayTitle(f.bookingDate)} at ${f.bookingTime} is in the past. ` : '';
    const advice = !past ? 'Choose another time or stylist, or press Book again to double-book.'
      : clash.length ? 'Check the date, time and stylist, or press Book again to book it anyway.'
        : 'Check the date and time, or press Book again to book it anyway.';
    return busy + when + advice;
  },
  checkWarnings() {
    const box = $('[data-r="warning"]', this.el);
    const text = this.warnings();
    box.hidden = !text;
    box.textContent = text;
  },
  async book(form) {
    const msg = $('[data-r="msg"]', this.el);
    showMsg(msg, ''); // a result of an earlier booking must not read as this one's
    const f = readForm(form);
    if (!f.clientName.trim()) { showMsg(msg, 'Enter the client\'s name.'); form.elements.clientName.focus(); return; }
    if (!f.bookingTime) { showMsg(msg, 'Choose the time of the appointment.'); form.elements.bookingTime.focus(); return; }
    if (this.warnings() && !this.warningConfirmed) {
      this.warningConfirmed = true;
      this.checkWarnings();
      $('[data-r="warning"]', this.el).scrollIntoView({ block: 'nearest' });
      return;
    }
    const d = await write('/api/booking', f, msg, 'Booked.');
    if (!d) return;
    showMsg(msg, `Booked ${d.bookingNo}.`, 'ok');
    this.day = f.bookingDate || this.day;
    form.reset();
    this.warningConfirmed = false;
    // reset() would bring back the options rendered as selected: the last booking's stylist and service
    form.elements.stylistId.value = '';
    form.elements.serviceId.value = '';
    form.elements.bookingDate.value = this.day;
    this.checkWarnings();
    this.render(app.S);
  },
  async onClick(e) {
    const el = this.el;
    const dayBtn = e.target.closest('[data-day]');
    if (dayBtn) {
      const step = Number(dayBtn.dataset.day);
      this.day = step ? addDays(this.day, step) : todayText();
      $('#booking-form', el).elements.bookingDate.value = this.day;
      this.checkWarnings();
      this.render(app.S);
      return;
    }
    const block = e.target.closest('[data-block]');
    if (block) {
      this.filter = 'all';
      this.render(app.S);
      const row = $(`tr[data-booking="${CSS.escape(block.dataset.block)}"]`, el);
      if (row) { row.scrollIntoView({ block: 'center' }); const first = $('button', row); if (first) first.focus({ preventScroll: true }); }
      return;
    }
    const f = e.target.closest('[data-filter]');
    if (f) {
      this.filter = f.dataset.filter;
      for (const b of $$('[data-filter]', el)) b.setAttribute('aria-pressed', String(b === f));
      this.render(app.S);
      return;
    }
    const a = e.target.closest('[data-act]');
    if (!a) return;
    const id = Number(a.dataset.id);
    if (a.dataset.act === 'checkout') {
      checkout.pendingBooking = id;
      if (checkout.el) checkout.reset();
      app.go('checkout');
      if (app.current === 'checkout' && checkout.el && checkout.pendingBooking) checkout.shown();
    } else if (a.dataset.act === 'receipt') viewReceipt(a.dataset.no, refundAction);
    else await write('/api/booking-status', { bookingId: id, status: a.dataset.act }, null, `Booking ${a.dataset.no} ${STATUS_DONE[a.dataset.act]}.`);
  },
  render(s) {
    const el = this.el;
    const st = $('[data-r="stylist"]', el), sv = $('[data-r="service"]', el);
    setHtml(st, options(inUse(s.stylists), (x) => x.id, (x) => `${x.stylistName} · ${x.chairNo}`, st.value, 'Any available'));
    setHtml(sv, options(inUse(s.services), (x) => x.id, (x) => `${x.serviceName} · ${money(x.priceKES)} · ${x.durationMins} min`, sv.value, 'General salon service'));
    const today = todayText();
    $('[data-r="day-title"]', el).textContent = dayTitle(this.day) + (this.day === today ? ' (today)' : '');
    setHtml($('[data-r="calendar"]', el), calendar(s, this.day));
    let list = s.bookings;
    if (this.filter === 'today') list = list.filter((b) => b.bookingDate === today);
    if (this.filter === 'open') list = [...list].sort((a, b) => Number(!(a.status === 'BOOKED' || a.status === 'IN_CHAIR')) - Number(!(b.status === 'BOOKED' || b.status === 'IN_CHAIR')));
    const btn = (act, label, b, cls, ic) => html`<button class="btn small ${cls || ''}" type="button" data-act="${act}" data-id="${b.id}" data-no="${b.bookingNo}" data-label="${label}">${icon(ic)}${label}</button>`;
    setHtml($('[data-r="queue"]', el), list.length ? html`<table class="stack"><thead><tr><th>When</th><th>Client</th><th>Service</th><th>Stylist · chair</th><th>Status</th><th>Actions</th></tr></thead><tbody>
      ${list.map((b) => {
        const open = b.status === 'BOOKED' || b.status === 'IN_CHAIR';
        const acts = open
          ? html`${b.status === 'BOOKED' ? btn('IN_CHAIR', 'Seat', b, '', 'fa-chair') : ''}${btn('checkout', 'Checkout', b, 'primary', 'fa-cash-register')}${btn('COMPLETED', 'Complete', b, '', 'fa-check')}${btn('CANCELLED', 'Cancel', b, 'danger', 'fa-ban')}`
          : html`${b.saleReceiptNo ? html`<button class="btn small" type="button" data-act="receipt" data-no="${b.saleReceiptNo}">${icon('fa-receipt')}${b.saleReceiptNo}</button>` : ''}${btn('BOOKED', 'Rebook', b, '', 'fa-rotate')}`;
        return html`<tr data-booking="${b.bookingNo}"><td data-label="When" class="mono">${b.bookingDate}<br>${b.bookingTime}<br><small class="muted">${b.bookingNo}</small></td>
          <td data-label="Client">${b.clientName}<br><small class="muted">${b.clientPhone}</small></td>
          <td data-label="Service">${b.serviceName}<br><small class="muted">${money(b.servicePriceKES)}</small></td>
          <td data-label="Stylist">${b.stylistName || '—'}<br><small class="muted">${b.chairStation}</small></td>
          <td data-label="Status"><span class="badge ${b.status}">${b.status.replace('_', ' ')}</span></td><td><div class="actions">${acts}</div></td></tr>`;
      })}</tbody></table>` : html`<p class="empty">No bookings to show.</p>`);
  },
};
