/* Pure helpers of the updates and support screens and of the error reporter. */

const STATUS_WORDS = {
  up_to_date: 'Up to date',
  checking: 'Checking for updates…',
  downloading: 'Downloading an update…',
  ready_to_restart: 'Update ready: restart to apply',
  offline: 'The update service cannot be reached',
  announced: 'A newer version is announced, without a download yet',
};

/* The "update" member of the info answer, with every member of the right type. */
export function updateOf(update) {
  const u = update && typeof update === 'object' ? update : {};
  const text = (v) => (typeof v === 'string' ? v : '');
  const status = text(u.status) || 'up_to_date';
  return {
    status,
    statusText: STATUS_WORDS[status] || status,
    currentVersion: text(u.currentVersion),
    latestVersion: text(u.latestVersion) || text(u.currentVersion),
    releaseNotes: text(u.releaseNotes),
    readyToRestart: u.readyToRestart === true,
    checksDone: Number.isInteger(u.checksDone) ? u.checksDone : 0,
  };
}

/* What a check asked for on the Updates screen found, once it has ended: {text, kind}. */
export function checkResult(u) {
  switch (u.status) {
    case 'up_to_date': return { text: `Up to date: version ${u.currentVersion} is installed.`, kind: 'ok' };
    case 'ready_to_restart': return { text: `Version ${u.latestVersion} is downloaded and verified. Restart to update.`, kind: 'ok' };
    case 'announced': return { text: `Version ${u.latestVersion} is announced, but no download is offered yet. Check again later.`, kind: 'info' };
    case 'offline': return { text: 'The update service cannot be reached. Check the internet connection, then check again.', kind: 'error' };
    default: return { text: `The check has ended: ${u.statusText}.`, kind: 'info' };
  }
}

/* The stored tickets, newest first as kept, without entries that are not objects. */
export function ticketsOf(tickets) {
  return Array.isArray(tickets) ? tickets.filter((t) => t && typeof t === 'object') : [];
}

/* What the user is told after sending a ticket. */
export function ticketOutcome(answer) {
  const ref = String((answer && answer.ticketRef) || '');
  return answer && answer.synced
    ? `Ticket ${ref} was sent to support.`
    : `Ticket ${ref} is saved on this PC and will be sent to support when the internet is back.`;
}

export const MAX_QUEUED_REPORTS = 20;

/* The queue of unsent error reports with one more at its end; the oldest go beyond the cap. */
export function queueReport(queue, report, cap = MAX_QUEUED_REPORTS) {
  const list = Array.isArray(queue) ? queue.slice() : [];
  list.push(report);
  return list.slice(Math.max(0, list.length - cap));
}

/* An error report from an uncaught error or rejection, in the members the server reads. */
export function reportOf(error, section, url, userAgent) {
  const e = error instanceof Error ? error : null;
  const message = e ? e.message : String(error == null ? '' : error);
  return {
    section: section || 'workspace',
    error_message: message.slice(0, 500) || 'Unexpected display issue',
    error_stack: String((e && e.stack) || '').slice(0, 4000),
    url: String(url || '').slice(0, 500),
    user_agent: String(userAgent || '').slice(0, 300),
  };
}
