// The salon floor in a real browser: one program instance, scenarios in the order a new shop meets
// them. TAVORA_SCREENSHOTS=<folder> also saves every screen at desktop and phone sizes.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { DESKTOP, PHONE, collectPageErrors, launchBrowser, startServer } from './harness.mjs';

let server, browser, page;
const errors = [];
const shots = process.env.TAVORA_SCREENSHOTS || '';

before(async () => {
  server = await startServer();
  browser = await launchBrowser();
  page = await browser.newPage({ viewport: DESKTOP });
  collectPageErrors(page, errors);
  await page.goto(server.url);
  await page.locator('#view-dashboard').waitFor();
});
after(async () => {
  await browser?.close();
  await server?.stop();
});

const view = (name) => page.locator('#view-' + name);
async function open(name) {
  await page.locator(`#nav a[data-view="${name}"]`).click();
  await view(name).waitFor();
}
async function screenshot(name) {
  if (!shots) return;
  fs.mkdirSync(shots, { recursive: true });
  await page.evaluate(() => window.scrollTo(0, 0));
  await page.screenshot({ path: path.join(shots, `${name}-desktop.png`) });
  await page.setViewportSize(PHONE);
  await page.evaluate(() => window.scrollTo(0, 0)); // the sticky bars of a scrolled page land mid-picture
  await page.screenshot({ path: path.join(shots, `${name}-phone.png`), fullPage: true });
  await page.setViewportSize(DESKTOP);
}
/* Text on screen that looks like markup means a value was escaped twice or a template lost its tag. */
async function assertNoMarkupText() {
  const text = await page.evaluate(() => document.body.innerText);
  assert.doesNotMatch(text, /<\/?(b|span|p|div|small|li|table|tr|td|strong|button|ul)\b/);
}
// The salon state as the page's session sees it (with staff access on, it needs the token).
async function stateOf() {
  const token = await page.evaluate(() => sessionStorage.getItem('tavora.salon.token'));
  const res = await page.request.get(server.url + 'api/state' + (token ? '?_tvr_tok=' + token : ''));
  return res.json();
}

