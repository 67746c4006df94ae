import assert from 'node:assert/strict';
import { test } from 'node:test';
import { exportFileName, importActionsOf, qrPathData, syncOutcome } from '../src/lib/team_sync.js';

test('sync outcome: the message, the refusal as the server or relay said it, else the status', () => {
  assert.deepEqual(syncOutcome({ ok: true, status: 200, data: { message: 'Cloud Sync completed (1 mobile action(s) merged).' } }),
    { kind: 'ok', text: 'Cloud Sync completed (1 mobile action(s) merged).' });
  assert.deepEqual(syncOutcome({ ok: false, status: 403, data: { ok: false, error: 'Wrong team password.' } }),
    { kind: 'error', text: 'Wrong team password.' });
  assert.deepEqual(syncOutcome({ ok: false, status: 422, data: { ok: false, message: 'Room closed.' } }),
    { kind: 'error', text: 'Room closed.' });
  assert.deepEqual(syncOutcome({ ok: false, status: 502, data: { ok: false, error: 7 } }),
    { kind: 'error', text: 'Cloud Sync failed (HTTP 502).' });
});

test('export file name from the export time', () => {
  assert.equal(exportFileName('2026-03-14 09:26:53'), 'tavora-sync-2026-03-14-092653.json');
  assert.equal(exportFileName(undefined), 'tavora-sync-export.json');
});

test('imported files: a list, an object with a list, and what is refused', () => {
  const a = [{ path: '/api/booking' }];
  assert.deepEqual(importActionsOf(JSON.stringify(a)), { actions: a });
  assert.deepEqual(importActionsOf(JSON.stringify({ ok: true, actions: a })), { actions: a });
  assert.equal(importActionsOf('{"actions":{}}').error, 'The file holds no "actions" list to import.');
  assert.equal(importActionsOf('null').error, 'The file holds no "actions" list to import.');
  assert.equal(importActionsOf('not json').error, 'The file is not a JSON document.');
});

test('QR modules: one unit square per dark module, column as x and row as y', () => {
  const dark = [[true, false], [false, true]];
  assert.equal(qrPathData(2, (row, col) => dark[row][col]), 'M0 0h1v1h-1zM1 1h1v1h-1z');
  assert.equal(qrPathData(3, (row, col) => row === 2 && col === 0), 'M0 2h1v1h-1z');
});
