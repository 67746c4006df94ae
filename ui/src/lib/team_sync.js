/* Pure helpers of the Team Sync screen: what a sync answer says, the export's file name, the
 * actions an imported file holds and the drawing of the QR code's modules. */

/* The message a Sync now answer shows: the server's message when it succeeded, else its refusal
 * as it is (the relay's own words included), else the status. */
export function syncOutcome(r) {
  const data = (r && r.data) || {};
  if (r && r.ok) return { kind: 'ok', text: String(data.message || 'Cloud Sync completed.') };
  const said = typeof data.error === 'string' && data.error ? data.error : (typeof data.message === 'string' ? data.message : '');
  return { kind: 'error', text: said || `Cloud Sync failed (HTTP ${r ? r.status : 0}).` };
}

/* "tavora-sync-2026-03-14-092653.json" from the export's "exportedAt". */
export function exportFileName(exportedAt) {
  const stamp = String(exportedAt || '').replace(/[^0-9]/g, '');
  const when = stamp.length === 14 ? `${stamp.slice(0, 4)}-${stamp.slice(4, 6)}-${stamp.slice(6, 8)}-${stamp.slice(8)}` : 'export';
  return `tavora-sync-${when}.json`;
}

/* The actions of an imported file: a list of actions, or an object with an "actions" list.
 * {actions} or {error}. */
export function importActionsOf(text) {
  let doc;
  try { doc = JSON.parse(text); } catch { return { error: 'The file is not a JSON document.' }; }
  const actions = Array.isArray(doc) ? doc : (doc && typeof doc === 'object' ? doc.actions : undefined);
  if (!Array.isArray(actions)) return { error: 'The file holds no "actions" list to import.' };
  return { actions };
}

/* SVG path data of a QR code's dark modules: one unit square per module, column as x, row as y. */
export function qrPathData(size, isDark) {
  let d = '';
  for (let row = 0; row < size; row++) for (let col = 0; col < size; col++) if (isDark(row, col)) d += `M${col} ${row}h1v1h-1z`;
  return d;
}
