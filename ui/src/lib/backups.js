/* Pure helpers of the Backups screen: file sizes, the schedule's wording and Base64 files. */

/* "512 B", "1.5 KB", "12.3 MB": sizes of saved backup files. */
export function sizeText(bytes) {
  const n = Number(bytes) || 0;
  if (n < 1024) return `${n} B`;
  if (n < 1024 * 1024) return `${(n / 1024).toFixed(1)} KB`;
  return `${(n / (1024 * 1024)).toFixed(1)} MB`;
}

const INTERVALS = { hourly: 'every hour', '6hours': 'every 6 hours', daily: 'every day', weekly: 'every week' };
export const INTERVAL_CHOICES = Object.keys(INTERVALS);
export const intervalLabel = (word) => INTERVALS[word] || INTERVALS.daily;

/* The line about the next automatic backup. */
export function nextRunText(config) {
  if (!config || !config.enabled) return 'Automatic backups are off.';
  if (!config.nextBackupAt) return `Automatic backups run ${intervalLabel(config.interval)}.`;
  return `Next automatic backup: ${config.nextBackupAt} (${intervalLabel(config.interval)}).`;
}

/* The line about the last run and the badge class that goes with its status. */
export function lastRunText(config) {
  if (!config || !config.lastBackupAt) return 'No backup has been made yet.';
  return `Last backup: ${config.lastBackupAt}`;
}
export const statusBadgeClass = (status) => ({ ok: 'COMPLETED', warning: 'low', error: 'CANCELLED' })[status] || '';

/* The bytes behind a Base64 text, for offering a backup file to save. */
export function bytesFromBase64(text) {
  const binary = atob(String(text || ''));
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

/* The Base64 part of a data address ("data:...;base64,XXXX"), as FileReader gives it. */
export const base64OfDataUrl = (url) => String(url || '').replace(/^data:[^,]*,/, '');
