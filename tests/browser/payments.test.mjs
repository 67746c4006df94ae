// Take payment, Customers and Business profile in a real browser, with stand-ins for Paystack and
// PayPal on 127.0.0.1 (the program finds them through deployment.json).
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { launchPage, postJson, startServer } from './harness.mjs';

// A server that is already running cannot be pointed at the stand-ins.
const skip = process.env.TAVORA_TEST_URL ? 'needs its own program instance (TAVORA_TEST_URL is set)' : false;
const PROMPT_PHONE = '+254711000001'; // the stand-in accepts the M-Pesa prompt only for this phone

/* The providers: Paystack at the root, PayPal's live API below /live. Each verify of a charged
 * reference answers pending once, then success at the charged amount. A PayPal order is
 * approved when its approval page is opened, and completed when captured. */
function startProviders() {
  const charges = new Map(); // reference -> {amount, verifies}
  const orders = new Map(); // id -> status
  const calls = [];
  const server = http.createServer((req, res) => {
    let body = '';
    req.on('data', (d) => { body += d; });
    req.on('end', () => {
      calls.push(`${req.method} ${req.url}`);
      const json = (value) => { res.writeHead(200, { 'Content-Type': 'application/json' }); res.end(JSON.stringify(value)); };
      const sent = body ? JSON.parse(body.startsWith('{') ? body : '{}') : {};
      const base = `http://127.0.0.1:${server.address().port}`;
      let m;
      if (req.url === '/charge') {
        charges.set(sent.reference, { amount: sent.amount, verifies: 0 });
        return json(sent.mobile_money.phone === PROMPT_PHONE ? { status: true, data: { status: 'send_otp' } } : { status: false, message: 'Charge attempted' });
      }
      if (req.url === '/transaction/initialize') {
        charges.set(sent.reference, { amount: sent.amount, verifies: 0 });
        return json({ status: true, data: { authorization_url: `${base}/pay/${sent.reference}` } });
      }
      if ((m = req.url.match(/^\/transaction\/verify\/(.+)$/))) {
        const charge = charges.get(decodeURIComponent(m[1]));
        if (!charge) return json({ status: false, message: 'Transaction reference not found' });
        const paid = charge.verifies++ > 0;
        return json({ status: true, data: { status: paid ? 'success' : 'ongoing', amount: charge.amount, gateway_response: paid ? 'Approved' : 'Awaiting customer' } });
      }
      if (req.url === '/live/v1/oauth2/token') return json({ access_token: 'A21AA-browser' });
      if (req.url === '/live/v2/checkout/orders') {
        orders.set('ORDER-1', 'CREATED');
        return json({ id: 'ORDER-1', status: 'CREATED', links: [{ rel: 'self', href: `${base}/self` }, { rel: 'approve', href: `${base}/approve/ORDER-1` }] });
      }
      if (req.url === '/approve/ORDER-1') {
        orders.set('ORDER-1', 'APPROVED');
        res.writeHead(200, { 'Content-Type': 'text/html' });
        return res.end('<title>PayPal stand-in</title><p>Approved</p>');
      }
      if (req.url === '/live/v2/checkout/orders/ORDER-1') return json({ id: 'ORDER-1', status: orders.get('ORDER-1') });
      if (req.url === '/live/v2/checkout/orders/ORDER-1/capture') {
        orders.set('ORDER-1', 'COMPLETED');
        return json({ id: 'ORDER-1', status: 'COMPLETED' });
      }
      res.writeHead(404);
      res.end();
    });
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve({
    base: `http://127.0.0.1:${server.address().port}`, calls, stop: () => new Promise((r) => server.close(r)),
  })));
}

let providers, configHome, server, browser, page;
const errors = [];

