// Checkout beyond the catalogue's prices, signed in as a manager: a changed price and a bill
// discount each need a reason (the server's words when one is missing), a tip is added to what is
// due and the change is counted from it, a service shared by three braiders splits its commission
// by their shares, and a cashier is offered neither prices nor a discount.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { DESKTOP, collectPageErrors, launchBrowser, postJson, signInOnPage, startServer, turnOnStaffAccess } from './harness.mjs';

const skip = process.env.TAVORA_TEST_URL ? 'needs a fresh shop of its own (TAVORA_TEST_URL is set)' : false;
const ADMIN_PIN = '2468';
const STAFF = [['Manager Mary', 'mary', 'manager', '1111'], ['Cashier Carol', 'carol', 'cashier', '2222']];
// Braiders with their commission rates.
const BRAIDERS = [['Wanjiru', 40], ['Achieng', 30], ['Njeri', 50]];

let server, browser, adminToken;
const errors = [];

const post = (route, body) => postJson(server.url, route, body);
const state = async () => (await fetch(server.url + 'api/state?_tvr_tok=' + adminToken)).json();

before(async () => {
  if (skip) return;
  server = await startServer();
  await post('api/stylist', { stylistName: 'Amina Wanjiru', chairNo: 'Chair 2', commissionPct: 40 });
  for (const [name, pct] of BRAIDERS) await post('api/stylist', { stylistName: name, chairNo: 'Braiding', commissionPct: pct });
  await post('api/service', { serviceName: 'Skin Fade', priceKES: 800 });
  await post('api/service', { serviceName: 'Box Braids', priceKES: 6000 });
  const access = await turnOnStaffAccess(server.url, ADMIN_PIN, STAFF);
  adminToken = (await post('api/tavora/rbac/login', { userId: access.users.find((u) => u.roleId === 'admin').id, pin: ADMIN_PIN })).token;
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  await server?.stop();
});

async function checkoutAs(name) {
  const [, username, , pin] = STAFF.find((s) => s[0] === name);
  const page = await browser.newPage({ viewport: DESKTOP });
  collectPageErrors(page, errors);
  await page.goto(server.url);
  await signInOnPage(page, name, username, pin);
  await page.locator('#nav a[data-view="checkout"]').click();
  const view = page.locator('#view-checkout');
  await view.waitFor();
  return { page, view };
}
const charge = (view) => view.locator('[data-r="submit"]').click();
const newCheckout = (view) => view.locator('[data-p="new"]').click();

test('a changed price and a discount go through only with their reasons', { skip }, async () => {
  const { page, view } = await checkoutAs('Manager Mary');
  await view.locator('.tile', { hasText: 'Box Braids' }).click();
  const line = view.locator('.bill-line', { hasText: 'Box Braids' });
  const reason = line.locator('.bill-reason');
  assert.equal(await reason.isVisible(), false);
  await line.locator('[data-f="price"]').fill('5000');
  await reason.waitFor();
  await line.locator('[data-f="price"]').fill('6000'); // back at the catalogue's price: no reason asked
  await reason.waitFor({ state: 'hidden' });
  await line.locator('[data-f="price"]').fill('5000');
  await reason.locator('input').fill('Short hair, less time');

  await view.locator('[name="discountValue"]').fill('10');
  assert.equal(await view.locator('[data-r="discount-kes"]').textContent(), '-KES 500.00');
  assert.equal(await view.locator('[data-r="total"]').textContent(), 'KES 4,500.00');
  await view.locator('[data-cash][data-exact="1"]').click();
  const before = (await state()).kpis.salesCount;
  await charge(view);
  const msg = view.locator('[data-r="msg"]');
  await msg.locator('.refusal-text').waitFor();
  assert.equal(await msg.locator('.refusal-text').innerText(), 'Please give a reason for the price change (1-200 characters).');
  assert.equal((await state()).kpis.salesCount, before);

  await view.locator('[name="discountReason"]').fill('Loyal client');
  await charge(view);
  await view.locator('[data-r="result"]').waitFor();
  const sale = (await state()).recentSales[0];
  assert.deepEqual([sale.totalAmountKES, sale.discountKES], [4500, 500]);
  await newCheckout(view);
  await page.close();
});

