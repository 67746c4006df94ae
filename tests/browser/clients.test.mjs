// Clients at the counter in a real browser: the one client box of checkout and the booking form
// (find by typing and Enter, add inline, walk-ins as before), the client card on the Customers
// screen, and retiring a service from the Catalogue.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { launchPage, postJson, startServer } from './harness.mjs';

const skip = process.env.TAVORA_TEST_URL ? 'needs a fresh shop of its own (TAVORA_TEST_URL is set)' : false;

let server, browser, page;
const errors = [];
const ids = {};

const post = (route, body) => postJson(server.url, route, body);
const getJson = async (route) => (await fetch(server.url + route)).json();
const view = (id) => page.locator(`#view-${id}`);
async function open(id) {
  await page.goto(server.url + '#' + id);
  await view(id).waitFor();
}

before(async () => {
  if (skip) return;
  server = await startServer();
  await post('api/stylist', { stylistName: 'Amina Wanjiru', chairNo: 'Chair 2' });
  await post('api/service', { serviceName: 'Skin Fade', priceKES: 800 });
  await post('api/service', { serviceName: 'Box Braids', priceKES: 3000 });
  for (const [key, name, phone] of [['wanjiru', 'Wanjiru Kamau', '0722000111'], ['njeri', 'Wanjiku Njeri', '0733 222 333']]) {
    ids[key] = (await post('api/tavora/customers', { name, phone })).customer.id;
  }
  const s = await getJson('api/state');
  ids.braids = s.services.find((x) => x.serviceName === 'Box Braids').id;
  // Njeri's history: one sale and a booking next year.
  const sale = await post('api/sale', { customerId: ids.njeri, services: [{ serviceId: ids.braids, qty: 1 }], paymentMethod: 'Cash', cashAmountKES: 3000 });
  ids.njeriReceipt = sale.receiptNo;
  const nextYear = new Date().getFullYear() + 1;
  await post('api/booking', { customerId: ids.njeri, serviceId: ids.braids, bookingDate: `${nextYear}-03-14`, bookingTime: '10:30' });

  ({ browser, page } = await launchPage(errors));
});
after(async () => {
  await browser?.close();
  await server?.stop();
  assert.deepEqual(errors, []);
});

const lastSale = async () => (await getJson('api/state')).recentSales[0];
async function chargeSkinFade() {
  const v = view('checkout');
  await v.locator('.tile', { hasText: 'Skin Fade' }).click();
  await v.locator('[data-cash][data-exact="1"]').click();
  await v.locator('[data-r="submit"]').click();
  await v.locator('[data-r="receipt-no"]').waitFor();
  const no = (await v.locator('[data-r="receipt-no"]').textContent()).trim();
  await v.getByRole('button', { name: 'New checkout' }).click();
  return no;
}

test('the client box: a walk-in as before, a saved client by typing and Enter, a new one added inline', { skip }, async () => {
  await open('checkout');
  const v = view('checkout');
  const box = v.locator('[name="clientName"]');

  // Left empty, nothing opens and the sale is a walk-in's with no client id.
  let no = await chargeSkinFade();
  assert.equal(await v.locator('.client-list').isVisible(), false);
  let sale = await lastSale();
  assert.equal(sale.receiptNo, no);
  assert.equal(sale.customerId, '');

  // Typed without picking, the name is the walk-in's as before.
  await box.fill('Passing Pat');
  await v.locator('.client-list [data-new]').waitFor();
  await v.locator('[name="clientPhone"]').fill('0700 000 999');
  await chargeSkinFade();
  sale = await lastSale();
  assert.deepEqual([sale.clientName, sale.clientPhone, sale.customerId], ['Passing Pat', '+254700000999', '']);

  // Phone digits find the saved client with her last visit; Enter picks her.
  await box.fill('0722 000');
  const match = v.locator('.client-list [data-pick]');
  await match.first().waitFor();
  assert.match(await match.first().innerText(), /Wanjiru Kamau\s+0722000111 · no visits yet/);
  await box.press('Enter');
  await v.locator('[data-cf="picked"]').getByText('Wanjiru Kamau').waitFor();
  assert.equal(await box.isVisible(), false);
  await chargeSkinFade();
  sale = await lastSale();
  assert.deepEqual([sale.clientName, sale.customerId], ['Wanjiru Kamau', ids.wanjiru]);
  assert.equal(await box.inputValue(), '', 'the next checkout starts with no client');
  assert.equal(await box.isVisible(), true);

  // Someone new is saved from the box with name and phone, then picked; Clear lets go of her.
  await box.fill('Achieng Otieno');
  await v.locator('.client-list [data-new]').click();
  assert.equal(await v.locator('[data-cf="add-name"]').inputValue(), 'Achieng Otieno');
  await v.locator('[data-cf="add-phone"]').fill('0744 555 666');
  await v.locator('[data-cf="add-phone"]').press('Enter');
  await v.locator('[data-cf="picked"]').getByText('Achieng Otieno').waitFor();
  const saved = (await getJson('api/tavora/customers')).customers.find((c) => c.name === 'Achieng Otieno');
  assert.equal(saved.phone, '0744 555 666');
  assert.equal(await v.locator('[name="customerId"]').inputValue(), saved.id);
  await v.getByRole('button', { name: 'Clear the client Achieng Otieno' }).click();
  assert.deepEqual([await v.locator('[name="customerId"]').inputValue(), await box.inputValue()], ['', '']);

  // The booking form has the same box.
  await open('appointments');
  const f = view('appointments').locator('#booking-form');
  await f.locator('[name="clientName"]').fill('wanj');
  await f.locator('.client-list [data-pick]').first().waitFor();
  assert.equal(await f.locator('.client-list [data-pick]').count(), 2);
  await f.locator('[name="clientName"]').press('ArrowDown');
  await f.locator('[name="clientName"]').press('Enter');
  await f.locator('[data-cf="picked"]').waitFor();
  const picked = await f.locator('[name="customerId"]').inputValue();
  assert.ok([ids.wanjiru, ids.njeri].includes(picked));
  await f.locator('[name="bookingTime"]').fill('23:50');
  await f.getByRole('button', { name: 'Book appointment' }).click();
  await view('appointments').locator('[data-r="msg"]').getByText(/^Booked /).waitFor();
  const booked = (await getJson('api/state')).bookings.find((b) => b.bookingTime === '23:50');
  assert.equal(booked.customerId, picked);
});