before(async () => {
  if (skip) return;
  providers = await startProviders();
  configHome = fs.mkdtempSync(path.join(os.tmpdir(), 'tavora-pay-config-'));
  const deployment = { paystackApiBase: providers.base, paypalLiveBase: `${providers.base}/live`, paypalSandboxBase: `${providers.base}/sandbox` };
  server = await startServer({ env: { XDG_CONFIG_HOME: configHome }, files: { 'deployment.json': JSON.stringify(deployment) } });
  const res = await fetch(server.url + 'api/tavora/integrations', {
    method: 'POST', headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ paystackSecretKey: 'sk_test_browser', paypalClientId: 'client-1', paypalClientSecret: 'secret-1', paypalMode: 'live' }),
  });
  assert.equal(res.status, 200);
  ({ browser, page } = await launchPage(errors));
});
after(async () => {
  await browser?.close();
  await server?.stop();
  await providers?.stop();
  if (configHome) fs.rmSync(configHome, { recursive: true, force: true });
  assert.deepEqual(errors, []);
});

const view = (id) => page.locator(`#view-${id}`);
async function open(id) {
  await page.goto(server.url + '#' + id);
  await view(id).waitFor();
}
async function takePayment(fields) {
  const v = view('payments');
  for (const [name, value] of Object.entries(fields)) {
    if (name === 'method') await v.locator('[name="method"]').selectOption(value);
    else await v.locator(`[name="${name}"]`).fill(value);
  }
  await v.getByRole('button', { name: 'Take payment' }).click();
}
const state = () => view('payments').locator('[data-r="state"]');

test('an M-Pesa prompt is watched until it is paid at the amount charged', { skip }, async () => {
  await open('payments');
  await takePayment({ amount: '1250.5', phone: '0711 000 001', method: 'mpesa' });
  const v = view('payments');
  await v.locator('[data-r="msg"]').getByText(`M-Pesa STK prompt sent to customer (${PROMPT_PHONE}). Watching for confirmation...`).waitFor();
  const reference = (await v.locator('[data-r="reference"]').textContent()).trim();
  assert.match(reference, /^MERCH_\d{14}_\d{3}$/);
  assert.equal(await v.locator('[data-r="link"]').count(), 0);
  // The first verify answers "ongoing"; "Check now" asks again at once.
  await state().and(page.locator('[data-state="ongoing"]')).waitFor({ timeout: 8000 });
  assert.equal((await v.locator('[data-r="gateway"]').textContent()).trim(), 'Awaiting customer');
  await v.getByRole('button', { name: 'Check now' }).click();
  await state().and(page.locator('[data-state="paid"]')).waitFor();
  assert.equal((await v.locator('[data-r="verified"]').textContent()).trim(), 'KES 1,250.50');
  assert.equal((await v.locator('[data-r="gateway"]').textContent()).trim(), 'Approved');
  assert.ok(await v.getByRole('button', { name: 'Check now' }).isDisabled());
  assert.ok(providers.calls.includes(`GET /transaction/verify/${reference}`));
});

test('a refused prompt falls back to the Paystack link, opened only in a new tab', { skip }, async () => {
  await open('payments');
  await takePayment({ amount: '300', phone: '0722000002', method: 'mpesa' });
  const v = view('payments');
  await v.locator('[data-r="msg"]').getByText('Paystack checkout link ready. Watching live for customer payment confirmation...').waitFor();
  const reference = (await v.locator('[data-r="reference"]').textContent()).trim();
  const link = v.locator('[data-r="link"]');
  assert.equal(await link.getAttribute('href'), `${providers.base}/pay/${reference}`);
  assert.equal(await link.getAttribute('target'), '_blank');
  await v.getByRole('button', { name: 'Stop' }).click();
  await state().getByText('Stopped watching').waitFor();
});

test('PayPal opens the approval page itself, then the approved order is captured and paid', { skip }, async () => {
  await open('payments');
  const popup = page.waitForEvent('popup');
  await takePayment({ amount: '12.5', method: 'paypal' });
  const tab = await popup;
  await tab.waitForURL(`${providers.base}/approve/ORDER-1`);
  await tab.close();
  const v = view('payments');
  await v.locator('[data-r="msg"]').getByText('PayPal checkout opened ($12.50 USD). Watching live for confirmation...').waitFor();
  assert.equal((await v.locator('[data-r="reference"]').textContent()).trim(), 'ORDER-1');
  await v.getByRole('button', { name: 'Check now' }).click();
  await state().and(page.locator('[data-state="paid"]')).waitFor();
  assert.ok(providers.calls.includes('POST /live/v2/checkout/orders/ORDER-1/capture'));
});

