import assert from 'node:assert/strict';
import { test } from 'node:test';
import { printerChoices, scanOf } from '../src/lib/hardware.js';

test('the kept scan: before the first scan, and members of the wrong type', () => {
  assert.deepEqual(scanOf({ printers: [], modems: [] }), { scannedAt: '', printers: [], modems: [] });
  assert.deepEqual(scanOf(undefined), { scannedAt: '', printers: [], modems: [] });
  const p = { name: 'front', port: 'usb://x', isDefault: true, status: 'Ready' };
  assert.deepEqual(scanOf({ scannedAt: '2026-12-15 10:00:00', printers: [p, 'x', null], modems: {} }),
    { scannedAt: '2026-12-15 10:00:00', printers: [p], modems: [] });
});

test('printer choices: system default first, scan order, a saved printer the scan lost kept and marked', () => {
  const scan = scanOf({ printers: [{ name: 'front' }, { name: 'Back-Office' }, { name: 'front' }] });
  const names = (list) => list.map((c) => c.name);
  assert.deepEqual(names(printerChoices(scan, '')), ['', 'front', 'Back-Office']);
  assert.deepEqual(names(printerChoices(scan, 'Back-Office')), ['', 'front', 'Back-Office']);
  const lost = printerChoices(scan, ' Kitchen ');
  assert.deepEqual(lost.at(-1), { name: 'Kitchen', label: 'Kitchen (not found in the last scan)' });
  assert.equal(printerChoices(scanOf({}), '')[0].label, 'System default printer');
});