test('the client card shows the figures, visits with receipts and bookings, and takes notes', { skip }, async () => {
  await open('customers');
  const v = view('customers');
  await v.getByRole('button', { name: 'Open the card of Wanjiku Njeri' }).click();
  const card = v.locator('[data-r="card"]');
  await card.locator('#client-card-h').getByText('Wanjiku Njeri').waitFor();
  const figures = await card.locator('[data-r="figures"]').innerText();
  assert.match(figures, /Visits\s+1/);
  assert.match(figures, /Lifetime spend\s+KES 3,000\.00/);
  assert.match(await card.locator('[data-r="upcoming"]').innerText(), /10:30 · Box Braids/);

  await card.getByRole('button', { name: `View receipt ${ids.njeriReceipt}` }).click();
  await page.locator('#doc-dialog #doc-title').getByText(`Receipt ${ids.njeriReceipt}`).waitFor();
  await page.keyboard.press('Escape');

  // An empty note is refused with the server's words; a note is added on top of the journal.
  const note = card.locator('[name="text"]');
  await card.getByRole('button', { name: 'Add note' }).click();
  await card.locator('[data-r="note-msg"]').getByText('A note must be 1 to 2,000 characters.').waitFor();
  await note.fill('Prefers <b>no</b> ammonia dyes');
  await card.getByRole('button', { name: 'Add note' }).click();
  await card.locator('[data-r="note-msg"]').getByText('Note added.').waitFor();
  assert.match(await card.locator('[data-r="journal"] li').first().innerText(), /Prefers <b>no<\/b> ammonia dyes$/);
  const stored = await getJson('api/client?id=' + encodeURIComponent(ids.njeri));
  assert.deepEqual(stored.journal.map((n) => n.text), ['Prefers <b>no</b> ammonia dyes']);

  // The form keeps the client's consent.
  await v.getByRole('button', { name: 'Edit Wanjiku Njeri' }).click();
  await v.locator('[name="consentReminders"]').check();
  await v.getByRole('button', { name: 'Save customer' }).click();
  await v.locator('#customer-form [data-r="msg"]').getByText('Customer saved for instant recall!').waitFor();
  const again = (await getJson('api/tavora/customers')).customers.find((c) => c.id === ids.njeri);
  assert.deepEqual([again.consentReminders, again.consentMarketing], [true, false]);
});

test('a retired service leaves checkout and the booking form but stays in the Catalogue, until brought back', { skip }, async () => {
  await open('catalogue');
  const cat = view('catalogue');
  await cat.getByRole('button', { name: 'Retire Box Braids' }).click();
  const row = cat.locator(`tr[data-service="${ids.braids}"]`);
  await row.locator('.badge.retired').waitFor();

  await open('checkout');
  await view('checkout').locator('.tile', { hasText: 'Skin Fade' }).waitFor();
  assert.equal(await view('checkout').locator('.tile', { hasText: 'Box Braids' }).count(), 0);
  await open('appointments');
  const services = await view('appointments').locator('[name="serviceId"] option').allInnerTexts();
  assert.ok(services.some((t) => t.startsWith('Skin Fade')) && !services.some((t) => t.startsWith('Box Braids')), services.join('|'));

  await open('catalogue');
  await cat.getByRole('button', { name: 'Bring back Box Braids' }).click();
  await row.locator('.badge.retired').waitFor({ state: 'detached' });
  await open('checkout');
  await view('checkout').locator('.tile', { hasText: 'Box Braids' }).waitFor();
});
