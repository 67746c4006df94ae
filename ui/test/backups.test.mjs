import assert from 'node:assert/strict';
import { test } from 'node:test';
import { base64OfDataUrl, bytesFromBase64, lastRunText, nextRunText, sizeText, statusBadgeClass } from '../src/lib/backups.js';

test('sizes read as bytes, kilobytes or megabytes', () => {
  const cases = [[0, '0 B'], [1023, '1023 B'], [1536, '1.5 KB'], [12.3 * 1024 * 1024, '12.3 MB'], ['x', '0 B']];
  for (const [bytes, text] of cases) assert.equal(sizeText(bytes), text, String(bytes));
});

test('the schedule lines say what will happen', () => {
  assert.equal(nextRunText({ enabled: false, nextBackupAt: '2026-01-01 10:00:00' }), 'Automatic backups are off.');
  assert.equal(nextRunText({ enabled: true, interval: '6hours', nextBackupAt: '2026-01-01 10:00:00' }),
    'Next automatic backup: 2026-01-01 10:00:00 (every 6 hours).');
  assert.equal(nextRunText({ enabled: true, interval: 'monthly', nextBackupAt: '' }), 'Automatic backups run every day.');
  assert.equal(lastRunText({ lastBackupAt: '' }), 'No backup has been made yet.');
  assert.equal(lastRunText({ lastBackupAt: '2026-01-01 09:00:00' }), 'Last backup: 2026-01-01 09:00:00');
  assert.deepEqual(['ok', 'warning', 'error', 'never'].map(statusBadgeClass), ['COMPLETED', 'low', 'CANCELLED', '']);
});

test('backup files travel as Base64 both ways', () => {
  assert.deepEqual(Array.from(bytesFromBase64('VFZSQktQMXw=')), Array.from(Buffer.from('TVRBKP1|')));
  assert.equal(bytesFromBase64('').length, 0);
  assert.equal(base64OfDataUrl('data:application/octet-stream;base64,QUJD'), 'QUJD');
  assert.equal(base64OfDataUrl('data:;base64,'), '');
});