test('a customer is added, found, edited and deleted; texts stay text', { skip }, async () => {
  await open('customers');
  const v = view('customers');
  const form = v.locator('#customer-form');
  await form.locator('[name="name"]').fill('<b>Zawadi</b> M');
  await form.locator('[name="phone"]').fill('0722 333 444');
  await form.locator('[name="kraPin"]').fill('a009876543k');
  await form.locator('[name="nfcTag"]').fill('04:ab:cd');
  await form.getByRole('button', { name: 'Save customer' }).click();
  await form.locator('[data-r="msg"]').getByText('Customer saved for instant recall!').waitFor();
  const row = v.locator('tr[data-customer]').first();
  assert.equal((await row.locator('b').textContent()), '<b>Zawadi</b> M');
  assert.equal((await row.locator('td.mono').textContent()), '04:AB:CD');

  await v.locator('[data-r="search"]').fill('04:ab');
  assert.equal(await v.locator('tr[data-customer]').count(), 1);
  await row.getByRole('button', { name: /^Edit / }).click();
  await form.locator('[name="name"]').fill('Zawadi Mwangi');
  await form.getByRole('button', { name: 'Save customer' }).click();
  await v.locator('[data-r="search"]').fill('');
  await v.locator('tr[data-customer] b').getByText('Zawadi Mwangi').waitFor();
  assert.equal(await v.locator('tr[data-customer]').count(), 1);

  // The payment screen finds the saved customer by NFC tag and fills the phone.
  await open('payments');
  const find = view('payments').locator('[data-r="find"]');
  await find.fill('04:AB:CD');
  await view('payments').locator('[data-pick]').first().waitFor(); // the list loads when the screen opens
  await find.press('Enter');
  assert.equal(await view('payments').locator('[name="phone"]').inputValue(), '0722 333 444');

  await open('customers');
  page.once('dialog', (d) => d.accept());
  await v.locator('tr[data-customer]').first().getByRole('button', { name: /^Delete / }).click();
  await v.getByText('No saved customers yet.').waitFor();
  const stored = await (await fetch(server.url + 'api/tavora/customers')).json();
  assert.deepEqual(stored.customers, []);
});

test('the business profile is saved and shown again after a reload', { skip }, async () => {
  await open('business');
  const form = view('business').locator('#business-form');
  const values = { businessName: 'Glow & Grace Salon', address: 'Moi Avenue, Nairobi', phone: '0700 111 222', email: 'hello@glow.example', kraPin: 'P051234567X', website: 'https://glow.example' };
  for (const [name, value] of Object.entries(values)) await form.locator(`[name="${name}"]`).fill(value);
  await form.getByRole('button', { name: 'Save business details' }).click();
  await form.locator('[data-r="msg"]').getByText('Business details & Tax PIN saved.').waitFor();
  await page.reload();
  await view('business').waitFor();
  await page.waitForFunction(() => document.querySelector('#business-form [name="kraPin"]').value !== '');
  for (const [name, value] of Object.entries(values)) assert.equal(await form.locator(`[name="${name}"]`).inputValue(), value, name);
  const info = await (await fetch(server.url + 'api/tavora/info')).json();
  assert.deepEqual(info.businessProfile, values);
});