test('first run: presets, a stylist, a service and a product', async () => {
  await assert.doesNotReject(view('dashboard').getByText('Add Stylists & Barbers').first().waitFor());
  // A new shop gets its set-up steps, each a link to the screen that does it.
  const checklist = view('dashboard').locator('[data-r="checklist"] li');
  assert.equal(await checklist.count(), 5);
  assert.equal(await checklist.nth(2).locator('a').getAttribute('href'), '#catalogue');
  await view('dashboard').locator('[data-r="trend"] svg rect').nth(13).waitFor();
  await screenshot('dashboard-empty');

  // Keyboard only: focus the Settings link and press Enter.
  await page.locator('#nav a[data-view="settings"]').focus();
  await page.keyboard.press('Enter');
  await view('settings').waitFor();
  // Focus moved into the screen; the skip link keeps the screen and focuses its content.
  assert.equal(await page.evaluate(() => document.activeElement.id), 'main');
  await page.locator('#skip').focus();
  await page.keyboard.press('Enter');
  assert.deepEqual(await page.evaluate(() => [location.hash, document.activeElement.id]), ['#settings', 'main']);
  await view('settings').locator('[data-preset="barbershop"]').click();
  await view('settings').getByText('Barbershop preset applied.').waitFor();
  await page.waitForFunction(() => getComputedStyle(document.documentElement).getPropertyValue('--brand').trim() === '#be123c');
  assert.equal(await page.locator('#shop-tagline').textContent(), "Executive Fades, Hot-Towel Shaves & Men's Grooming Lounge");
  await view('settings').locator('[data-preset="nail_spa_studio"]').click();
  await view('settings').getByText('Nail & spa studio preset applied.').waitFor();
  await view('settings').locator('[data-preset="beauty_salon"]').click();
  await view('settings').getByText('Beauty salon preset applied.').waitFor();
  assert.equal((await stateOf()).settings.presetType, 'beauty_salon');

  const form = view('settings').locator('#settings-form');
  await form.locator('[name="salonName"]').fill('Glow Up Studio');
  await form.locator('[name="addressLine"]').fill('Moi Avenue 12, Nairobi');
  await form.locator('[name="brandColor"]').fill('#0f766e');
  await form.locator('[name="sign1Title"]').fill('Head Stylist');
  await form.locator('[data-r="logo-file"]').setInputFiles({ name: 'logo.png', mimeType: 'image/png',
    buffer: fs.readFileSync(new URL('../../ui/app-icon.png', import.meta.url)) });
  await form.getByRole('button', { name: 'Save settings' }).click();
  await form.getByText('Settings saved.').waitFor();
  const st = (await stateOf()).settings;
  assert.equal(st.salonName, 'Glow Up Studio');
  assert.equal(st.sign1Title, 'Head Stylist');
  assert.match(st.logoDataURI, /^data:image\/png;base64,/);
  await page.waitForFunction(() => getComputedStyle(document.documentElement).getPropertyValue('--brand').trim() === '#0f766e');
  assert.equal(await page.locator('#shop-name').textContent(), 'Glow Up Studio');
  await screenshot('settings');

  await open('catalogue');
  const cat = view('catalogue');
  const sf = cat.locator('#stylist-form');
  await sf.locator('[name="stylistName"]').fill('Amina Wanjiru');
  await sf.locator('[name="phone"]').fill('0712345678');
  await sf.locator('[name="chairNo"]').fill('Chair 2');
  await sf.locator('[name="commissionPct"]').fill('40');
  await sf.locator('[name="commissionPct"]').press('Enter');
  await sf.getByText('Stylist saved.').waitFor();
  await cat.locator('[data-r="stylists"]').getByText('Amina Wanjiru').waitFor();

  const vf = cat.locator('#service-form');
  await vf.locator('[name="serviceName"]').fill('Skin Fade');
  await vf.locator('[name="category"]').fill('Barbering');
  await vf.locator('[name="priceKES"]').fill('800');
  await vf.getByRole('button', { name: 'Add service' }).click();
  await vf.getByText('Service saved.').waitFor();

  const pf = cat.locator('#product-form');
  await pf.locator('[name="productName"]').fill('Argan Hair Oil');
  await pf.locator('[name="sellingPriceKES"]').fill('1200');
  await pf.locator('[name="buyingCostKES"]').fill('700');
  await pf.locator('[name="stockQty"]').fill('3');
  await pf.getByRole('button', { name: 'Add product' }).click();
  await pf.getByText('Product saved.').waitFor();
  await cat.locator('[data-r="products"] tr.low').getByText('Low stock').waitFor();

  // A refused save shows the server's message; editing a record fills the form.
  await vf.locator('[name="serviceName"]').fill('Wash');
  await vf.getByRole('button', { name: 'Add service' }).click();
  await vf.getByText('Service price must be greater than KES 0.00.').waitFor();
  await vf.locator('[name="serviceName"]').fill('');
  await cat.getByRole('button', { name: 'Edit Skin Fade' }).click();
  assert.equal(await vf.locator('[name="priceKES"]').inputValue(), '800');
  await vf.locator('[data-cancel]').click();
  await screenshot('catalogue');

  await open('dashboard');
  await view('dashboard').getByText('Chairs Ready for Clients').first().waitFor();
  // Renamed shop: the checklist has done its work.
  assert.equal(await view('dashboard').locator('[data-r="checklist"] li').count(), 0);
  await view('dashboard').locator('[data-r="low"]').getByText('Argan Hair Oil').waitFor();
  const s = await stateOf();
  assert.deepEqual([s.stylists.length, s.services.length, s.products.length], [1, 1, 1]);
});

