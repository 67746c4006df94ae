// The Remote Cloud panel of the Backups screen in a real browser, against a stand-in vault on
// 127.0.0.1: copy a backup to the vault, see it listed, restore it with a wrong and then the
// right password, delete it, see a refusal shown as text, and an unreachable vault's message.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { DESKTOP, collectPageErrors, launchBrowser, startServer } from './harness.mjs';

const skip = process.env.TAVORA_TEST_URL ? 'needs its own program instance (TAVORA_TEST_URL is set)' : false;
const VAULT = '/api/suite/tavora-salon-spa/cloud-backup';
const UNREACHABLE = 'Could not connect to Remote Cloud right now. Check your internet connection.';

let home, vendor, server, browser, page;
const errors = [];

/* A vault that keeps what it is sent. `refusal`, when set, answers every status with it. */
const vault = { stored: new Map(), uploads: [], refusal: null };
function startVendor() {
  const srv = http.createServer((req, res) => {
    const chunks = [];
    req.on('data', (c) => chunks.push(c));
    req.on('end', () => {
      const body = JSON.parse(Buffer.concat(chunks).toString() || '{}');
      const reply = (status, data) => { res.statusCode = status; res.setHeader('Content-Type', 'application/json'); res.end(JSON.stringify(data)); };
      const id = decodeURIComponent(req.url.split('/').pop());
      if (req.url === VAULT + '/upload') {
        vault.uploads.push(body);
        vault.stored.set(`b-${vault.uploads.length}`, body);
        return reply(200, { ok: true });
      }
      if (req.url === VAULT + '/status') {
        if (vault.refusal) return reply(403, vault.refusal);
        return reply(200, { ok: true, backups: [...vault.stored].map(([key, b]) => ({ id: key, filename: b.filename, device_name: b.device_name, size_bytes: b.backup_base64.length, created_at: '2026-12-01 09:00:00' })) });
      }
      if (req.url.startsWith(VAULT + '/download/') && vault.stored.has(id)) return reply(200, { backup_base64: vault.stored.get(id).backup_base64 });
      if (req.url.startsWith(VAULT + '/delete/') && vault.stored.delete(id)) return reply(200, { ok: true });
      return reply(404, { ok: false, error: 'No such backup.' });
    });
  });
  return new Promise((resolve) => srv.listen(0, '127.0.0.1', () => resolve(srv)));
}

before(async () => {
  if (skip) return;
  home = fs.mkdtempSync(path.join(os.tmpdir(), 'tavora-cloud-home-'));
  vendor = await startVendor();
  const deployment = { vendorApiBase: `http://127.0.0.1:${vendor.address().port}` };
  server = await startServer({
    env: { HOME: home, XDG_CONFIG_HOME: path.join(home, '.config'), DISPLAY: undefined, WAYLAND_DISPLAY: undefined, TAVORA_API_BASE: 'http://127.0.0.1:9', COMPUTERNAME: 'FRONT-DESK' },
    files: { 'deployment.json': JSON.stringify(deployment) },
  });
  const saved = await fetch(server.url + 'api/tavora/backup/config', { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ passphrase: 'shop-pass-1' }) });
  assert.equal(saved.status, 200);
  browser = await launchBrowser();
  page = await browser.newPage({ viewport: DESKTOP });
  collectPageErrors(page, errors);
  await page.goto(server.url + '#backups');
  await view().waitFor();
});
after(async () => {
  await browser?.close();
  await server?.stop();
  vendor?.close();
  if (home) fs.rmSync(home, { recursive: true, force: true });
});

const view = () => page.locator('#view-backups');
const part = (name) => view().locator(`[data-r="${name}"]`);
const services = async () => (await (await fetch(server.url + 'api/state')).json()).services.map((s) => s.serviceName);
async function confirmed(click) {
  page.once('dialog', (d) => d.accept());
  await click();
}

