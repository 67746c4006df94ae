import assert from 'node:assert/strict';
import { test } from 'node:test';
import { addDays, draftFromText, endsBefore, fileNameOf, inUse, matches, minutesOf, money, overlapping, quickCash, round2, stockAdvice, stockShortfalls } from '../src/lib/format.js';

test('money and rounding', () => {
  for (const [value, text] of [[0, 'KES 0.00'], [1250.5, 'KES 1,250.50'], [-3, '-KES 3.00'], [-0.001, 'KES 0.00'], ['x', 'KES 0.00']]) {
    assert.equal(money(value), text, String(value));
  }
  assert.equal(round2(1.005), 1.01);
  assert.equal(round2(0.1 + 0.2), 0.3);
});

test('quick cash: exact, then the next 100, 500 and 1,000 without repeats', () => {
  assert.deepEqual(quickCash(1550), [1550, 1600, 2000]);
  assert.deepEqual(quickCash(1234.5), [1234.5, 1300, 1500, 2000]);
  assert.deepEqual(quickCash(1000), [1000, 1100, 1500, 2000]);
  assert.deepEqual(quickCash(0), []);
});

test('dates step across months, years and leap days', () => {
  assert.equal(addDays('2026-12-31', 1), '2027-01-01');
  assert.equal(addDays('2028-03-01', -1), '2028-02-29');
  assert.equal(addDays('2026-03-29', 1), '2026-03-30');
});

test('an appointment is past once it would be over', () => {
  const now = new Date(2026, 11, 15, 10, 30); // 15 December 2026, 10:30
  const cases = [
    ['2020-01-01', '10:00', 45, true],
    ['2026-12-15', '09:00', 45, true],
    ['2026-12-15', '09:45', 45, true], // ends now
    ['2026-12-15', '10:00', 45, false], // under way: a walk-in written down late
    ['2026-12-14', '', 45, true],
    ['2026-12-15', '', 45, false],
    ['2026-12-16', '08:00', 45, false],
    ['', '10:00', 45, false],
    ['15/12/2026', '08:00', 45, false],
  ];
  for (const [date, time, minutes, past] of cases) assert.equal(endsBefore(date, time, minutes, now), past, `${date} ${time}`);
});

test('an appointment overlaps the same stylist\'s open booking of the same day only', () => {
  const held = [
    { id: 1, stylistId: 3, bookingDate: '2026-12-15', bookingTime: '10:00', durationMins: 90, status: 'BOOKED' },
    { id: 2, stylistId: 3, bookingDate: '2026-12-15', bookingTime: '14:00', durationMins: 30, status: 'CANCELLED' },
    { id: 3, stylistId: 4, bookingDate: '2026-12-15', bookingTime: '10:00', durationMins: 60, status: 'IN_CHAIR' },
  ];
  const at = (time, extra) => overlapping(held, { stylistId: '3', bookingDate: '2026-12-15', bookingTime: time, durationMins: 45, ...extra }).map((b) => b.id);
  assert.deepEqual(at('11:00'), [1]);
  assert.deepEqual(at('09:15'), [], 'ends at 10:00 sharp');
  assert.deepEqual(at('11:30'), [], 'starts as the other ends');
  assert.deepEqual(at('14:00'), [], 'a cancelled booking frees the chair');
  assert.deepEqual(at('11:00', { bookingDate: '2026-12-16' }), []);
  assert.deepEqual(at(''), []);
  assert.equal(minutesOf('09:05'), 545);
});

test('stock shortfalls add up the lines of one product', () => {
  const products = [{ id: 7, productName: 'Argan Oil', stockQty: 2 }, { id: 8, productName: 'Comb', stockQty: 10 }];
  assert.deepEqual(stockShortfalls([{ productId: '7', qty: 1 }, { productId: '7', qty: 2 }, { productId: '8', qty: 3 }], products),
    [{ name: 'Argan Oil', want: 3, left: 2 }]);
  assert.deepEqual(stockShortfalls([{ productId: '7', qty: 2 }], products), []);
});

test('stock advice says what to do instead of charging', () => {
  const oil = { name: 'Argan Oil', want: 3, left: 2 }, comb = { name: 'Comb', want: 1, left: 0 };
  assert.equal(stockAdvice([oil], false), 'Argan Oil: 3 on the bill but only 2 left on the shelf. The sale cannot go through like this: ' +
    'reduce Argan Oil to 2, or ask someone who may restock (the owner or a manager) to add the stock first.');
  assert.equal(stockAdvice([oil, comb], true), 'Argan Oil: 3 on the bill but only 2 left on the shelf. Comb: 1 on the bill but only 0 left on the shelf. ' +
    'The sale cannot go through like this: reduce Argan Oil to 2 and remove Comb, or add the stock in the Catalogue first.');
  assert.equal(stockAdvice([], true), '');
});

test('search matches every word in any order and case; file names are safe', () => {
  assert.equal(matches('Skin Fade Barbering SF01', 'fade skin'), true);
  assert.equal(matches('Skin Fade', 'braids'), false);
  assert.equal(matches('anything', '  '), true);
  assert.equal(fileNameOf('Daily closing 2026-12-15', 'html'), 'daily-closing-2026-12-15.html');
  assert.equal(fileNameOf('../..', 'csv'), 'document.csv');
});

test('retired entries are left out of what can be chosen', () => {
  const list = [{ id: 1, active: 1 }, { id: 2, active: 0 }, { id: 3, active: true }, { id: 4, active: false }, { id: 5 }];
  assert.deepEqual(inUse(list).map((x) => x.id), [1, 3, 5]);
});

test('a new client typed in the client box starts with the name or the phone', () => {
  const cases = [
    ['Wanjiru Kamau', { name: 'Wanjiru Kamau', phone: '' }],
    [' 0722 000 111 ', { name: '', phone: '0722 000 111' }],
    ['+254-722-000111', { name: '', phone: '+254-722-000111' }],
    ['07', { name: '07', phone: '' }],
    ['Agent 47', { name: 'Agent 47', phone: '' }],
    ['', { name: '', phone: '' }],
  ];
  for (const [typed, draft] of cases) assert.deepEqual(draftFromText(typed), draft, typed);
});
