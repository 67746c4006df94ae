// The Reports screen's downloads under staff access: offered exactly to the roles the server lets
// export, and a download the server refuses says so on the screen.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { DESKTOP, collectPageErrors, launchBrowser, startServer } from './harness.mjs';

const skip = process.env.TAVORA_TEST_URL ? 'needs a fresh shop of its own (TAVORA_TEST_URL is set)' : false;
const ADMIN_PIN = '2468';
const STAFF = [['Cashier Carol', 'carol', 'cashier', '1111'], ['Viewer Val', 'val', 'viewer', '2222'], ['Accountant Abdi', 'abdi', 'accountant', '3333']];
const DOWNLOADS = ['Download this report', 'Download sales CSV', 'Export all to the PC'];

let server, browser;
const errors = [];

async function post(route, body) {
  const res = await fetch(server.url + route, { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body) });
  const text = await res.text();
  assert.equal(res.status, 200, `${route}: ${text}`);
  return JSON.parse(text);
}
/* Saves the staff list as the Suite screen does: `change` edits the users before they are sent. */
async function saveStaff(change) {
  const cfg = await (await fetch(server.url + 'api/tavora/rbac/config')).json();
  const users = cfg.users.map(({ hasPin, ...u }) => u);
  change(users);
  await post('api/tavora/rbac/save', { adminPin: ADMIN_PIN, enabled: true, requireLoginOnStart: false, autoLockMinutes: 0, roles: cfg.roles, users });
}

before(async () => {
  if (skip) return;
  server = await startServer();
  await saveStaff((users) => {
    users.find((u) => u.roleId === 'admin').pin = ADMIN_PIN;
    for (const [name, username, roleId, pin] of STAFF) users.push({ id: '', name, username, roleId, active: true, pin });
  });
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
  await page.locator('#signin-user').selectOption({ label: `${name} (${username})` });
  await page.locator('#signin-pin').fill(pin);
  await page.locator('#signin-pin').press('Enter');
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
  await saveStaff((users) => {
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
