/* The Messaging screen's pure parts: which fields each provider needs, the save bodies, the
 * test-send request and the WhatsApp chat link. */

/* Per channel: its settings key, the configuration object's key and its providers with their
 * fields ([name, label, secret?]). Secret fields come back from the server masked; a mask sent
 * back keeps the stored value. */
export const CHANNELS = {
  sms: {
    title: 'SMS', providerKey: 'smsProvider', configKey: 'smsProviderConfig', fallback: 'mspace',
    providers: [
      { id: 'mspace', name: 'MSpace Bulk SMS v2', fields: [] },
      { id: 'africastalking', name: "Africa's Talking", fields: [['username', 'Username'], ['apiKey', 'API key', true], ['senderId', 'Sender ID (optional)']] },
      { id: 'twilio', name: 'Twilio', fields: [['accountSid', 'Account SID'], ['authToken', 'Auth token', true], ['fromNumber', 'From number']] },
      { id: 'vonage', name: 'Vonage', fields: [['apiKey', 'API key', true], ['apiSecret', 'API secret', true], ['senderId', 'Sender ID (optional)']] },
      { id: 'clicksend', name: 'ClickSend', fields: [['username', 'Username'], ['apiKey', 'API key', true]] },
    ],
  },
  email: {
    title: 'E-mail', providerKey: 'emailProvider', configKey: 'emailProviderConfig', fallback: 'resend',
    providers: ['Resend', 'SendGrid', 'Brevo', 'Mailgun', 'Postmark'].map((name) => ({
      id: name.toLowerCase(), name,
      fields: [['apiKey', 'API key', true], ['fromEmail', 'From e-mail'], ['fromName', 'From name (optional)'],
        ...(name === 'Mailgun' ? [['domain', 'Sending domain']] : [])],
    })),
  },
  whatsapp: {
    title: 'WhatsApp', providerKey: 'waProvider', configKey: 'waProviderConfig', fallback: 'direct_wa',
    providers: [
      { id: 'direct_wa', name: 'Open WhatsApp on this PC', fields: [] },
      { id: 'meta_cloud', name: 'Meta WhatsApp Cloud API', fields: [['phoneNumberId', 'Phone number ID'], ['accessToken', 'Access token', true]] },
      { id: 'twilio_wa', name: 'Twilio WhatsApp', fields: [['accountSid', 'Account SID'], ['authToken', 'Auth token', true], ['fromNumber', 'From number']] },
      { id: 'ultramsg', name: 'UltraMsg', fields: [['instanceUrl', 'Instance send address'], ['accessToken', 'Access token', true]] },
    ],
  },
};

/* The fields MSpace keeps as settings of their own, beside the provider choice. */
export const MSPACE_METHODS = ['POST_JSON', 'POST_XML', 'GET'];

export function providerOf(channel, word) {
  const c = CHANNELS[channel];
  const id = String(word || '').trim().toLowerCase() || c.fallback;
  return c.providers.find((p) => p.id === id) || c.providers.find((p) => p.id === c.fallback);
}

/* The save body of one channel card: the provider word and its fields as the configuration
 * object (left out for MSpace and direct WhatsApp, so a stored configuration stays). `values`
 * holds the form's texts by field name. */
export function channelSaveBody(channel, providerId, values) {
  const c = CHANNELS[channel];
  const provider = providerOf(channel, providerId);
  const body = { [c.providerKey]: provider.id };
  if (provider.fields.length) {
    const config = {};
    for (const [name] of provider.fields) config[name] = String(values[name] ?? '').trim();
    body[c.configKey] = config;
  }
  return body;
}

/* The MSpace part of the SMS card; a blank key is left out so the stored one stays. */
export function mspaceSaveBody(values) {
  const body = {};
  for (const name of ['mspaceMethod', 'mspaceEndpoint', 'mspaceUsername', 'mspaceSenderId', 'defaultSmsChannel', 'modemPort']) {
    if (name in values) body[name] = String(values[name] ?? '').trim();
  }
  const key = String(values.mspaceApiKey ?? '').trim();
  if (key) body.mspaceApiKey = key;
  return body;
}

/* The route and body of a test send. "modem" goes through the SMS route; the others through
 * the messaging route. */
export function testSendRequest({ channel, recipient, subject, message }) {
  if (channel === 'modem') return { path: '/api/tavora/sms/send', body: { channel: 'modem', recipients: recipient, message } };
  const body = { channel, recipient, message };
  if (channel === 'email' && String(subject || '').trim()) body.subject = subject;
  return { path: '/api/tavora/messaging/send', body };
}

/* The digits of a phone number in the international form WhatsApp links take (Kenyan numbers
 * written locally gain 254). */
export function waDigits(phone) {
  const d = String(phone || '').replace(/\D/g, '');
  if (d.length === 10 && d[0] === '0') return '254' + d.slice(1);
  if (d.length === 9 && (d[0] === '7' || d[0] === '1')) return '254' + d;
  return d;
}

export const waChatLink = (phone, message) => `https://wa.me/${waDigits(phone)}?text=${encodeURIComponent(message || '')}`;

/* The message log, newest first, with members of the wrong type read as empty. */
export function logRows(logs) {
  const rows = Array.isArray(logs) ? logs.filter((e) => e && typeof e === 'object') : [];
  const text = (v) => (typeof v === 'string' ? v : '');
  return rows
    .map((e) => ({ createdAt: text(e.createdAt), channel: text(e.channel), recipients: Number.isFinite(e.recipients) ? e.recipients : 0, status: text(e.status), summary: text(e.summary) }))
    .sort((a, b) => (a.createdAt < b.createdAt ? 1 : a.createdAt > b.createdAt ? -1 : 0));
}
