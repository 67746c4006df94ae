// The Backups screen in a real browser: set a password, back up (the new file is offered for
// saving), see it listed, download it, restore it with a wrong and then the right password, and
// restore the downloaded file chosen in the browser. HOME and the secret key live in a temporary
// folder; without a desktop the folder picker answers that nothing was chosen.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { DESKTOP, collectPageErrors, launchBrowser, startServer } from './harness.mjs';

const skip = process.env.TAVORA_TEST_URL ? 'needs its own program instance (TAVORA_TEST_URL is set)' : false;
const WRONG = 'Incorrect backup password or damaged backup file.';

let home, server, browser, page;
const errors = [];

before(async () => {
  if (skip) return;
  home = fs.mkdtempSync(path.join(os.tmpdir(), 'tavora-backup-home-'));
  server = await startServer({ env: { HOME: home, XDG_CONFIG_HOME: path.join(home, '.config'), DISPLAY: undefined, WAYLAND_DISPLAY: undefined } });
  browser = await launchBrowser();
  page = await browser.newPage({ viewport: DESKTOP, acceptDownloads: true });
  collectPageErrors(page, errors);
  await page.goto(server.url + '#backups');
  await view().waitFor();
});
after(async () => {
  await browser?.close();
  await server?.stop();
  if (home) fs.rmSync(home, { recursive: true, force: true });
});

const view = () => page.locator('#view-backups');
const msg = (name) => view().locator(`[data-r="${name}"]`);
async function downloaded(click) {
  const [download] = await Promise.all([page.waitForEvent('download'), click()]);
  return { name: download.suggestedFilename(), bytes: fs.readFileSync(await download.path()) };
}
async function restoreWith(password) {
  await view().locator('#backup-restore-form [name="passphrase"]').fill(password);
  page.once('dialog', (d) => d.accept());
  await view().getByRole('button', { name: 'Restore this backup' }).click();
}

test('set a password, back up, download and restore', { skip }, async () => {
  await msg('last-run').getByText('No backup has been made yet.').waitFor();
  assert.equal(await view().locator('[data-r="now-password"]').isVisible(), true);
  await msg('next-run').getByText('Automatic backups are off.').waitFor();

  // The schedule: a password and automatic backups every 6 hours.
  const schedule = view().locator('#backup-schedule-form');
  await schedule.locator('[name="passphrase"]').fill('shop-pass-1');
  await schedule.locator('[name="enabled"]').check();
  await schedule.locator('[name="interval"]').selectOption('6hours');
  await schedule.getByRole('button', { name: 'Save schedule' }).click();
  await msg('schedule-msg').getByText('Backup schedule saved.').waitFor();
  await msg('next-run').getByText(/^Next automatic backup: \d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2} \(every 6 hours\)\.$/).waitFor();
  assert.equal(await view().locator('[data-r="now-password"]').isVisible(), false);

  // Back up now: the new file is offered for saving and listed.
  const made = await downloaded(() => view().getByRole('button', { name: 'Back up now' }).click());
  assert.match(made.name, /^tavora-salon-spa_\d{8}_\d{6}\.tvrbkp$/);
  assert.equal(made.bytes.subarray(0, 8).toString(), 'TVRBKP1|');
  assert.deepEqual(made.bytes, fs.readFileSync(path.join(server.appDir, 'backups', made.name)));
  await msg('now-msg').getByText(`Backup saved safely on this device (${made.name}).`).waitFor();
  const row = view().locator(`tr[data-file="${made.name}"]`);
  await row.waitFor();
  await msg('last-run').getByText(/^Last backup: .* ok$/).waitFor();

  // Download from the list.
  const again = await downloaded(() => row.getByRole('button', { name: `Download ${made.name}` }).click());
  assert.equal(again.name, made.name);
  assert.deepEqual(again.bytes, made.bytes);

  // A service added after the backup is gone once it is restored.
  const res = await fetch(server.url + 'api/service', { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ serviceName: 'Late service', priceKES: 700 }) });
  assert.equal(res.status, 200);
  const services = async () => (await (await fetch(server.url + 'api/state')).json()).services.map((s) => s.serviceName);
  assert.ok((await services()).includes('Late service'));

  // Restore the listed backup: a wrong password changes nothing, the right one restores.
  await row.getByRole('button', { name: `Restore ${made.name}` }).click();
  await msg('restore-target').getByText(made.name).waitFor();
  await restoreWith('wrong-pass');
  await msg('restore-msg').getByText(WRONG).waitFor();
  assert.ok((await services()).includes('Late service'));
  await restoreWith('shop-pass-1');
  await msg('restore-msg').getByText(/^Backup \(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\) restored safely!$/).waitFor();
  assert.ok(!(await services()).includes('Late service'));

  // Restore the downloaded file chosen in the browser.
  const file = path.join(home, made.name);
  fs.writeFileSync(file, made.bytes);
  await view().locator('#backup-restore-form [name="file"]').setInputFiles(file);
  await msg('restore-target').getByText('Choose a saved backup above, or a backup file from this computer.').waitFor();
  await restoreWith('shop-pass-1');
  await msg('restore-msg').getByText(/restored safely!$/).waitFor();
});

test('without a desktop the folder picker says nothing was chosen', { skip }, async () => {
  await view().getByRole('button', { name: 'Choose a folder…' }).click();
  await msg('folders-msg').getByText('No folder was chosen. Type the folder path instead.').waitFor();
  assert.deepEqual(errors, []);
});
