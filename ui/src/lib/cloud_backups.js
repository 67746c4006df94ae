/* Pure helpers of the Remote Cloud panel: reading the vault list the vendor sent. */

const text = (v) => (typeof v === 'string' ? v : typeof v === 'number' && Number.isFinite(v) ? String(v) : '');

/* The vault's backups from the status answer, which the program passes through unread. The list
 * is a `backups` array of objects with `id`, `filename`, `device_name`, `size_bytes` and
 * `created_at`; rows without an id are left out. Anything else gives no rows and a note: the
 * vendor's `error`, or that the vault holds no backups yet. */
export function vaultList(data) {
  const list = data && typeof data === 'object' && Array.isArray(data.backups) ? data.backups : null;
  const rows = (list || [])
    .filter((b) => b && typeof b === 'object' && text(b.id) !== '')
    .map((b) => ({ id: text(b.id), filename: text(b.filename) || text(b.id), deviceName: text(b.device_name), sizeBytes: Number(b.size_bytes) || 0, createdAt: text(b.created_at) }));
  if (rows.length) return { rows, note: '' };
  const error = data && typeof data === 'object' && typeof data.error === 'string' ? data.error.trim() : '';
  return { rows, note: error || 'No Remote Cloud backups yet.' };
}

/* The line about the last copy saved to the vault. */
export const lastCloudText = (config) => (config && config.lastCloudBackupAt ? `Last Remote Cloud backup: ${config.lastCloudBackupAt}` : 'No backup has been saved to Remote Cloud yet.');
