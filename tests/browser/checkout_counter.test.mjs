// Checkout at the counter, signed in as a cashier: a bill over the shelf is never sent and the
// warning says what to do instead, the bill's stylist is a key or two away from the bill, and on
// a phone the receipt preview is as tall as its page.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { DESKTOP, PHONE, collectPageErrors, launchBrowser, postJson, signInOnPage, startServer, turnOnStaffAccess } from './harness.mjs';

const skip = process.env.TAVORA_TEST_URL ? 'needs a fresh shop of its own (TAVORA_TEST_URL is set)' : false;
const ADMIN_PIN = '2468';

let server, browser, page, adminToken;
const errors = [];

const post = (route, body) => postJson(server.url, route, body);
const state = async () => (await fetch(server.url + 'api/state?_tvr_tok=' + adminToken)).json();

before(async () => {
  if (skip) return;
  server = await startServer();
  await post('api/stylist', { stylistName: 'Amina Wanjiru', chairNo: 'Chair 2' });
  await post('api/service', { serviceName: 'Skin Fade', priceKES: 800 });
  await post('api/product', { productName: 'Argan Hair Oil', sellingPriceKES: 1200, stockQty: 1 });
  const access = await turnOnStaffAccess(server.url, ADMIN_PIN, [['Cashier Carol', 'carol', 'cashier', '1111']]);
  adminToken = (await post('api/tavora/rbac/login', { userId: access.users.find((u) => u.roleId === 'admin').id, pin: ADMIN_PIN })).token;

  browser = await launchBrowser();
  page = await browser.newPage({ viewport: DESKTOP });
  collectPageErrors(page, errors);
  await page.goto(server.url);
  await signInOnPage(page, 'Cashier Carol', 'carol', '1111');
  await page.locator('#nav a[data-view="checkout"]').click();
  await page.locator('#view-checkout').waitFor();
});
after(async () => {
  await browser?.close();
  await server?.stop();
});

const view = () => page.locator('#view-checkout');
const charge = () => view().locator('[data-r="submit"]').click();

test('over the shelf the cashier is told what to do instead, nothing is sent until the stock is there', { skip }, async () => {
  const before = (await state()).kpis.salesCount;
  await view().locator('.tile', { hasText: 'Argan Hair Oil' }).click();
  await view().locator('.bill-line', { hasText: 'Argan Hair Oil' }).locator('[data-step="1"]').click();
  await view().locator('[data-cash][data-exact="1"]').click();
  const warning = view().locator('[data-r="stock-warning"]');
  const advice = 'Argan Hair Oil: 2 on the bill but only 1 left on the shelf. The sale cannot go through like this: ' +
    'reduce Argan Hair Oil to 1, or ask someone who may restock (the owner or a manager) to add the stock first.';
  for (let press = 1; press <= 2; press++) {
    await charge();
    await warning.filter({ hasText: advice }).waitFor();
    await page.waitForTimeout(300); // a sale sent would have been answered by now
    assert.equal((await state()).kpis.salesCount, before, `press ${press}`);
    assert.doesNotMatch(await warning.innerText(), /anyway/);
  }
  // Someone who may restock adds stock on another PC: Charge reads the shelf again and sells.
  const oil = (await state()).products.find((p) => p.productName === 'Argan Hair Oil');
  await post('api/product', { ...oil, stockQty: 5, _tvrToken: adminToken });
  await charge();
  await view().locator('[data-r="result"]').waitFor();
  assert.equal((await state()).kpis.salesCount, before + 1);
  await view().locator('[data-p="new"]').click();
});

test('the bill\'s stylist is chosen from the bill in two keys', { skip }, async () => {
  await view().locator('[data-r="search"]').fill('fade');
  await view().locator('[data-r="search"]').press('Enter');
  const stylist = view().locator('[data-r="stylist"]');
  // From anywhere on the bill (or the search), Alt+S reaches the stylist, the arrow chooses.
  for (const from of ['[data-r="search"]', '.bill-line [data-f="qty"]', '.bill-line [data-remove]', '[name="cashAmountKES"]']) {
    await stylist.selectOption('');
    await view().locator(from).first().focus();
    await page.keyboard.press('Alt+s');
    await page.keyboard.press('ArrowDown');
    assert.equal(await page.evaluate(() => document.activeElement.dataset.r), 'stylist', from);
    assert.equal(await stylist.locator('option:checked').textContent(), 'Amina Wanjiru · Chair 2', from);
  }
  // Shift+Tab from the bill's first line lands there too: it heads the bill.
  await view().locator('.bill-line :is(input, button)').first().focus();
  await page.keyboard.press('Shift+Tab');
  assert.equal(await page.evaluate(() => document.activeElement.dataset.r), 'stylist');

  await view().locator('[data-cash][data-exact="1"]').click();
  await charge();
  await view().locator('[data-r="result"]').waitFor();
  const sale = (await state()).recentSales[0];
  assert.deepEqual([sale.stylistName, sale.totalAmountKES], ['Amina Wanjiru', 800]);
  await view().locator('[data-p="new"]').click();
});

test('on a phone the receipt preview ends with its page, without a blank band', { skip }, async () => {
  await page.setViewportSize(PHONE);
  try {
    await view().locator('.tile', { hasText: 'Skin Fade' }).click();
    await view().locator('[data-cash][data-exact="1"]').click();
    await charge();
    const frame = view().locator('[data-r="result"] iframe');
    await frame.waitFor();
    // The A4 page is zoomed out to the phone's width; the frame is as tall as what it shows.
    const fit = await page.waitForFunction(() => {
      const f = document.querySelector('[data-r="result"] iframe');
      const root = f && f.contentDocument && f.contentDocument.documentElement;
      if (!root || !root.style.zoom) return null;
      return { frame: f.clientHeight, page: root.getBoundingClientRect().height, scrolls: root.scrollHeight > f.clientHeight };
    });
    const { frame: shown, page: pageHeight, scrolls } = await fit.jsonValue();
    assert.ok(pageHeight > 200, `the page is ${pageHeight}px high`);
    assert.ok(Math.abs(shown - pageHeight) <= 2, `frame ${shown}px high for a page of ${pageHeight}px`);
    assert.equal(scrolls, false);
  } finally {
    await page.setViewportSize(DESKTOP);
  }
  assert.deepEqual(errors, []);
});