async function fillSale({ service = true, product = false, mpesa = '', code = '', cash = '', card = '' }) {
  await open('checkout');
  const v = view('checkout');
  await v.locator('[name="clientName"]').fill('Grace Akinyi');
  await v.locator('[data-r="stylist"]').selectOption({ label: 'Amina Wanjiru · Chair 2' });
  if (service) await v.locator('.tile', { hasText: 'Skin Fade' }).click();
  if (product) await v.locator('.tile', { hasText: 'Argan Hair Oil' }).click();
  await v.locator('[name="mpesaAmountKES"]').fill(mpesa);
  await v.locator('[name="mpesaRef"]').fill(code);
  await v.locator('[name="cashAmountKES"]').fill(cash);
  await v.locator('[name="cardAmountKES"]').fill(card);
  return v;
}
const charge = (v) => v.locator('[data-r="submit"]').click();

test('split-payment checkout shows the receipt and the thermal text', async () => {
  const v = await fillSale({ product: true, mpesa: '1500', code: 'qwe123rty', cash: '600' });
  assert.equal(await v.locator('[data-r="total"]').textContent(), 'KES 2,000.00');
  await v.locator('[data-r="tally"]').getByText('KES 100.00').waitFor();
  await charge(v);
  await v.locator('[data-r="result"]').waitFor();
  const receiptNo = (await v.locator('[data-r="receipt-no"]').textContent()).trim();
  assert.match(receiptNo, /^SLN-\d{4}-\d{4}$/);
  assert.match(await v.locator('pre.thermal').textContent(), new RegExp(receiptNo));
  for (const line of (await v.locator('pre.thermal').textContent()).split('\r\n')) assert.ok(line.length <= 42, line);
  const frame = v.locator('[data-r="a4"] iframe');
  assert.match(await frame.getAttribute('srcdoc'), new RegExp(receiptNo));
  await v.getByRole('button', { name: 'Print A4 receipt' }).click();
  // The thermal receipt prints on an 80 mm roll: its page rule must be one the browser accepts.
  await v.getByRole('button', { name: 'Print thermal receipt' }).click();
  const pageSize = await page.waitForFunction(() => {
    const f = [...document.querySelectorAll('iframe.print-frame')].pop();
    const rules = f && f.contentDocument && f.contentDocument.styleSheets[0] ? [...f.contentDocument.styleSheets[0].cssRules] : [];
    const rule = rules.find((r) => r instanceof f.contentWindow.CSSPageRule);
    return rule ? rule.style.getPropertyValue('size') : null;
  });
  assert.match(await pageSize.jsonValue(), /^80mm \d+mm$/);
  await screenshot('checkout-receipt');
  const s = await stateOf();
  const sale = s.recentSales[0];
  assert.equal(sale.paymentMethod, 'Split (M-Pesa + Cash)');
  assert.equal(sale.mpesaRef, 'QWE123RTY');
  assert.equal(sale.changeGivenKES, 100);
  assert.equal(s.products[0].stockQty, 2);
  await open('dashboard');
  await view('dashboard').locator('[data-r="channels"]').getByText('KES 1,500.00').waitFor();
  await screenshot('dashboard');
});

test('choosing by keyboard keeps the focus where the user is', async () => {
  await open('checkout');
  const v = view('checkout');
  const tile = v.locator('.tile', { hasText: 'Skin Fade' });
  await tile.focus();
  await page.keyboard.press('Enter');
  await v.locator('.bill-line').first().waitFor();
  assert.equal(await page.evaluate(() => document.activeElement.dataset.key), await tile.getAttribute('data-key'));
  const plus = v.locator('.bill-line [data-step="1"]').first();
  await plus.focus();
  await page.keyboard.press('Enter');
  await page.keyboard.press('Space');
  assert.equal(await v.locator('.bill-line [data-f="qty"]').first().inputValue(), '3');
  assert.equal(await page.evaluate(() => document.activeElement.dataset.step), '1');
  await v.locator('.tile', { hasText: 'Argan Hair Oil' }).click();
  await screenshot('checkout');
  await v.getByRole('button', { name: 'Clear the bill' }).click();
});

