// The Messaging screen in a real browser, with Twilio and MSpace replaced by a stand-in server on
// 127.0.0.1 (deployment.json points the program at it): save a provider, send a test message,
// see a refused send and its log line, and never see a secret on the page.
import assert from 'node:assert/strict';
import http from 'node:http';
import { after, before, test } from 'node:test';
import { DESKTOP, collectPageErrors, launchBrowser, startServer } from './harness.mjs';

const skip = process.env.TAVORA_TEST_URL ? 'needs its own program instance (TAVORA_TEST_URL is set)' : false;
// The answer names what the SMS card saved, as it is sent with each provider.
const SAVED_TWILIO = 'Saved the SMS provider, SMS channel and GSM modem settings.';
const SAVED_MSPACE = 'Saved the MSpace Bulk SMS, SMS provider, SMS channel and GSM modem settings.';
const TWILIO_SECRET = 'twilio-secret-token-123456';
const MSPACE_SECRET = 'mspace-secret-key-987654';

let standIn, server, browser, page;
const received = [];
const errors = [];

before(async () => {
  if (skip) return;
  standIn = http.createServer((req, res) => {
    let body = '';
    req.on('data', (d) => { body += d; });
    req.on('end', () => {
      received.push({ method: req.method, url: req.url, headers: req.headers, body });
      const twilio = req.url === '/twilio/2010-04-01/Accounts/AC123/Messages.json';
      res.writeHead(twilio ? 201 : 401, { 'Content-Type': 'application/json' });
      res.end(twilio ? '{"sid":"SM1"}' : '{"error":"unauthorised"}');
    });
  });
  await new Promise((resolve) => standIn.listen(0, '127.0.0.1', resolve));
  const base = `http://127.0.0.1:${standIn.address().port}`;
  server = await startServer({
    env: { TAVORA_MSPACE_URL: undefined },
    files: { 'deployment.json': JSON.stringify({ twilioBase: base + '/twilio', mspaceApiBase: base + '/mspace' }) },
  });
  browser = await launchBrowser();
  page = await browser.newPage({ viewport: DESKTOP });
  collectPageErrors(page, errors);
  await page.goto(server.url + '#messaging');
  await view().waitFor();
});
after(async () => {
  await browser?.close();
  await server?.stop();
  await new Promise((resolve) => (standIn ? standIn.close(resolve) : resolve()));
});

const view = () => page.locator('#view-messaging');
const smsForm = () => view().locator('#sms-form');
const testForm = () => view().locator('#test-send-form');

async function expectNoSecretOnThePage() {
  const shown = await page.evaluate(() => document.documentElement.outerHTML + [...document.querySelectorAll('input,textarea')].map((i) => i.value).join('\n'));
  for (const secret of [TWILIO_SECRET, MSPACE_SECRET]) assert.equal(shown.includes(secret), false, secret);
}

async function testSend(channel, recipient, message) {
  await testForm().locator('select[name="channel"]').selectOption(channel);
  await testForm().locator('input[name="recipient"]').fill(recipient);
  await testForm().locator('textarea[name="message"]').fill(message);
  await testForm().getByRole('button', { name: 'Send test message' }).click();
}

test('Twilio: save its settings, send a test SMS, the secret is never shown again', { skip }, async () => {
  await smsForm().locator('select[name="provider"]').selectOption('twilio');
  // Only the chosen provider's fields are shown.
  assert.deepEqual(await smsForm().locator('[data-r="fields"] input').evaluateAll((l) => l.map((i) => i.name)), ['accountSid', 'authToken', 'fromNumber']);
  await smsForm().locator('input[name="accountSid"]').fill('AC123');
  await smsForm().locator('input[name="authToken"]').fill(TWILIO_SECRET);
  await smsForm().locator('input[name="fromNumber"]').fill('+15005550006');
  await smsForm().getByRole('button', { name: 'Save SMS settings' }).click();
  await smsForm().locator('[data-r="msg"]').getByText(SAVED_TWILIO, { exact: true }).waitFor();
  await expectNoSecretOnThePage();

  await testSend('sms', '+254700000001', 'Hello from the salon');
  await testForm().locator('[data-r="send-msg"]').getByText('SMS sent via Twilio!').waitFor();
  const call = received.at(-1);
  assert.equal(call.url, '/twilio/2010-04-01/Accounts/AC123/Messages.json');
  assert.equal(call.headers.authorization, 'Basic ' + Buffer.from('AC123:' + TWILIO_SECRET).toString('base64'));
  assert.equal(call.body, 'To=%2B254700000001&From=%2B15005550006&Body=Hello%20from%20the%20salon');

  // Saving again with the masked token sent back keeps the stored one.
  await smsForm().getByRole('button', { name: 'Save SMS settings' }).click();
  await smsForm().locator('[data-r="msg"]').getByText(SAVED_TWILIO, { exact: true }).waitFor();
  await testSend('sms', '+254700000001', 'Again');
  await testForm().locator('[data-r="send-msg"]').getByText('SMS sent via Twilio!').waitFor();
  assert.equal(received.at(-1).headers.authorization, call.headers.authorization);
});

test('MSpace: a refused send shows its error and a "Failed (HTTP 401)" log line', { skip }, async () => {
  await smsForm().locator('select[name="provider"]').selectOption('mspace');
  await smsForm().locator('input[name="mspaceUsername"]').fill('salon');
  await smsForm().locator('input[name="mspaceSenderId"]').fill('SALON');
  await smsForm().locator('input[name="mspaceApiKey"]').fill(MSPACE_SECRET);
  await smsForm().getByRole('button', { name: 'Save SMS settings' }).click();
  await smsForm().locator('[data-r="msg"]').getByText(SAVED_MSPACE, { exact: true }).waitFor();

  await testSend('sms', '0700000001', 'Your booking is confirmed');
  await testForm().locator('[data-r="send-msg"]')
    .getByText('Could not send via MSpace (error 401). Check your Username, Secret Key, and Sender ID.').waitFor();
  assert.equal(received.at(-1).headers.apikey, MSPACE_SECRET);
  const row = view().locator('tr[data-log]').first();
  await row.getByText('Failed (HTTP 401)').waitFor();
  assert.deepEqual((await row.locator('td').allInnerTexts()).slice(1).map((t) => t.trim()),
    ['MSpace Bulk SMS v2', '1', 'Failed (HTTP 401)', 'Check endpoint URL, lowercase apikey header, username & senderId.']);
  await expectNoSecretOnThePage();
  assert.deepEqual(errors, []);
});
