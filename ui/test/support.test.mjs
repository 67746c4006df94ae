import assert from 'node:assert/strict';
import { test } from 'node:test';
import { checkResult, queueReport, reportOf, ticketOutcome, ticketsOf, updateOf } from '../src/lib/support.js';

test('the update block: defaults, status words and the restart flag only when true', () => {
  assert.deepEqual(updateOf(undefined), { status: 'up_to_date', statusText: 'Up to date', currentVersion: '', latestVersion: '', releaseNotes: '', readyToRestart: false, checksDone: 0 });
  const ready = updateOf({ status: 'ready_to_restart', currentVersion: '1.2.0', latestVersion: '1.3.0', releaseNotes: '<b>x</b>', readyToRestart: true });
  assert.equal(ready.readyToRestart, true);
  assert.equal(ready.releaseNotes, '<b>x</b>');
  assert.equal(updateOf({ readyToRestart: 'true' }).readyToRestart, false);
  assert.equal(updateOf({ status: 'offline' }).statusText, 'The update service cannot be reached');
  assert.deepEqual([updateOf({ checksDone: 3 }).checksDone, updateOf({ checksDone: '3' }).checksDone], [3, 0]);
});

test('the result of a check asked for, by what it found', () => {
  const of = (status) => checkResult(updateOf({ status, currentVersion: '1.2.0', latestVersion: '1.3.0' }));
  const cases = [
    ['up_to_date', 'ok', 'Up to date: version 1.2.0 is installed.'],
    ['ready_to_restart', 'ok', 'Version 1.3.0 is downloaded and verified. Restart to update.'],
    ['announced', 'info', 'Version 1.3.0 is announced, but no download is offered yet. Check again later.'],
    ['offline', 'error', 'The update service cannot be reached. Check the internet connection, then check again.'],
    ['later', 'info', 'The check has ended: later.'],
  ];
  for (const [status, kind, text] of cases) assert.deepEqual(of(status), { text, kind }, status);
});

test('tickets and what the user is told after sending one', () => {
  assert.deepEqual(ticketsOf({}), []);
  assert.deepEqual(ticketsOf([{ ticketRef: 'A' }, null, 'x']), [{ ticketRef: 'A' }]);
  assert.equal(ticketOutcome({ synced: true, ticketRef: 'TCK-9' }), 'Ticket TCK-9 was sent to support.');
  assert.match(ticketOutcome({ synced: false, ticketRef: 'TCK-LOCAL-101010' }), /^Ticket TCK-LOCAL-101010 is saved on this PC/);
});

test('unsent error reports: the newest 20 are kept', () => {
  let queue = [];
  for (let i = 0; i < 25; i++) queue = queueReport(queue, { n: i });
  assert.equal(queue.length, 20);
  assert.equal(queue[0].n, 5);
  assert.equal(queue.at(-1).n, 24);
  assert.deepEqual(queueReport('bad', { n: 1 }), [{ n: 1 }]);
});

test('an error report from an Error, a plain value or nothing', () => {
  const r = reportOf(new TypeError('boom'), 'checkout', 'http://x/#checkout', 'UA');
  assert.equal(r.section, 'checkout');
  assert.equal(r.error_message, 'boom');
  assert.match(r.error_stack, /TypeError: boom/);
  assert.deepEqual(reportOf(undefined, '', '', ''), { section: 'workspace', error_message: 'Unexpected display issue', error_stack: '', url: '', user_agent: '' });
  assert.equal(reportOf('x'.repeat(900), 's', '', '').error_message.length, 500);
});