test('keyboard only: one service and one product, split card and cash, in at most 20 keys', async () => {
  await open('dashboard');
  await open('checkout');
  const v = view('checkout');
  await page.waitForFunction(() => document.activeElement && document.activeElement.dataset.r === 'search');
  let keys = 0;
  const type = async (text) => { for (const ch of text) { await page.keyboard.press(ch); keys += 1; } };
  const press = async (key) => { await page.keyboard.press(key); keys += 1; };
  await type('fade');            // the search filters the tiles
  await press('Enter');          // adds Skin Fade (800)
  await type('arg');
  await press('Enter');          // adds Argan Hair Oil (1,200)
  await press('Enter');          // empty search: on to the payment (cash)
  await type('500');
  await press('Tab');            // card amount
  await press('Enter');          // empty amount: takes the rest, 1,500
  await press('Enter');          // charges
  await v.locator('[data-r="result"]').waitFor();
  assert.ok(keys <= 20, `${keys} key presses`);
  console.log(`keyboard-only checkout: ${keys} key presses`);
  const sale = (await stateOf()).recentSales[0];
  assert.deepEqual([sale.totalAmountKES, sale.cashAmountKES, sale.cardAmountKES, sale.paymentMethod],
    [2000, 500, 1500, 'Split (Cash + Card)']);
});

test('phone checkout: stock warning, nothing sideways, the Charge bar always in view', async () => {
  await page.setViewportSize(PHONE);
  try {
    await open('checkout');
    const v = view('checkout');
    await v.locator('.tile', { hasText: 'Skin Fade' }).click();
    await v.locator('.tile', { hasText: 'Argan Hair Oil' }).click();
    const line = v.locator('.bill-line', { hasText: 'Argan Hair Oil' });
    await line.locator('[data-step="1"]').click();
    await line.getByText(/Only 1 left on the shelf/).waitFor();
    await v.locator('[data-r="stock-warning"]').getByText(/only 1 left on the shelf/).waitFor();
    const bar = v.locator('.charge-bar');
    for (const y of [0, 400, 10000]) {
      await page.evaluate((top) => window.scrollTo(0, top), y);
      const box = await bar.boundingBox();
      assert.ok(box && box.y >= 0 && box.y + box.height <= PHONE.height, `Charge bar in view at scroll ${y}`);
      assert.equal(await page.evaluate(() => document.documentElement.scrollWidth), PHONE.width);
    }
    for (const b of await page.locator('#nav a:visible, #nav button:visible, .tile, .charge-bar button').all()) {
      const r = await b.boundingBox();
      if (r) assert.ok(r.height >= 44 && r.width >= 44, `target ${await b.textContent()} is ${r.width}x${r.height}`);
    }
    assert.equal(await page.locator('#nav a:visible, #nav button:visible').count() <= 5, true);
    assert.equal(await v.locator('[name="clientName"]').evaluate((el) => getComputedStyle(el).fontSize), '16px');
    await charge(v); // over the shelf nothing is sent: the warning says what to do instead
    await v.locator('[data-r="stock-warning"]').getByText(/reduce Argan Hair Oil to 1, or add the stock in the Catalogue first/).waitFor();
    await line.getByRole('button', { name: 'Remove Argan Hair Oil' }).click();
    await v.locator('[data-cash][data-exact="1"]').click();
    await charge(v);
    await v.locator('[data-r="result"]').waitFor();
    await page.locator('#nav-more').click();
    await page.locator('#more-sheet').getByRole('link', { name: 'Reports' }).click();
    await view('reports').waitFor();
  } finally {
    await page.setViewportSize(DESKTOP);
  }
});

