// The appointments screen's day calendar and booking form: clashing bookings side by side and
// marked, blocks tall enough to read on a phone, and the form's second press for a clash or a
// time in the past, without an earlier booking's result left on screen.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { DESKTOP, PHONE, collectPageErrors, launchBrowser, postJson, startServer } from './harness.mjs';

const skip = process.env.TAVORA_TEST_URL ? 'needs a fresh shop of its own (TAVORA_TEST_URL is set)' : false;
let server, browser, page;
const errors = [];
const pad = (n) => String(n).padStart(2, '0');
const dayText = (d) => `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;
const tomorrow = dayText(new Date(Date.now() + 86400000));

const post = (route, body) => postJson(server.url, route, body);
const state = async () => (await fetch(server.url + 'api/state')).json();

before(async () => {
  if (skip) return;
  server = await startServer();
  await post('api/stylist', { stylistName: 'Amina', chairNo: 'Chair 1' });
  await post('api/stylist', { stylistName: 'Baraka', chairNo: 'Chair 2' });
  await post('api/service', { serviceName: 'Braids', priceKES: 2500, durationMins: 45 });
  await post('api/service', { serviceName: 'Brow tint', priceKES: 500, durationMins: 20 });
  const s = await state();
  const id = (list, key, name) => list.find((x) => x[key] === name).id;
  const amina = id(s.stylists, 'stylistName', 'Amina'), baraka = id(s.stylists, 'stylistName', 'Baraka');
  const braids = id(s.services, 'serviceName', 'Braids'), brow = id(s.services, 'serviceName', 'Brow tint');
  for (const [clientName, stylistId, serviceId, bookingTime] of [
    ['Akinyi', amina, braids, '10:00'], ['Wairimu', amina, brow, '10:30'], // clash: 10:30 is inside 10:00–10:45
    ['Njeri', amina, brow, '14:00'], ['Zawadi', baraka, brow, '10:00'],
  ]) await post('api/booking', { clientName, stylistId, serviceId, bookingDate: tomorrow, bookingTime });
  browser = await launchBrowser();
  page = await browser.newPage({ viewport: DESKTOP });
  collectPageErrors(page, errors);
  await page.goto(server.url + '#appointments');
  await page.locator('#view-appointments').waitFor();
});
after(async () => {
  await browser?.close();
  await server?.stop();
});

const view = () => page.locator('#view-appointments');
const block = (name) => view().locator('.cal-block', { hasText: name });
const overlaps = (a, b) => a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;

test('a stylist\'s clashing bookings sit side by side, marked, and every block is readable on a phone', { skip }, async () => {
  await page.setViewportSize(PHONE);
  try {
    await view().getByRole('button', { name: 'Next day' }).click();
    await block('Wairimu').waitFor();
    const boxes = {};
    for (const name of ['Akinyi', 'Wairimu', 'Njeri', 'Zawadi']) {
      await block(name).scrollIntoViewIfNeeded();
      boxes[name] = await block(name).boundingBox();
      assert.ok(boxes[name].height >= 44, `${name}'s block is ${boxes[name].height}px high`);
    }
    assert.equal(overlaps(boxes.Akinyi, boxes.Wairimu), false, 'the clashing blocks are drawn apart');
    assert.ok(Math.abs(boxes.Akinyi.y - boxes.Wairimu.y) > 20, 'each block starts at its own time');
    for (const name of ['Akinyi', 'Wairimu']) {
      assert.match(await block(name).getAttribute('class'), /\bclash\b/, name);
      assert.equal(await block(name).locator('.fa-triangle-exclamation').count(), 1, name);
    }
    assert.match(await block('Akinyi').getAttribute('aria-label'), /clashes with 10:30 Wairimu$/);
    // Another stylist at the same time, and a booking alone, are no clash.
    for (const name of ['Njeri', 'Zawadi']) assert.doesNotMatch(await block(name).getAttribute('class'), /\bclash\b/, name);
  } finally {
    await page.setViewportSize(DESKTOP);
  }
});

test('a clash or a past date asks for a second press, and an earlier result does not stay', { skip }, async () => {
  const form = view().locator('#booking-form');
  const warning = view().locator('[data-r="warning"]'), msg = view().locator('[data-r="msg"]');
  const book = () => form.getByRole('button', { name: 'Book appointment' }).click();
  const fill = async (client, date, time) => {
    await form.locator('[name="clientName"]').fill(client);
    await form.locator('[data-r="stylist"]').selectOption({ label: 'Amina · Chair 1' });
    await form.locator('[data-r="service"]').selectOption({ label: 'Brow tint · KES 500.00 · 20 min' });
    await form.locator('[name="bookingDate"]').fill(date);
    await form.locator('[name="bookingTime"]').fill(time);
  };
  await fill('Halima', tomorrow, '16:00');
  await book();
  await msg.getByText(/^Booked BKG-/).waitFor();

  const cases = [
    { why: 'clash', date: tomorrow, time: '10:15', warns: /^Amina is already booked then: 10:00–10:45 Akinyi \(Braids\); 10:30–10:50 Wairimu \(Brow tint\)\. Choose another time or stylist, or press Book again to double-book\.$/ },
    { why: 'past', date: '2020-01-01', time: '10:00', warns: /^Wednesday,? 1 January 2020 at 10:00 is in the past\. Check the date and time, or press Book again to book it anyway\.$/ },
  ];
  for (const c of cases) {
    const before = (await state()).bookings.length;
    await fill('Imani ' + c.why, c.date, c.time);
    await book();
    await warning.filter({ hasText: c.warns }).waitFor();
    // The last booking's "Booked ..." is gone: nothing on screen says this one was booked.
    assert.equal(await msg.innerText(), '', c.why);
    assert.equal((await state()).bookings.length, before, c.why);
    await book();
    await msg.getByText(/^Booked BKG-/).waitFor();
    assert.equal((await state()).bookings.length, before + 1, c.why);
    assert.equal(await warning.isHidden(), true, c.why);
  }
  assert.deepEqual(errors, []);
});
