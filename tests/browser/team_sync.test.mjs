// The Team Sync screen in a real browser, with a stand-in cloud relay on 127.0.0.1 that queues a
// booking made on a phone and records every push it receives.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import { after, before, test } from 'node:test';
import { DESKTOP, collectPageErrors, launchBrowser, startServer } from './harness.mjs';

// The relay address is given to the program at start.
const skip = process.env.TAVORA_TEST_URL ? 'needs its own program instance (TAVORA_TEST_URL is set)' : false;

const pad = (n) => String(n).padStart(2, '0');
const now = new Date();
const TODAY = `${now.getFullYear()}-${pad(now.getMonth() + 1)}-${pad(now.getDate())}`;
const PHONE_BOOKING = { method: 'POST', path: '/api/booking', body: { clientName: 'Wanjiku Phone', phone: '0722000111', stylistId: 1, bookingDate: TODAY, bookingTime: '10:00' } };

// The relay: the queue is handed over once; `refuse` makes it answer a refusal instead.
const relay = { pushes: [], queue: [PHONE_BOOKING], refuse: null };
let relayServer, server, browser, page;
const errors = [];

function startRelay() {
  relayServer = http.createServer((req, res) => {
    let body = '';
    req.on('data', (d) => { body += d; });
    req.on('end', () => {
      // The relay is the vendor address, which the background cycle's update check and ticket
      // delivery also call: only pushes are recorded and answered.
      if (!req.url.endsWith('/cloud-sync/push')) { res.statusCode = 404; res.end('{}'); return; }
      const push = { path: req.url, headers: req.headers, body: JSON.parse(body || '{}') };
      relay.pushes.push(push);
      res.setHeader('Content-Type', 'application/json');
      if (relay.refuse) { res.statusCode = relay.refuse.status; res.end(JSON.stringify(relay.refuse.body)); return; }
      const queued = push.body.consume_queue ? relay.queue.splice(0) : [];
      res.end(JSON.stringify({ ok: true, queued_actions: queued }));
    });
  });
  return new Promise((resolve) => relayServer.listen(0, '127.0.0.1', () => resolve(`http://127.0.0.1:${relayServer.address().port}`)));
}

before(async () => {
  if (skip) return;
  const relayUrl = await startRelay();
  server = await startServer({ env: { TAVORA_API_BASE: relayUrl } });
  const res = await fetch(server.url + 'api/stylist', { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ stylistName: 'Amina', chairNo: 'Chair 2' }) });
  assert.equal(res.status, 200);
  browser = await launchBrowser();
  page = await browser.newPage({ viewport: DESKTOP });
  collectPageErrors(page, errors);
  await page.goto(server.url + '#sync');
  await view().waitFor();
});
after(async () => {
  await browser?.close();
  await server?.stop();
  relayServer?.close();
});

const view = () => page.locator('#view-sync');
const field = (name) => view().locator(`[name="${name}"]`);
const message = () => view().locator('[data-r="sync-msg"]');

test('Sync now merges the booking queued on a phone and shows it', { skip }, async () => {
  await view().locator('[data-r="last-sync"]').getByText('Not synced with Tavora Cloud Sync yet.').waitFor();
  await field('syncRoomCode').fill('team-abc');
  await field('syncPasskey').fill('pass1234');
  await view().getByRole('button', { name: 'Sync now' }).click();
  await message().getByText('Cloud Sync completed (1 mobile action(s) merged).').waitFor();

  // The first push took the queue; the follow-up carried the state with the phone's booking.
  assert.equal(relay.pushes.length, 2);
  assert.equal(relay.pushes[0].path, '/api/suite/tavora-salon-spa/cloud-sync/push');
  assert.deepEqual(relay.pushes.map((p) => [p.body.room_code, p.body.consume_queue]), [['TEAM-ABC', true], ['TEAM-ABC', false]]);
  assert.deepEqual(relay.pushes[1].body.state.bookings.map((b) => b.clientName), ['Wanjiku Phone']);

  // Saved: the code shown back in upper case, the password never.
  await view().locator('[data-r="last-sync-at"]').waitFor();
  assert.match(await view().locator('[data-r="last-sync-at"]').textContent(), /^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}$/);
  await view().locator('[data-r="saved-pass"]').getByText('A Team Sync Password is saved').waitFor();
  assert.equal(await field('syncPasskey').inputValue(), '');
  assert.equal(await page.content().then((h) => h.includes('pass1234')), false);

  await page.goto(server.url + '#appointments');
  await page.locator('#view-appointments').getByText('Wanjiku Phone').first().waitFor();
});

