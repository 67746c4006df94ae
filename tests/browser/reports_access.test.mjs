// The Reports screen's downloads under staff access: offered exactly to the roles the server lets
// export, and a download the server refuses says so on the screen.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { DESKTOP, collectPageErrors, launchBrowser, saveStaffAccess, signInOnPage, startServer, turnOnStaffAccess } from './harness.mjs';

const skip = process.env.TAVORA_TEST_URL ? 'needs a fresh shop of its own (TAVORA_TEST_URL is set)' : false;
const ADMIN_PIN = '2468';
const STAFF = [['Cashier Carol', 'carol', 'cashier', '1111'], ['Viewer Val', 'val', 'viewer', '2222'], ['Accountant Abdi', 'abdi', 'accountant', '3333']];
const DOWNLOADS = ['Download this report', 'Download sales CSV', 'Export all to the PC'];

let server, browser;
const errors = [];


before(async () => {
  if (skip) return;
  server = await startServer();
  await turnOnStaffAccess(server.url, ADMIN_PIN, STAFF);
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  await server?.stop();
});

async function signedIn(name) {
  const [, username, , pin] = STAFF.find((s) => s[0] === name);
  const page = await browser.newPage({ viewport: DESKTOP });
  collectPageErrors(page, errors);
  await page.goto(server.url);
  await signInOnPage(page, name, username, pin);
  await page.locator('#nav a[data-view="reports"]').click();
  await page.locator('#view-reports [data-r="preview"] iframe').waitFor();
  return page;
}
/* The CSV route's answer for the page's own session. */
const csvStatus = (page) => page.evaluate(async () =>
  (await fetch('/api/export/sales.csv?_tvr_tok=' + sessionStorage.getItem('tavora.salon.token'))).status);

test('each role sees the downloads exactly when the server lets it export', { skip }, async () => {
  for (const [name, , roleId] of STAFF) {
    const mayExport = roleId === 'accountant';
    const page = await signedIn(name);
    const reports = page.locator('#view-reports');
    assert.equal(await csvStatus(page), mayExport ? 200 : 403, name);
    for (const label of DOWNLOADS) assert.equal(await reports.getByText(label).isVisible(), mayExport, `${name}: ${label}`);
    // Reading and printing the figures stay open to every role that opens the screen.
    assert.equal(await reports.getByRole('button', { name: 'Print' }).isVisible(), true, name);
    await page.close();
  }
});

test('a download refused by the server is shown with its reason, and nothing is saved', { skip }, async () => {
  const page = await signedIn('Accountant Abdi');
  const reports = page.locator('#view-reports');
  await reports.getByRole('link', { name: 'Download sales CSV' }).waitFor();
  // The owner takes the export right away while the accountant's screen is open.
  await saveStaffAccess(server.url, ADMIN_PIN, (users) => {
    const abdi = users.find((u) => u.username === 'abdi');
    Object.assign(abdi, { useCustomPermissions: true, actions: { canViewFinancials: true, canExport: false } });
  });
  let downloads = 0;
  page.on('download', () => { downloads += 1; });
  await reports.getByRole('link', { name: 'Download sales CSV' }).click();
  const msg = reports.locator('[data-r="export-msg"] [role="alert"]');
  await msg.waitFor();
  assert.equal(await msg.locator('.refusal-head').innerText(), 'The sales CSV was not downloaded.');
  assert.equal(await msg.locator('.refusal-text').innerText(), 'Your account does not have permission to export or download data.');
  assert.equal(downloads, 0);
  await page.close();
  assert.deepEqual(errors, []);
});