test('a refused checkout shows the guard message as the server sends it', async () => {
  const cases = [
    { sale: { mpesa: '800' }, message: 'M-PESA REF SHIELD: Please enter the M-Pesa confirmation code (at least 6 characters).' },
    { sale: { mpesa: '800', code: 'QWE123RTY' }, message: /^DUPLICATE M-PESA REF SHIELD: Code QWE123RTY was already used on receipt SLN-\d{4}-\d{4}\.$/ },
    { sale: { cash: '100' }, message: 'UNDER-TENDER SHIELD: Payment tendered (KES 100.00) is less than total bill (KES 800.00).' },
    { sale: { service: false, cash: '100' }, message: 'Please select at least one salon service or retail product before checkout.' },
  ];
  const before = (await stateOf()).kpis.salesCount;
  for (const c of cases) {
    const v = await fillSale(c.sale);
    await charge(v);
    const msg = v.locator('[data-r="msg"]');
    await msg.filter({ hasText: /SHIELD|Please/ }).waitFor();
    assert.equal(await msg.locator('.refusal-head').textContent(), 'The sale was not recorded. Put right what the message says, then charge again.');
    const text = await msg.locator('.refusal-text').textContent();
    if (typeof c.message === 'string') assert.equal(text, c.message); else assert.match(text, c.message);
    await v.getByRole('button', { name: 'Clear the bill' }).click();
  }
  assert.equal((await stateOf()).kpis.salesCount, before);
});

test('a booking is seated, taken to checkout and shown completed', async () => {
  await open('appointments');
  const v = view('appointments');
  const f = v.locator('#booking-form');
  await f.locator('[name="clientName"]').fill('Wanjiku Njeri');
  await f.locator('[name="clientPhone"]').fill('0722000111');
  await f.locator('[data-r="stylist"]').selectOption({ label: 'Amina Wanjiru · Chair 2' });
  await f.locator('[data-r="service"]').selectOption({ label: 'Skin Fade · KES 800.00 · 45 min' });
  // Tomorrow: a time of today may already be past, which the form asks to confirm.
  const tomorrow = new Date(Date.now() + 86400000);
  await f.locator('[name="bookingDate"]').fill(`${tomorrow.getFullYear()}-${String(tomorrow.getMonth() + 1).padStart(2, '0')}-${String(tomorrow.getDate()).padStart(2, '0')}`);
  await f.locator('[name="bookingTime"]').fill('10:30');
  await f.getByRole('button', { name: 'Book appointment' }).click();
  const row = v.locator('tr', { hasText: 'Wanjiku Njeri' });
  await row.locator('.badge.BOOKED').waitFor();
  // The day calendar shows the booking in the stylist's column, as long as the service.
  const block = v.locator('.cal-block', { hasText: 'Wanjiku Njeri' });
  await block.waitFor();
  const blockHeight = (await block.boundingBox()).height;
  assert.ok(blockHeight > 40 && blockHeight < 60, `45 minutes drawn ${blockHeight}px high`);
  // A second booking that runs into the first is flagged before it is sent.
  await f.locator('[name="clientName"]').fill('Late Lucy');
  await f.locator('[data-r="stylist"]').selectOption({ label: 'Amina Wanjiru · Chair 2' });
  await f.locator('[name="bookingTime"]').fill('11:00');
  await v.locator('[data-r="warning"]').getByText(/Amina Wanjiru is already booked then: 10:30–11:15 Wanjiku Njeri/).waitFor();
  await f.locator('[name="bookingTime"]').fill('11:15');
  assert.equal(await v.locator('[data-r="warning"]').isHidden(), true);
  await f.locator('[name="bookingTime"]').fill('');
  await f.getByRole('button', { name: 'Book appointment' }).click();
  await v.locator('[data-r="msg"]').getByText('Choose the time of the appointment.').waitFor();
  await f.locator('[name="clientName"]').fill('');
  await v.getByRole('button', { name: 'Next day' }).click();
  await v.locator('[data-r="day-title"]').filter({ hasNotText: 'today' }).waitFor();
  assert.equal(await v.locator('.cal-block').count(), 0);
  await v.locator('[data-day="0"]').click();
  await row.getByRole('button', { name: 'Seat' }).click();
  await row.locator('.badge.IN_CHAIR').waitFor();
  await screenshot('appointments');
  await row.getByRole('button', { name: 'Checkout' }).click();

  const c = view('checkout');
  await c.waitFor();
  assert.equal(await c.locator('[name="clientName"]').inputValue(), 'Wanjiku Njeri');
  assert.equal(await c.locator('[data-r="total"]').textContent(), 'KES 800.00');
  // The booking's stylist comes along, the first time in the session too.
  assert.equal(await c.locator('[data-r="stylist"] option:checked').textContent(), 'Amina Wanjiru · Chair 2');
  await c.locator('[data-cash][data-exact="1"]').click();
  await charge(c);
  await c.locator('[data-r="result"]').waitFor();
  const receiptNo = (await c.locator('[data-r="receipt-no"]').textContent()).trim();

  await open('appointments');
  await row.locator('.badge.COMPLETED').waitFor();
  await row.getByRole('button', { name: receiptNo }).waitFor();
  const st = await stateOf();
  const b = st.bookings.find((x) => x.clientName === 'Wanjiku Njeri');
  assert.deepEqual([b.status, b.saleReceiptNo], ['COMPLETED', receiptNo]);
  const sale = st.recentSales.find((x) => x.receiptNo === receiptNo);
  assert.deepEqual([sale.stylistName, sale.commissionPct], ['Amina Wanjiru', 40]);
});