test('the relay\'s refusal is shown as it said it, without asking to sign in', { skip }, async () => {
  await page.goto(server.url + '#sync');
  await view().waitFor();
  relay.refuse = { status: 401, body: { ok: false, error: 'Wrong team password.' } };
  const before = relay.pushes.length;
  await view().getByRole('button', { name: 'Sync now' }).click();
  await message().getByText('Wrong team password.').waitFor();
  assert.equal(relay.pushes.length, before + 1);
  assert.equal(await page.getByText('Sign in to open the salon back office.').count(), 0);
  relay.refuse = null;
});

test('the phone link is drawn as a QR code on this PC', { skip }, async () => {
  // This machine may have no shop network address: the info answer names one.
  const link = 'http://192.168.1.50:19022/';
  await page.route('**/api/tavora/info*', async (route) => {
    const response = await route.fetch();
    route.fulfill({ response, json: { ...(await response.json()), lanPhoneURL: link } });
  });
  await page.goto(server.url + '#sync');
  await page.reload(); // the screen reads the info answer when it is opened
  const phone = view().locator('[data-r="phone"]');
  await phone.locator('a[data-r="lan"]').waitFor();
  assert.equal(await phone.locator('a[data-r="lan"]').getAttribute('href'), link);
  const qr = phone.locator('svg.qr');
  assert.equal(await qr.getAttribute('aria-label'), 'QR code of ' + link);
  // 26 bytes at error correction M: version 2, 25 modules a side, plus the quiet zone.
  assert.equal(await qr.getAttribute('viewBox'), '-4 -4 33 33');
  assert.match(await qr.locator('path').getAttribute('d'), /^M0 0h1v1h-1z(M\d+ \d+h1v1h-1z)+$/);
  await page.unroute('**/api/tavora/info*');
});

test('export saves the state as a .json file; import applies the actions of a file', { skip }, async () => {
  await page.goto(server.url + '#sync');
  await view().waitFor();
  const [download] = await Promise.all([page.waitForEvent('download'), view().getByRole('button', { name: 'Export (.json)' }).click()]);
  assert.match(download.suggestedFilename(), /^tavora-sync-\d{4}-\d{2}-\d{2}-\d{6}\.json$/);
  const exported = JSON.parse(fs.readFileSync(await download.path(), 'utf8'));
  assert.equal(exported.appSlug, 'tavora-salon-spa');
  assert.deepEqual(exported.state.bookings.map((b) => b.clientName), ['Wanjiku Phone']);

  const actions = [
    { path: '/api/booking', body: { clientName: 'Imported Client', stylistId: 1, bookingDate: TODAY, bookingTime: '12:00' } },
    { path: '/api/settings', body: { salonName: 'Not allowed' } },
  ];
  await view().locator('[data-r="import"]').setInputFiles({ name: 'actions.json', mimeType: 'application/json', buffer: Buffer.from(JSON.stringify({ actions })) });
  await view().locator('[data-r="file-msg"]').getByText('Imported 1 of 2 action(s).').waitFor();
  const state = await (await fetch(server.url + 'api/state')).json();
  assert.deepEqual(state.bookings.map((b) => b.clientName).sort(), ['Imported Client', 'Wanjiku Phone']);
});

test('no script errors', { skip }, () => {
  assert.deepEqual(errors, []);
});
