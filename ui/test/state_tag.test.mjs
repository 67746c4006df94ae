import assert from 'node:assert/strict';
import { test } from 'node:test';
import { afterStateRead, stateReadHeaders } from '../src/lib/state_tag.js';

const shown = { settings: { salonName: 'Kinyozi' } };
const tag = 'W/"a1-3-7-0-2031-05-01"';

test('the tag goes back only while the page shows the snapshot it came with', () => {
  assert.deepEqual(stateReadHeaders(shown, tag), { 'If-None-Match': tag });
  assert.deepEqual(stateReadHeaders(null, tag), {});
  assert.deepEqual(stateReadHeaders(shown, ''), {});
});

test('a 304 keeps the snapshot and its tag; a new snapshot replaces both', () => {
  assert.deepEqual(afterStateRead(shown, tag, { status: 304, ok: false, data: {}, tag: '' }),
    { state: shown, tag, changed: false });
  const next = { settings: { salonName: 'Kinyozi II' } };
  assert.deepEqual(afterStateRead(shown, tag, { status: 200, ok: true, data: next, tag: 'W/"b"' }),
    { state: next, tag: 'W/"b"', changed: true });
  assert.deepEqual(afterStateRead(shown, tag, { status: 200, ok: true, data: next, tag: null }),
    { state: next, tag: '', changed: true });
});

test('refusals and a 304 with nothing shown leave the caller to report them', () => {
  assert.equal(afterStateRead(null, '', { status: 304, ok: false, data: {}, tag: '' }), null);
  assert.equal(afterStateRead(shown, tag, { status: 401, ok: false, data: { ok: false, error: 'Sign in' }, tag: '' }), null);
  assert.equal(afterStateRead(shown, tag, { status: 200, ok: true, data: { ok: true }, tag: '' }), null);
});