test('a prompt sent from checkout fills the code once verified, and the sale is stored as verified', { skip }, async () => {
  await postJson(server.url, 'api/service', { serviceName: 'Beard Trim', priceKES: 450 });
  const client = (await postJson(server.url, 'api/tavora/customers', { name: 'Kamau Prompt', phone: '0711 000 001' })).customer;
  await open('checkout');
  await page.reload(); // the service added above
  const v = view('checkout');
  await v.locator('[name="clientName"]').fill('Kamau P');
  await v.locator('.client-list [data-pick]').first().waitFor();
  await v.locator('[name="clientName"]').press('Enter');
  await v.locator('.tile', { hasText: 'Beard Trim' }).click();
  await v.locator('[name="mpesaAmountKES"]').press('Enter'); // the amount still due
  await v.getByRole('button', { name: 'Send prompt' }).click();
  const status = v.locator('[data-r="prompt-status"]');
  await status.and(page.locator('[data-state="pending"]')).waitFor();
  assert.equal(await v.getByRole('button', { name: 'Stop' }).isVisible(), true);
  await status.and(page.locator('[data-state="paid"]')).waitFor({ timeout: 15000 });
  const reference = await v.locator('[name="mpesaRef"]').inputValue();
  assert.match(reference, /^MERCH_\d{14}_\d{3}$/);
  assert.ok(providers.calls.includes(`GET /transaction/verify/${reference}`));
  await v.locator('[data-r="submit"]').click();
  await v.locator('[data-r="receipt-no"]').waitFor();
  const sale = (await (await fetch(server.url + 'api/state')).json()).recentSales[0];
  // The stored code keeps letters and digits only.
  assert.deepEqual([sale.mpesaRef, sale.mpesaVerified, sale.customerId, sale.totalAmountKES], [reference.replace(/_/g, ''), true, client.id, 450]);
  await open('dashboard');
  await view('dashboard').locator('.badge.verified').first().waitFor();
});

test('a prompt that is stopped leaves the M-Pesa code to be typed', { skip }, async () => {
  await open('checkout');
  const v = view('checkout');
  await v.locator('.tile', { hasText: 'Beard Trim' }).click();
  await v.getByRole('button', { name: 'Send prompt' }).click();
  await v.locator('[data-r="prompt-status"]').getByText('Enter the M-Pesa amount first.').waitFor();
  await v.locator('[name="mpesaAmountKES"]').press('Enter');
  await v.locator('[name="clientPhone"]').fill('0711000001');
  await v.getByRole('button', { name: 'Send prompt' }).click();
  await v.locator('[data-r="prompt-status"][data-state="pending"]').waitFor();
  await v.getByRole('button', { name: 'Stop' }).click();
  await v.locator('[data-r="prompt-status"][data-state="stopped"]').waitFor();
  assert.equal(await v.locator('[name="mpesaRef"]').inputValue(), '');
  await v.locator('[data-r="clear"]').click();
});

test('a verified payment on Take payment becomes the chosen client\'s sale in one step', { skip }, async () => {
  const client = (await postJson(server.url, 'api/tavora/customers', { name: 'Njoki One-Step', phone: '0711000001' })).customer;
  await open('payments');
  const v = view('payments');
  await v.locator('[data-r="find"]').fill('Njoki');
  await v.locator('[data-pick]').first().waitFor();
  await v.locator('[data-r="find"]').press('Enter');
  await takePayment({ amount: '640', method: 'mpesa' });
  await state().and(page.locator('[data-state="ongoing"]')).waitFor({ timeout: 8000 });
  assert.equal(await v.getByRole('button', { name: 'Record as a sale' }).isVisible(), false);
  await v.getByRole('button', { name: 'Check now' }).click();
  await state().and(page.locator('[data-state="paid"]')).waitFor();
  const reference = (await v.locator('[data-r="reference"]').textContent()).trim();
  await v.getByRole('button', { name: 'Record as a sale' }).click();
  const receipt = v.locator('[data-r="sale-msg"] [data-receipt]');
  await receipt.waitFor();
  assert.equal(await v.getByRole('button', { name: 'Record as a sale' }).isVisible(), false);
  const sale = (await (await fetch(server.url + 'api/state')).json()).recentSales[0];
  assert.deepEqual([sale.receiptNo, sale.mpesaRef, sale.mpesaVerified, sale.customerId, sale.totalAmountKES, sale.paymentMethod],
    [(await receipt.textContent()).trim(), reference.replace(/_/g, ''), true, client.id, 640, 'M-Pesa']);
  assert.equal(sale.serviceName, `Payment ${reference}`);
});
