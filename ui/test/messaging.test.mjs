import assert from 'node:assert/strict';
import { test } from 'node:test';
import { channelSaveBody, logRows, mspaceSaveBody, providerOf, testSendRequest, waChatLink } from '../src/lib/messaging.js';

test('provider choice: saved word in any case, blank or unknown falls back to the channel default', () => {
  assert.equal(providerOf('sms', ' TWILIO ').id, 'twilio');
  assert.equal(providerOf('sms', '').id, 'mspace');
  assert.equal(providerOf('whatsapp', 'telegram').id, 'direct_wa');
  assert.deepEqual(providerOf('email', 'mailgun').fields.map(([n]) => n), ['apiKey', 'fromEmail', 'fromName', 'domain']);
});

test('save bodies: only the chosen provider fields; MSpace keeps the stored key when left blank', () => {
  assert.deepEqual(channelSaveBody('sms', 'twilio', { accountSid: ' AC1 ', authToken: 'abcde...wxyz', fromNumber: '+1', apiKey: 'x' }),
    { smsProvider: 'twilio', smsProviderConfig: { accountSid: 'AC1', authToken: 'abcde...wxyz', fromNumber: '+1' } });
  assert.deepEqual(channelSaveBody('sms', 'mspace', { apiKey: 'x' }), { smsProvider: 'mspace' });
  assert.deepEqual(channelSaveBody('whatsapp', 'direct_wa', {}), { waProvider: 'direct_wa' });
  assert.deepEqual(mspaceSaveBody({ mspaceMethod: 'GET', mspaceUsername: ' u ', mspaceApiKey: ' ' }), { mspaceMethod: 'GET', mspaceUsername: 'u' });
});

test('test sends: the modem through the SMS route, a blank subject left to the server', () => {
  assert.deepEqual(testSendRequest({ channel: 'modem', recipient: '0700000001', message: 'hi' }),
    { path: '/api/tavora/sms/send', body: { channel: 'modem', recipients: '0700000001', message: 'hi' } });
  assert.deepEqual(testSendRequest({ channel: 'email', recipient: 'a@b.c', subject: ' ', message: 'hi' }),
    { path: '/api/tavora/messaging/send', body: { channel: 'email', recipient: 'a@b.c', message: 'hi' } });
  assert.equal(testSendRequest({ channel: 'sms', recipient: '1', subject: 'x', message: 'hi' }).body.subject, undefined);
});

test('WhatsApp chat link: international digits and the encoded text', () => {
  assert.equal(waChatLink('0700 000 001', 'Hi & bye'), 'https://wa.me/254700000001?text=Hi%20%26%20bye');
  assert.equal(waChatLink('+1 415 555', ''), 'https://wa.me/1415555?text=');
});

test('message log: newest first, members of the wrong type read as empty', () => {
  const rows = logRows([{ createdAt: '2026-12-01 10:00:00', channel: 'A', recipients: 2, status: 'Sent', summary: 's' },
    null, { createdAt: '2026-12-02 09:00:00', channel: 7, recipients: '3' }]);
  assert.deepEqual(rows.map((r) => [r.createdAt, r.channel, r.recipients]), [['2026-12-02 09:00:00', '', 0], ['2026-12-01 10:00:00', 'A', 2]]);
  assert.deepEqual(logRows({}), []);
});
