// The Updates and Support screens against a stand-in vendor service. The program runs as a copy
// in its own folder, so the restart may replace it: a signed "update" that only notes how it was
// started takes its place.
import assert from 'node:assert/strict';
import { createHash, generateKeyPairSync, sign } from 'node:crypto';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { DESKTOP, launchBrowser, startServer } from './harness.mjs';

const skip = process.env.TAVORA_TEST_URL ? 'needs its own program instance (TAVORA_TEST_URL is set)' : false;
const NEW_PROGRAM = '#!/bin/sh\necho "$@" > "$(dirname "$0")/restarted.txt"\n';

let vendor, vendorUrl, server, browser, page;
const errors = [];

/* A vendor that offers 1.3.0, signed with a key made for this run, and accepts every ticket. */
function startVendor(privateKey) {
  const hash = createHash('sha256').update(NEW_PROGRAM).digest('hex');
  const signed = `TVRBINARY1|tavora-salon-spa|linux64|1.3.0|${hash}`;
  const manifest = () => ({
    latest_version: '1.3.0', release_notes: '<img src=x onerror=alert(1)> Faster receipts',
    binary_update_url: vendorUrl + '/files/new.bin', binary_sha256: hash,
    binary_sig: sign('sha256', Buffer.from(signed), privateKey).toString('hex'),
  });
  const srv = http.createServer((req, res) => {
    req.resume();
    req.on('end', () => {
      if (req.url.startsWith('/api/suite/tavora-salon-spa/update-manifest')) return res.end(JSON.stringify(manifest()));
      if (req.url === '/files/new.bin') return res.end(NEW_PROGRAM);
      if (req.url === '/api/suite/support-ticket') return res.end('{"ok":true,"ticket_ref":"TCK-WEB-7"}');
      res.statusCode = 404;
      res.end();
    });
  });
  return new Promise((resolve) => srv.listen(0, '127.0.0.1', () => resolve(srv)));
}

before(async () => {
  if (skip) return;
  const { publicKey, privateKey } = generateKeyPairSync('rsa', { modulusLength: 2048 });
  vendor = await startVendor(privateKey);
  vendorUrl = `http://127.0.0.1:${vendor.address().port}`;
  const deployment = { vendorApiBase: vendorUrl, updateSigningPublicKey: publicKey.export({ type: 'spki', format: 'pem' }) };
  server = await startServer({ env: { TAVORA_API_BASE: undefined }, files: { 'deployment.json': JSON.stringify(deployment) }, ownProgram: true });
  browser = await launchBrowser();
  page = await browser.newPage({ viewport: DESKTOP });
  page.on('pageerror', (e) => errors.push(String(e)));
  page.on('dialog', (d) => { errors.push('dialog: ' + d.message()); d.dismiss(); });
});
after(async () => {
  await browser?.close();
  await server?.stop();
  vendor?.close();
});

test('a ticket shows the reference the vendor gave it, in the answer and in the list', { skip }, async () => {
  await page.goto(server.url + '#support');
  const view = page.locator('#view-support');
  const form = view.locator('#ticket-form');
  await form.getByLabel('Your name').fill('Amina');
  await form.getByLabel('WhatsApp phone').fill('0712 345678');
  await form.getByLabel('How can we help?').fill('The receipt printer is slow.');
  await form.getByRole('button', { name: 'Send ticket' }).click();
  await view.getByText('Ticket TCK-WEB-7 was sent to support.').waitFor();
  const row = view.locator('tr[data-ticket="TCK-WEB-7"]');
  await row.waitFor();
  assert.match(await row.innerText(), /Sent/);

  await form.getByRole('button', { name: 'Send ticket' }).click();
  await view.getByText('Please enter your name and describe how we can help.').waitFor();
});

test('a check asked for on the Updates screen ends with what it found', { skip }, async () => {
  await page.goto(server.url + '#updates');
  const view = page.locator('#view-updates');
  await view.locator('[data-r="latest"]').waitFor();
  await view.getByRole('button', { name: 'Check for updates' }).click();
  const msg = view.locator('[data-r="msg"]');
  await msg.getByText('Checking the vendor service for the latest updates in the background.').waitFor();
  // The vendor offers a signed 1.3.0: the check downloads it (or finds it already waiting).
  await msg.getByText('Version 1.3.0 is downloaded and verified. Restart to update.', { exact: true }).waitFor();
  await view.getByRole('button', { name: 'Check for updates' }).and(page.locator(':enabled')).waitFor();
});

test('a verified update shows the restart button, which applies it with the same arguments', { skip }, async () => {
  await page.goto(server.url + '#updates');
  const view = page.locator('#view-updates');
  const restart = view.getByRole('button', { name: 'Restart to update' });
  // The first background check runs shortly after the start; the screen shows it when opened.
  for (let i = 0; i < 30 && !(await restart.isVisible()); i++) {
    await page.waitForTimeout(500);
    await page.reload();
  }
  await restart.waitFor();
  assert.equal((await view.locator('[data-r="latest"]').innerText()).trim(), '1.3.0');
  // Vendor text is shown as text.
  assert.match(await view.locator('[data-r="notes"]').innerText(), /<img src=x onerror=alert\(1\)> Faster receipts/);

  await restart.click();
  await view.getByText('The salon program is restarting with the update.').waitFor();
  for (let i = 0; i < 100 && !server.exited(); i++) await new Promise((r) => setTimeout(r, 100));
  assert.deepEqual(server.exited(), { code: 0, signal: null });
  const marker = path.join(server.appDir, 'restarted.txt');
  for (let i = 0; i < 100 && !fs.existsSync(marker); i++) await new Promise((r) => setTimeout(r, 100));
  assert.equal(fs.readFileSync(marker, 'utf8'), '--headless\n');
  assert.ok(fs.existsSync(path.join(server.appDir, 'tavora-salon.bak')));
  assert.deepEqual(errors, []);
});
