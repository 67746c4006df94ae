/* Pure helpers of the Hardware screen: the kept scan as the screen reads it, and the printers a
 * print can be sent to. */

/* The last scan the server keeps (the "hardware" member of the info answer). Before the first
 * scan since the program started it has no "scannedAt"; lists that are not arrays read as empty. */
export function scanOf(hardware) {
  const h = hardware && typeof hardware === 'object' ? hardware : {};
  const list = (v) => (Array.isArray(v) ? v.filter((x) => x && typeof x === 'object') : []);
  return { scannedAt: typeof h.scannedAt === 'string' ? h.scannedAt : '', printers: list(h.printers), modems: list(h.modems) };
}

/* The printers a job can go to: the system's default queue (an empty name), then the scanned
 * printers in the scheduler's order, then the saved receipt printer when the last scan did not
 * find it (so a choice is never dropped silently). Each is {name, label}. */
export function printerChoices(scan, savedPrinter) {
  const saved = String(savedPrinter || '').trim();
  const names = [];
  for (const p of scan.printers) if (typeof p.name === 'string' && !names.includes(p.name)) names.push(p.name);
  const out = [{ name: '', label: 'System default printer' }];
  for (const name of names) out.push({ name, label: name });
  if (saved && !names.includes(saved)) out.push({ name: saved, label: `${saved} (not found in the last scan)` });
  return out;
}