test('copy a backup to the vault, restore it, delete it', { skip }, async () => {
  await part('cloud-note').getByText('No Remote Cloud backups yet.').waitFor();
  await part('cloud-last').getByText('No backup has been saved to Remote Cloud yet.').waitFor();

  const settings = view().locator('#cloud-settings-form');
  await settings.getByLabel('Copy every backup to Remote Cloud').check();
  await settings.getByLabel('Vault e-mail').fill(' Owner@Shop.example ');
  await settings.getByRole('button', { name: 'Save Remote Cloud' }).click();
  await part('cloud-msg').getByText('Remote Cloud settings saved.').waitFor();

  await settings.getByRole('button', { name: 'Back up to Remote Cloud now' }).click();
  await part('cloud-msg').getByText(/^Backup saved safely to Device & Remote Cloud \(tavora-salon-spa_\d{8}_\d{6}\.tvrbkp\)\.$/).waitFor();
  await part('cloud-last').getByText(/^Last Remote Cloud backup: \d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}$/).waitFor();
  assert.equal(vault.uploads.length, 1);
  const upload = vault.uploads[0];
  assert.equal(upload.email, 'owner@shop.example');
  assert.equal(upload.device_name, 'FRONT-DESK');
  assert.match(upload.vault_proof, /^[0-9a-f]{64}$/);
  assert.ok(!JSON.stringify(upload).includes('shop-pass-1'));
  const row = view().locator('tr[data-cloud-id="b-1"]');
  await row.getByText(upload.filename).waitFor();
  await row.getByText('FRONT-DESK').waitFor();

  // A service added after the backup is gone once the cloud copy is restored.
  const added = await fetch(server.url + 'api/service', { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ serviceName: 'Late service', priceKES: 700 }) });
  assert.equal(added.status, 200);
  const password = view().getByLabel('Backup password for the vault');
  await password.fill('wrong-pass');
  await confirmed(() => row.getByRole('button', { name: `Restore ${upload.filename} from Remote Cloud` }).click());
  await part('cloud-list-msg').getByText('Incorrect backup password or damaged backup file.').waitFor();
  assert.ok((await services()).includes('Late service'));
  await password.fill('shop-pass-1');
  await confirmed(() => row.getByRole('button', { name: `Restore ${upload.filename} from Remote Cloud` }).click());
  await part('cloud-list-msg').getByText(/restored safely!$/).waitFor();
  assert.ok(!(await services()).includes('Late service'));

  await confirmed(() => view().locator('tr[data-cloud-id="b-1"]').getByRole('button', { name: `Delete ${upload.filename} from Remote Cloud` }).click());
  await part('cloud-list-msg').getByText(`${upload.filename} was deleted from Remote Cloud.`).waitFor();
  await part('cloud-note').getByText('No Remote Cloud backups yet.').waitFor();
});

test('a refusal of the vault is shown as its text', { skip }, async () => {
  vault.refusal = { ok: false, error: '<b>Vault locked</b> for this e-mail.' };
  await view().getByRole('button', { name: 'Refresh the list' }).click();
  await part('cloud-note').getByText('<b>Vault locked</b> for this e-mail.').waitFor();
  assert.equal(await part('cloud-note').locator('b').count(), 0);
  vault.refusal = null;
});

test('an unreachable vault says so and the backup still stands', { skip }, async () => {
  await new Promise((resolve) => { vendor.close(resolve); vendor.closeAllConnections(); });
  vendor = null;
  await view().getByRole('button', { name: 'Refresh the list' }).click();
  await part('cloud-note').getByText(UNREACHABLE).waitFor();

  await view().getByRole('button', { name: 'Back up to Remote Cloud now' }).click();
  await part('cloud-msg').getByText(/^Backup saved safely on this device \(.*\)\. Remote Cloud note: Could not connect to Remote Cloud right now\. Your backup is still saved safely on this device\.$/).waitFor();
  assert.deepEqual(errors, []);
});