test('a commission payout is shielded, then paid with a voucher', async () => {
  await open('commissions');
  const v = view('commissions');
  await v.locator('[data-r="balances"]').getByRole('button', { name: 'Pay' }).click();
  const due = (await stateOf()).stylists[0].balanceDueKES;
  assert.ok(due > 0);
  assert.equal(Number(await v.locator('[name="amountKES"]').inputValue()), due);
  await v.locator('[name="amountKES"]').fill(String(due + 1000));
  await v.getByRole('button', { name: 'Pay and issue voucher' }).click();
  await v.getByText(/^COMMISSION SHIELD: Payout \(KES [\d,.]+\) exceeds Amina Wanjiru's balance due \(KES [\d,.]+\)\.$/).waitFor();

  await v.locator('[name="amountKES"]').fill('200');
  await v.locator('[name="paymentRef"]').fill('CASH-01');
  await v.getByRole('button', { name: 'Pay and issue voucher' }).click();
  const dlg = page.locator('#doc-dialog');
  await dlg.locator('iframe').waitFor();
  const title = await dlg.locator('#doc-title').textContent();
  assert.match(title, /^Commission voucher COM-\d{4}-\d{4}$/);
  await screenshot('voucher');
  await dlg.getByRole('button', { name: 'Close' }).click();
  await v.locator('[data-r="vouchers"]').getByText(title.split(' ').pop()).waitFor();
  await v.locator('[data-r="vouchers"]').getByRole('button', { name: 'View / print' }).first().click();
  await dlg.locator('iframe').waitFor();
  await page.keyboard.press('Escape');
  assert.equal((await stateOf()).payouts[0].amountKES, 200);
  await screenshot('commissions');
});

test('reports preview and export show where the files went', async () => {
  await open('reports');
  const v = view('reports');
  await v.locator('[data-r="preview"] iframe').waitFor();
  await v.getByRole('button', { name: 'Stylist commissions' }).click();
  await v.locator('[data-report="commissions"][aria-pressed="true"]').waitFor();
  const [report] = await Promise.all([page.waitForEvent('download'), v.getByRole('button', { name: 'Download this report' }).click()]);
  assert.match(report.suggestedFilename(), /^stylist-commissions-\d{4}-\d{2}-\d{2}\.html$/);
  assert.match(fs.readFileSync(await report.path(), 'utf8'), /^<!doctype html>.*Amina Wanjiru/s);
  const [csv] = await Promise.all([page.waitForEvent('download'), v.getByRole('link', { name: 'Download sales CSV' }).click()]);
  assert.match(csv.suggestedFilename(), /^salon_sales_\d{4}-\d{2}-\d{2}\.csv$/);
  const csvText = fs.readFileSync(await csv.path(), 'utf8');
  assert.ok(csvText.startsWith('ReceiptNo,Date,Client,Phone,Stylist,'), csvText.slice(0, 80));
  assert.equal(csvText.trim().split('\r\n').length, 1 + (await stateOf()).kpis.salesCount);
  await v.getByRole('button', { name: 'Export all to the PC' }).click();
  const dir = (await v.locator('[data-r="export-dir"]').textContent()).trim();
  assert.ok(dir.length > 0);
  if (server.appDir) {
    const expected = ['1_daily_closing.html', '2_stylist_commissions.html', '3_top_services_retail.html', '4_client_summary.html', 'salon_sales_summary.csv'];
    for (const f of expected) assert.ok(fs.existsSync(path.join(dir, f)), `${f} in ${dir}`);
  }
  await screenshot('reports');
});

test('suite: integrations keep secrets masked and notifications are listed', async () => {
  await open('suite');
  const v = view('suite');
  const f = v.locator('#integrations-form');
  await f.locator('[name="paystackSecretKey"]').fill('sk_live_1234567890abcdef');
  await f.getByRole('button', { name: 'Save integrations' }).click();
  await f.getByText('Saved the Paystack, PayPal, MSpace Bulk SMS, SMS channel, receipt printer and notification settings.', { exact: true }).waitFor();
  await f.locator('[name="paystackSecretKey"][placeholder="Stored: sk_li...cdef"]').waitFor();
  assert.equal(await f.locator('[name="paystackSecretKey"]').inputValue(), '');
  await v.getByRole('button', { name: 'Send a test notification' }).click();
  await v.locator('[data-r="notes"]').getByText('Test notification from the salon back office.').waitFor();
  await v.locator('[data-r="lan"]').waitFor();
  await screenshot('suite');
});

test('on a phone no screen scrolls sideways', async () => {
  await page.setViewportSize(PHONE);
  try {
    for (const name of ['dashboard', 'checkout', 'appointments', 'catalogue', 'commissions', 'reports', 'settings', 'hardware', 'suite', 'sync']) {
      if (await page.locator(`#nav a[data-view="${name}"]`).isVisible()) await open(name);
      else {
        await page.locator('#nav-more').click();
        await page.locator('#more-sheet a[href="#' + name + '"]').click();
        await view(name).waitFor();
      }
      // Two frames: the screen's layout has been done once the second one starts.
      const width = await page.evaluate(() => new Promise((done) =>
        requestAnimationFrame(() => requestAnimationFrame(() => done(document.documentElement.scrollWidth)))));
      assert.equal(width, PHONE.width, name);
      await assertNoMarkupText();
    }
  } finally {
    await page.setViewportSize(DESKTOP);
  }
});

test('with access control on: sign-in when the app opens, and a viewer who reads but cannot sell', async () => {
  await open('suite');
  const v = view('suite');
  const first = v.locator('#first-use');
  await first.locator('[name="pin"]').fill('2468');
  await first.locator('[name="pin2"]').fill('2468');
  assert.equal(await first.locator('[name="askOnStart"]').isChecked(), true);
  await first.getByRole('button', { name: 'Set PIN and turn on' }).click();
  await v.getByText('Staff access is on.').waitFor();
  await page.locator('#user-name').filter({ hasText: 'Admin / Owner' }).waitFor();

  const access = v.locator('#access-form');
  assert.equal(await access.locator('[name="requireLoginOnStart"]').isChecked(), true);
  await access.getByRole('button', { name: 'Add staff member' }).click();
  const row = access.locator('[data-user]').last();
  await row.locator('[data-u="name"]').fill('Viewer Val');
  await row.locator('[data-u="username"]').fill('val');
  await row.locator('[data-u="roleId"]').selectOption('viewer');
  await row.locator('[data-u="pin"]').fill('1357');
  await access.getByRole('button', { name: 'Save users and roles' }).click();
  await access.locator('[data-user]', { has: page.locator('[data-u="name"][value="Viewer Val"]') }).waitFor();
  await screenshot('suite-access');

  // A fresh browser at the counter is asked to sign in before anything else.
  const fresh = await browser.newPage({ viewport: DESKTOP });
  await fresh.goto(server.url);
  await fresh.locator('#signin').getByText('Sign in to open the salon back office.').waitFor();
  await fresh.locator('#signin').getByRole('button', { name: 'Not now' }).click();
  // Without a session nothing of the salon is read; the top bar keeps offering the sign-in.
  await fresh.locator('#boot').getByText('Please sign in with your staff account to perform this action.').waitFor();
  assert.equal(await fresh.locator('#lock-btn').isVisible(), true);
  await fresh.locator('#lock-btn').click();
  await fresh.locator('#signin-user').selectOption({ label: 'Viewer Val (val)' });
  await fresh.locator('#signin-pin').fill('1357');
  await fresh.locator('#signin-pin').press('Enter');
  await fresh.locator('#view-dashboard').waitFor();
  await fresh.close();

  // Lock: the sign-in dialog comes up; a wrong PIN is refused with the server's message.
  await page.locator('#lock-btn').click();
  const dlg = page.locator('#signin');
  await dlg.waitFor();
  await dlg.locator('#signin-user').selectOption({ label: 'Viewer Val (val)' });
  await dlg.locator('#signin-pin').fill('0000');
  await dlg.getByRole('button', { name: 'Sign in' }).click();
  await dlg.getByText('Incorrect PIN. Please try again.').waitFor();
  await dlg.locator('#signin-pin').fill('1357');
  await dlg.locator('#signin-pin').press('Enter');
  await page.locator('#user-name').filter({ hasText: 'Viewer Val' }).waitFor();

  // The viewer's stored screen set "0" opens the read-only screens, Reports among them.
  assert.deepEqual(await page.locator('#nav a:not([hidden])').evaluateAll((as) => as.map((a) => a.dataset.view)),
    ['dashboard', 'appointments', 'catalogue', 'reports']);
  await open('reports');
  await view('reports').locator('[data-r="preview"] iframe').waitFor();
  // Forms the role cannot send are shown read-only, with the reason, instead of failing on submit.
  await open('appointments');
  const booking = view('appointments').locator('#booking-form');
  await booking.getByText('Your role can view this screen but not save changes here.').waitFor();
  assert.equal(await booking.locator('[name="clientName"]').isDisabled(), true);
  await page.evaluate(() => { location.hash = 'checkout'; });
  await page.waitForFunction(() => location.hash === '#dashboard');
  // The server refuses the viewer's sale all the same.
  const refused = await page.evaluate(async () => {
    const res = await fetch('/api/sale', { method: 'POST', headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ services: [{ serviceId: 1 }], cashAmountKES: 800, _tvrToken: sessionStorage.getItem('tavora.salon.token') }) });
    return [res.status, (await res.json()).error];
  });
  assert.deepEqual(refused, [403, 'Your account has read-only access and cannot create or modify records.']);
  assert.equal((await stateOf()).kpis.salesCount, 4);
});

test('a lost server connection is announced', async () => {
  if (server.child) { // an outside server cannot be stopped from here
    await server.stop();
    await page.evaluate(() => window.tavora.reload());
    await page.locator('#offline').getByText(/Cannot reach the Tavora Salon server/).waitFor();
    await screenshot('offline');
  }
  assert.deepEqual(errors, []);
});
