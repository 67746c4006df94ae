// Reports for a chosen period: "Last month" sets both dates, the preview covers that period, the
// sales spreadsheet holds only its sales, the export writes the period's files under their dated
// names, and a period ending before it starts is refused in the server's words.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { DESKTOP, collectPageErrors, launchBrowser, postJson, startServer } from './harness.mjs';

const skip = process.env.TAVORA_TEST_URL ? 'needs a fresh shop of its own (TAVORA_TEST_URL is set)' : false;

let server, browser, page;
const errors = [];

const pad = (n) => String(n).padStart(2, '0');
const dateOf = (d) => `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;
/* Last month by this machine's calendar, which the page shares. */
function lastMonth() {
  const now = new Date();
  return { from: dateOf(new Date(now.getFullYear(), now.getMonth() - 1, 1)), to: dateOf(new Date(now.getFullYear(), now.getMonth(), 0)) };
}

before(async () => {
  if (skip) return;
  server = await startServer();
  // A sale today, which last month's spreadsheet leaves out.
  await postJson(server.url, 'api/service', { serviceName: 'Skin Fade', priceKES: 800 });
  await postJson(server.url, 'api/sale', { serviceId: 1, cashAmountKES: 800, paymentMethod: 'Cash' });
  browser = await launchBrowser();
  page = await browser.newPage({ viewport: DESKTOP });
  collectPageErrors(page, errors);
  await page.goto(server.url + '#reports');
  await page.locator('#view-reports [data-r="preview"] iframe').waitFor();
});
after(async () => {
  await browser?.close();
  await server?.stop();
});

const reports = () => page.locator('#view-reports');
const previewPage = () => reports().locator('[data-r="preview"] iframe').getAttribute('srcdoc');

test('last month\'s report: the quick choice sets the dates and the preview covers them', { skip }, async () => {
  const { from, to } = lastMonth();
  await reports().getByRole('button', { name: 'Last month' }).click();
  assert.equal(await reports().locator('[data-r="from"]').inputValue(), from);
  assert.equal(await reports().locator('[data-r="to"]').inputValue(), to);
  assert.equal(await reports().getByRole('button', { name: 'Last month' }).getAttribute('aria-pressed'), 'true');
  await reports().getByRole('button', { name: 'Period summary' }).click();
  await page.waitForFunction((text) => (document.querySelector('#view-reports [data-r="preview"] iframe') || {}).srcdoc?.includes(text), `Period: ${from} to ${to}`);
  assert.match(await previewPage(), /PERIOD SALES (&amp;|&) TAKINGS SUMMARY/);

  const [csv] = await Promise.all([page.waitForEvent('download'), reports().getByRole('link', { name: 'Download sales CSV' }).click()]);
  assert.equal(csv.suggestedFilename(), `salon_sales_${from}_${to}.csv`);
  assert.equal(fs.readFileSync(await csv.path(), 'utf8').trim().split('\r\n').length, 1); // the heading alone

  await reports().getByRole('button', { name: 'Export all to the PC' }).click();
  const listed = reports().locator('[data-r="export-files"] li');
  await listed.first().waitFor();
  const kinds = ['daily_closing', 'commissions', 'services', 'clients', 'period_summary', 'stylist_statement'];
  const expected = [...kinds.map((k) => `${k}_${from}_${to}.html`), `salon_sales_${from}_${to}.csv`];
  assert.deepEqual(await listed.allTextContents(), expected);
  for (const file of expected) assert.ok(fs.existsSync(path.join(server.appDir, 'exports', file)), file);
});

test('dates typed by hand: a period ending before it starts is refused in the server\'s words', { skip }, async () => {
  await reports().locator('[data-r="from"]').fill('2026-03-10');
  await reports().locator('[data-r="to"]').fill('2026-03-01');
  const refusal = reports().locator('[data-r="preview-error"]');
  await refusal.filter({ hasText: 'Choose a period of 1 to 366 days with the start before the end.' }).waitFor();
  assert.equal(await reports().locator('[data-quick][aria-pressed="true"]').count(), 0);
  await reports().locator('[data-r="to"]').fill('2026-03-31');
  await page.waitForFunction(() => (document.querySelector('#view-reports [data-r="preview"] iframe') || {}).srcdoc?.includes('Period: 2026-03-10 to 2026-03-31'));
  assert.deepEqual(errors, []);
});