test('a tip is added to what is due, apart from the bill, and the change is counted from it', { skip }, async () => {
  const { page, view } = await checkoutAs('Manager Mary');
  await view.locator('[data-r="stylist"]').selectOption({ label: 'Amina Wanjiru · Chair 2' });
  await view.locator('.tile', { hasText: 'Skin Fade' }).click();
  await view.getByRole('button', { name: 'Add a tip' }).click();
  const tip = view.locator('.tip-row');
  assert.equal(await tip.locator('[data-tf="stylistId"] option:checked').textContent(), 'Amina Wanjiru'); // the bill's stylist
  await tip.locator('[data-tf="amount"]').fill('150');
  assert.equal(await view.locator('[data-r="bill-total"]').textContent(), 'KES 800.00');
  assert.equal(await view.locator('[data-r="tips-kes"]').textContent(), 'KES 150.00');
  assert.equal(await view.locator('[data-r="total"]').textContent(), 'KES 950.00');
  await view.locator('[name="cashAmountKES"]').fill('1000');
  await view.locator('[data-r="tally"] .change').filter({ hasText: 'KES 50.00' }).waitFor();
  await charge(view);
  await view.locator('[data-r="result"]').waitFor();
  assert.equal(await view.locator('[data-r="result-tips"]').textContent(), 'KES 150.00');
  assert.equal(await view.locator('[data-r="result-change"]').textContent(), 'KES 50.00');
  const s = await state();
  assert.deepEqual([s.recentSales[0].totalAmountKES, s.recentSales[0].tipsKES, s.recentSales[0].changeGivenKES], [800, 150, 50]);
  assert.equal(s.stylists.find((x) => x.stylistName === 'Amina Wanjiru').tipsOwedKES, 150);

  await page.locator('#nav a[data-view="commissions"]').click();
  const amina = page.locator('#view-commissions tr', { hasText: 'Amina Wanjiru' });
  assert.equal(await amina.locator('[data-r="tips-owed"]').textContent(), 'KES 150.00');
  await page.close();
});

test('three braiders share a line: the shares must add up to 100 and each earns on their part', { skip }, async () => {
  const { page, view } = await checkoutAs('Manager Mary');
  await view.locator('.tile', { hasText: 'Box Braids' }).click();
  const line = view.locator('.bill-line', { hasText: 'Box Braids' });
  await line.getByRole('button', { name: 'Share between stylists' }).click();
  await line.getByRole('button', { name: 'Add a stylist' }).click();
  const rows = line.locator('.share-row');
  assert.equal(await rows.count(), 3);
  assert.deepEqual(await rows.locator('[data-sf="pct"]').evaluateAll((inputs) => inputs.map((i) => i.value)), ['34', '33', '33']);
  const sum = line.locator('[data-share-sum]');
  assert.equal(await sum.textContent(), 'Shares add up to 100%.');
  const shares = [40, 30, 30];
  for (const [i, [name]] of BRAIDERS.entries()) {
    await rows.nth(i).locator('[data-sf="stylistId"]').selectOption({ label: name });
    await rows.nth(i).locator('[data-sf="pct"]').fill(String(i === 0 ? 40 : 33));
  }
  assert.equal(await sum.textContent(), 'Shares add up to 106%: they must add up to 100%.');
  for (const [i, pct] of shares.entries()) await rows.nth(i).locator('[data-sf="pct"]').fill(String(pct));
  assert.equal(await sum.textContent(), 'Shares add up to 100%.');
  await view.locator('[data-cash][data-exact="1"]').click();
  await charge(view);
  await view.locator('[data-r="result"]').waitFor();

  // Each braider's part: the line's 6,000 times their share times their own rate.
  await page.locator('#nav a[data-view="commissions"]').click();
  const balances = page.locator('#view-commissions [data-r="balances"]');
  for (const [i, [name, rate]] of BRAIDERS.entries()) {
    const part = 6000 * shares[i] / 100 * rate / 100;
    const row = balances.locator('tr', { hasText: name }).filter({ hasNotText: 'Amina' });
    assert.equal(await row.locator('td').nth(2).textContent(), `KES ${part.toLocaleString('en-US', { minimumFractionDigits: 2 })}`, name);
  }
  await page.close();
});

test('a cashier is charged the catalogue\'s prices: no price field and no discount', { skip }, async () => {
  const { page, view } = await checkoutAs('Cashier Carol');
  await view.locator('.tile', { hasText: 'Skin Fade' }).click();
  await view.getByRole('button', { name: 'Custom service' }).click();
  assert.equal(await view.locator('.bill-line', { hasText: 'Skin Fade' }).locator('[data-f="price"]').count(), 0);
  assert.equal(await view.locator('.bill-line [data-f="customName"]').count(), 1);
  assert.equal(await view.locator('.bill-line [data-f="price"]').count(), 1); // a custom service has its own price
  assert.equal(await view.locator('.bill-discount').isVisible(), false);
  // Sharing a line and tips stay open to the counter.
  assert.equal(await view.getByRole('button', { name: 'Share between stylists' }).first().isVisible(), true);
  assert.equal(await view.getByRole('button', { name: 'Add a tip' }).isVisible(), true);
  await page.close();
  assert.deepEqual(errors, []);
});
