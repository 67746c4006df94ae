// The Hardware screen in a real browser, on the tests' private print scheduler (raw queues whose
// jobs land byte for byte in a file each) and a simulated GSM modem. The program gets the
// scheduler's address, a temporary HOME and no PRINTER or LPDEST.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { DESKTOP, collectPageErrors, launchBrowser, startHardwareFixture, startServer } from './harness.mjs';

// A server that is already running cannot be pointed at the private scheduler.
const skip = process.env.TAVORA_TEST_URL ? 'needs its own program instance (TAVORA_TEST_URL is set)' : false;
const SENT_TO_BACK_OFFICE = 'Sent print job cleanly to Back-Office.';

let hw, home, server, browser, page;
const errors = [];

before(async () => {
  if (skip) return;
  hw = await startHardwareFixture();
  home = fs.mkdtempSync(path.join(os.tmpdir(), 'tavora-hw-home-'));
  server = await startServer({ env: { CUPS_SERVER: hw.cupsServer, HOME: home, PRINTER: undefined, LPDEST: undefined } });
  // The saved modem port is probed by every scan: the simulated modem is not under /dev/ttyUSB*.
  for (const [route, body] of [['api/tavora/integrations', { modemPort: hw.modemPort }], ['api/service', { serviceName: 'Blow-dry', priceKES: 900 }]]) {
    const res = await fetch(server.url + route, { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body) });
    assert.equal(res.status, 200, route);
  }
  browser = await launchBrowser();
  page = await browser.newPage({ viewport: DESKTOP });
  collectPageErrors(page, errors);
  await page.goto(server.url + '#hardware');
  await view().waitFor();
});
after(async () => {
  await browser?.close();
  await server?.stop();
  await hw?.stop();
  if (home) fs.rmSync(home, { recursive: true, force: true });
});

const view = () => page.locator('#view-hardware');
const received = (queue) => { try { return fs.readFileSync(hw.devices[queue]); } catch { return Buffer.alloc(0); } };
/* The bytes a queue's device receives from now on: call before the job, await the result after. */
function bytesFrom(queue) {
  const start = received(queue).length;
  return async (size) => {
    for (let i = 0; i < 200 && received(queue).length < start + size; i++) await new Promise((r) => setTimeout(r, 50));
    await new Promise((r) => setTimeout(r, 200)); // nothing more may follow
    return received(queue).subarray(start);
  };
}
async function integrations() {
  return (await (await fetch(server.url + 'api/tavora/info')).json()).integrations;
}
const printerRow = (name) => view().locator(`tr[data-printer="${name}"]`);

test('the scan lists the queues and the modem; the last scan is shown on opening', { skip }, async () => {
  await view().locator('[data-r="scanned"]').getByText('No scan since the program started.').waitFor();
  await view().getByRole('button', { name: 'Scan Connected Hardware Now' }).click();
  await printerRow('closed').waitFor();
  assert.deepEqual((await view().locator('tr[data-printer]').evaluateAll((rows) => rows.map((r) => r.dataset.printer))).sort(),
    ['Back-Office', 'closed', 'front', 'paused']);
  const cells = async (row) => (await row.locator('td').allInnerTexts()).map((t) => t.trim());
  assert.deepEqual((await cells(printerRow('front'))).slice(0, 4), ['front', 'capture:' + hw.devices.front, 'Default', 'Ready']);
  for (const queue of ['paused', 'closed']) assert.deepEqual((await cells(printerRow(queue))).slice(2, 4), ['', 'Offline'], queue);
  const modem = view().locator(`tr[data-modem="${hw.modemPort}"]`);
  // Its port is the saved one already; model and IMEI are saved when it is chosen.
  assert.deepEqual((await cells(modem)).slice(0, 4), ['E173 SMS modem', hw.modemPort, '356938035643809', 'Ready']);
  const scanned = (await view().locator('[data-r="scanned"]').textContent()).trim();
  assert.match(scanned, /^Last scan: \d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}$/);

  // A fresh page shows the kept scan without scanning again.
  await page.reload();
  await view().locator('[data-r="scanned"]').getByText(scanned).waitFor();
  await printerRow('Back-Office').waitFor();
});

