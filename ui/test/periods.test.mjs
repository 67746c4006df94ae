import assert from 'node:assert/strict';
import { test } from 'node:test';
import { periodFileNames, periodQuery, quickPeriod } from '../src/lib/periods.js';

test('quick periods from a given today, across month, year and leap-day ends', () => {
  const table = [
    // [today, choice, from, to]
    ['2026-12-17', 'today', '2026-12-17', '2026-12-17'],
    ['2027-01-01', 'yesterday', '2026-12-31', '2026-12-31'],
    ['2026-12-17', 'this_week', '2026-12-14', '2026-12-17'], // a Thursday: from Monday
    ['2026-12-14', 'this_week', '2026-12-14', '2026-12-14'], // a Monday starts its own week
    ['2026-12-20', 'this_week', '2026-12-14', '2026-12-20'], // a Sunday ends it
    ['2027-01-01', 'this_week', '2026-12-28', '2027-01-01'], // the week began last year
    ['2026-12-01', 'this_month', '2026-12-01', '2026-12-01'],
    ['2026-12-17', 'this_month', '2026-12-01', '2026-12-17'],
    ['2027-01-15', 'last_month', '2026-12-01', '2026-12-31'], // across New Year
    ['2028-03-31', 'last_month', '2028-02-01', '2028-02-29'], // a leap February
    ['2027-03-01', 'last_month', '2027-02-01', '2027-02-28'],
    ['2026-05-31', 'last_month', '2026-04-01', '2026-04-30'],
  ];
  for (const [today, choice, from, to] of table) assert.deepEqual(quickPeriod(choice, today), { from, to }, `${choice} on ${today}`);
  assert.equal(quickPeriod('fortnight', '2026-12-17'), null);
});

test('an export of a period names each file with its dates', () => {
  assert.deepEqual(periodFileNames(['daily_closing', 'stylist_statement'], { from: '2026-11-01', to: '2026-11-30' }),
    ['daily_closing_2026-11-01_2026-11-30.html', 'stylist_statement_2026-11-01_2026-11-30.html', 'salon_sales_2026-11-01_2026-11-30.csv']);
});

test('today alone is asked without dates; any other period with both', () => {
  const today = '2026-12-17';
  assert.deepEqual(periodQuery({ from: today, to: today }, today), {});
  assert.deepEqual(periodQuery({ from: '2026-12-16', to: '2026-12-16' }, today), { from: '2026-12-16', to: '2026-12-16' });
  assert.deepEqual(periodQuery({ from: '2026-12-01', to: today }, today), { from: '2026-12-01', to: today });
  assert.deepEqual(periodQuery({ from: today, to: '' }, today), { from: today, to: '' }); // half a period: the server refuses it
});
