/* The shell reports its own uncaught errors to the vendor through the salon server. Reports that
 * cannot be sent now wait in this browser (the newest 20) and go out later. */
import { queueReport, reportOf } from './support.js';
import { app } from './state.js';

const QUEUE_KEY = 'tavora.errorReports';
const RETRY_MS = 60000;

function readQueue() {
  try { return JSON.parse(localStorage.getItem(QUEUE_KEY) || '[]'); } catch { return []; }
}
function writeQueue(queue) {
  try { localStorage.setItem(QUEUE_KEY, JSON.stringify(queue)); } catch { /* storage full or off */ }
}

/* True when the server passed the report on. Sent without the session token: the route is open. */
async function send(report) {
  try {
    const res = await fetch('/api/tavora/error-report', {
      method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(report), cache: 'no-store',
    });
    const data = await res.json();
    return !!(data && data.sent);
  } catch { return false; }
}

let flushing = false;
async function flush() {
  if (flushing) return;
  flushing = true;
  try {
    let queue = readQueue();
    while (queue.length && (await send(queue[0]))) {
      queue = readQueue().slice(1);
      writeQueue(queue);
    }
  } finally { flushing = false; }
}

async function report(error) {
  const entry = reportOf(error, app.current, location.href, navigator.userAgent);
  if (!(await send(entry))) writeQueue(queueReport(readQueue(), entry));
}

export function startErrorReports() {
  window.addEventListener('error', (e) => { report(e.error || e.message); });
  window.addEventListener('unhandledrejection', (e) => { report(e.reason); });
  window.addEventListener('online', flush);
  setInterval(flush, RETRY_MS);
  flush();
}