test('choosing the receipt printer and the SMS modem saves them', { skip }, async () => {
  await view().locator('[data-r="sms-modem"]').getByText('GSM modem on').waitFor();
  await view().getByRole('button', { name: 'Use Back-Office for receipts' }).click();
  await view().locator('[data-r="printer-msg"]').getByText('Saved the receipt printer settings.', { exact: true }).waitFor();
  await printerRow('Back-Office').getByText('Receipt printer').waitFor();
  assert.equal(await view().locator('[data-r="printer"]').inputValue(), 'Back-Office');
  await view().getByRole('button', { name: `Use the modem on ${hw.modemPort} for SMS` }).click();
  await view().locator('[data-r="modem-msg"]').getByText('Saved the GSM modem settings.', { exact: true }).waitFor();
  await view().locator('[data-r="sms-modem"]').getByText('E173').waitFor();
  const saved = await integrations();
  assert.deepEqual([saved.defaultPrinter, saved.modemPort, saved.modemImei, saved.modemModel],
    ['Back-Office', hw.modemPort, '356938035643809', 'E173']);
});

test('a test page reaches the receipt printer', { skip }, async () => {
  const back = bytesFrom('Back-Office'), front = bytesFrom('front');
  await view().getByRole('button', { name: 'Print a test page' }).click();
  await view().locator('[data-r="print-msg"]').getByText(SENT_TO_BACK_OFFICE).waitFor();
  const page1 = (await back(300)).toString('utf8');
  assert.match(page1, /\r\nPrinter {5}: Back-Office\r\n/);
  assert.match(page1, /\r\nHardware printer communication verified!\r\n/);
  assert.ok(page1.endsWith('========================================\r\n\r\n'), JSON.stringify(page1.slice(-60)));
  assert.equal((await front(0)).length, 0);
});

test('after a checkout the last receipt prints as its thermal text', { skip }, async () => {
  await page.locator('#nav a[data-view="checkout"]').click();
  const c = page.locator('#view-checkout');
  await c.locator('[name="clientName"]').fill('Zawadi Müller');
  await c.locator('.tile', { hasText: 'Blow-dry' }).click();
  await c.locator('[data-cash][data-exact="1"]').click();
  await c.locator('[data-r="submit"]').click();
  await c.locator('[data-r="result"]').waitFor();
  const receiptNo = (await c.locator('[data-r="receipt-no"]').textContent()).trim();
  const thermal = await c.locator('pre.thermal').textContent();

  await page.locator('#nav a[data-view="hardware"]').click();
  await view().locator('[data-r="last-receipt"]').getByText(receiptNo).waitFor();
  const back = bytesFrom('Back-Office');
  await view().getByRole('button', { name: 'Print the last receipt' }).click();
  await view().locator('[data-r="print-msg"]').getByText(SENT_TO_BACK_OFFICE).waitFor();
  const expected = thermal.replace(/\s+$/, '') + '\r\n';
  assert.equal((await back(Buffer.byteLength(expected))).toString('utf8'), expected);
  assert.match(expected, /Zawadi Müller/);
});

test('the cash drawer gets the six kick bytes and nothing more', { skip }, async () => {
  const back = bytesFrom('Back-Office');
  await view().getByRole('button', { name: 'Open the cash drawer' }).click();
  await view().locator('[data-r="print-msg"]').getByText(SENT_TO_BACK_OFFICE).waitFor();
  assert.deepEqual([...(await back(6))], [0x1b, 0x70, 0x00, 0x19, 0xfa, 0x00]);
});

test("a refusing queue's error is shown as the server sends it, and nothing is printed", { skip }, async () => {
  const closed = bytesFrom('closed');
  await view().locator('[data-r="printer"]').selectOption('closed');
  await view().getByRole('button', { name: 'Print a test page' }).click();
  await view().locator('[data-r="print-msg"].error').getByText(
    'Printer spooler could not dispatch job (Destination "closed" is not accepting jobs.). Check that a printer is connected and online.').waitFor();
  assert.equal((await closed(0)).length, 0);
  assert.deepEqual(errors, []);
});
