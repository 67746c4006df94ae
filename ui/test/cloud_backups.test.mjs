import assert from 'node:assert/strict';
import { test } from 'node:test';
import { lastCloudText, vaultList } from '../src/lib/cloud_backups.js';

test('the vault list reads the documented shape and nothing else', () => {
  const listed = vaultList({ ok: true, backups: [
    { id: 'b1', filename: 'tavora-salon-spa_20261201_090000.tvrbkp', device_name: 'FRONT-DESK', size_bytes: 2048, created_at: '2026-12-01 09:00:00' },
    { id: 7, size_bytes: 'lots' },
    { filename: 'no id' }, null, 'b3',
  ] });
  assert.deepEqual(listed.rows, [
    { id: 'b1', filename: 'tavora-salon-spa_20261201_090000.tvrbkp', deviceName: 'FRONT-DESK', sizeBytes: 2048, createdAt: '2026-12-01 09:00:00' },
    { id: '7', filename: '7', deviceName: '', sizeBytes: 0, createdAt: '' },
  ]);
  assert.equal(listed.note, '');

  const cases = [
    [{ ok: false, error: ' Wrong vault proof. ' }, 'Wrong vault proof.'],
    [{ ok: true, backups: [] }, 'No Remote Cloud backups yet.'],
    [{ ok: true, backups: 'b1' }, 'No Remote Cloud backups yet.'],
    [['b1'], 'No Remote Cloud backups yet.'],
    [null, 'No Remote Cloud backups yet.'],
    [{ error: 42 }, 'No Remote Cloud backups yet.'],
  ];
  for (const [data, note] of cases) assert.deepEqual(vaultList(data), { rows: [], note }, JSON.stringify(data));
});

test('the last cloud backup line', () => {
  assert.equal(lastCloudText({ lastCloudBackupAt: '2026-12-01 09:00:00' }), 'Last Remote Cloud backup: 2026-12-01 09:00:00');
  assert.equal(lastCloudText({ lastCloudBackupAt: '' }), 'No backup has been saved to Remote Cloud yet.');
});
