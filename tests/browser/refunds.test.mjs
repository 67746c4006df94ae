// Refunds from a receipt: a manager refunds part of a sale (the credit note is shown and the
// receipt then lists it), then what is left of it, which the form starts from; a refund without a
// reason is refused in the server's words; a cashier is offered no refund.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { DESKTOP, collectPageErrors, launchBrowser, postJson, signInOnPage, startServer, turnOnStaffAccess } from './harness.mjs';

const skip = process.env.TAVORA_TEST_URL ? 'needs a fresh shop of its own (TAVORA_TEST_URL is set)' : false;
const ADMIN_PIN = '2468';
const STAFF = [['Manager Mary', 'mary', 'manager', '1111'], ['Cashier Carol', 'carol', 'cashier', '2222']];

let server, browser, adminToken, receiptNo;
const errors = [];

const post = (route, body) => postJson(server.url, route, body);
const state = async () => (await fetch(server.url + 'api/state?_tvr_tok=' + adminToken)).json();
const oilOnShelf = async () => (await state()).products.find((p) => p.productName === 'Argan Hair Oil').stockQty;

before(async () => {
  if (skip) return;
  server = await startServer();
  await post('api/stylist', { stylistName: 'Amina Wanjiru', chairNo: 'Chair 2' });
  await post('api/service', { serviceName: 'Skin Fade', priceKES: 800 });
  await post('api/product', { productName: 'Argan Hair Oil', sellingPriceKES: 1200, stockQty: 5 });
  const access = await turnOnStaffAccess(server.url, ADMIN_PIN, STAFF);
  adminToken = (await post('api/tavora/rbac/login', { userId: access.users.find((u) => u.roleId === 'admin').id, pin: ADMIN_PIN })).token;
  const s = await state();
  const sale = await post('api/sale', {
    _tvrToken: adminToken, stylistId: s.stylists[0].id, paymentMethod: 'Cash', cashAmountKES: 4400,
    services: [{ serviceId: s.services[0].id, qty: 1 }], products: [{ productId: s.products[0].id, qty: 3 }],
  });
  receiptNo = sale.receiptNo;
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  await server?.stop();
});

async function reportsAs(name) {
  const [, username, , pin] = STAFF.find((s) => s[0] === name);
  const page = await browser.newPage({ viewport: DESKTOP });
  collectPageErrors(page, errors);
  await page.goto(server.url);
  await signInOnPage(page, name, username, pin);
  await page.locator('#nav a[data-view="reports"]').click();
  await page.locator('#view-reports [data-r="sales"] tr', { hasText: receiptNo }).waitFor();
  return page;
}
const saleRow = (page) => page.locator('#view-reports [data-r="sales"] tr', { hasText: receiptNo });
/* The refund form's quantity inputs by line, and the "Left" column. */
const refundForm = (page) => page.locator('#refund-form');
const leftColumn = (page) => refundForm(page).locator('tbody tr td:nth-child(4)').allTextContents();

test('a part of a sale is refunded from its receipt, and the receipt then lists the credit note', { skip }, async () => {
  const page = await reportsAs('Manager Mary');
  // From the receipt view: its Refund button opens the form with all that is left of each line.
  await saleRow(page).getByRole('button', { name: 'View' }).click();
  await page.locator('#doc-dialog').getByRole('button', { name: 'Refund' }).click();
  const form = refundForm(page);
  await form.locator('tbody tr').first().waitFor();
  assert.deepEqual(await leftColumn(page), ['1', '3']);
  assert.deepEqual(await form.locator('[data-q]').evaluateAll((inputs) => inputs.map((i) => i.value)), ['1', '3']);
  assert.equal(await form.locator('[name="restock"]').isChecked(), true);

  // Without a reason the server refuses, in its own words; nothing is refunded.
  await form.locator('[data-q="0"]').fill('0');
  await form.locator('[data-q="1"]').fill('1');
  await form.getByRole('button', { name: 'Refund and issue credit note' }).click();
  await form.locator('.refusal-text').waitFor();
  assert.equal(await form.locator('.refusal-text').innerText(), 'Please give a reason for the refund (1-200 characters).');
  assert.equal(await oilOnShelf(), 2);

  await form.locator('[name="reason"]').fill('Bottle leaking');
  await form.getByRole('button', { name: 'Refund and issue credit note' }).click();
  const title = page.locator('#doc-dialog #doc-title');
  await title.filter({ hasText: /^Credit note CRN-\d{4}-\d{4}$/ }).waitFor();
  const creditNote = (await title.textContent()).replace('Credit note ', '');
  assert.equal(await page.locator('#refund-dialog').isVisible(), false);
  assert.equal(await oilOnShelf(), 3); // returned to stock

  // The sale's receipt now lists the refund.
  await page.locator('#doc-close').click();
  await saleRow(page).getByRole('button', { name: 'View' }).click();
  await title.filter({ hasText: `Receipt ${receiptNo}` }).waitFor();
  const frame = page.locator('#doc-body iframe');
  assert.match(await frame.getAttribute('srcdoc'), new RegExp(`REFUNDED ${creditNote} KES 1,200\\.00`));
  await page.locator('#doc-close').click();
  await page.close();
});

test('the rest of the sale is refunded as it stands, starting from what is left', { skip }, async () => {
  const page = await reportsAs('Manager Mary');
  await saleRow(page).getByRole('button', { name: 'Refund' }).click();
  const form = refundForm(page);
  await form.locator('tbody tr').first().waitFor();
  assert.deepEqual(await leftColumn(page), ['1', '2']);
  await form.locator('[name="reason"]').fill('Client changed her mind');
  await form.locator('[name="method"]').selectOption({ label: 'M-Pesa' });
  await form.locator('[name="mpesaCode"]').fill('sgh7k2l9qx');
  await form.locator('[name="restock"]').uncheck(); // damaged: stays off the shelf
  await form.getByRole('button', { name: 'Refund and issue credit note' }).click();
  await page.locator('#doc-dialog #doc-title').filter({ hasText: /^Credit note / }).waitFor();
  assert.equal(await oilOnShelf(), 3);

  // Nothing is left: the form shows it, and the server says so if asked.
  await page.locator('#doc-close').click();
  await saleRow(page).getByRole('button', { name: 'Refund' }).click();
  await form.locator('tbody tr').first().waitFor();
  assert.deepEqual(await leftColumn(page), ['0', '0']);
  await form.locator('[name="reason"]').fill('Again');
  await form.getByRole('button', { name: 'Refund and issue credit note' }).click();
  await form.locator('.refusal-text').filter({ hasText: 'Nothing is left to refund on this receipt.' }).waitFor();
  await form.getByRole('button', { name: 'Cancel' }).click();
  await page.close();
});

test('a cashier is offered no refund, in the list or on the receipt', { skip }, async () => {
  const page = await reportsAs('Cashier Carol');
  assert.equal(await saleRow(page).getByRole('button', { name: 'Refund' }).isVisible(), false);
  await saleRow(page).getByRole('button', { name: 'View' }).click();
  await page.locator('#doc-dialog #doc-title').filter({ hasText: `Receipt ${receiptNo}` }).waitFor();
  assert.equal(await page.locator('#doc-dialog [data-r="refund-open"]').count(), 0);
  await page.close();
  assert.deepEqual(errors, []);
});
