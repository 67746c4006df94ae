import assert from 'node:assert/strict';
import { test } from 'node:test';
import { amountDue, discountKES, discountRequest, evenShares, priceChanged, shareSum, withAnotherShare } from '../src/lib/bill.js';

test('a price needs a reason only when it differs from the catalogue\'s', () => {
  const table = [
    // [typed, catalogue, changed]
    ['', 800, false], ['0', 800, false], ['800', 800, false], ['800.004', 800, false],
    ['750', 800, true], ['800.01', 800, true], ['1200.5', 1200, true],
  ];
  for (const [typed, catalogue, changed] of table) assert.equal(priceChanged(typed, catalogue), changed, `${typed} against ${catalogue}`);
});

test('the discount in money, the bill after it and the amount due with tips', () => {
  const table = [
    // [discount, subtotal, discountKES]
    [{ mode: 'percent', value: '10' }, 2000, 200],
    [{ mode: 'percent', value: '12.5' }, 333.33, 41.67],
    [{ mode: 'amount', value: '150' }, 2000, 150],
    [{ mode: 'amount', value: '' }, 2000, 0],
    [{ mode: 'percent', value: '120' }, 2000, 2000], // refused by the server; never shown above the bill
    [{ mode: 'amount', value: '2500' }, 2000, 2000],
  ];
  for (const [discount, subtotal, expected] of table) assert.equal(discountKES(discount, subtotal), expected, JSON.stringify(discount));
  const tips = [{ stylistId: '1', amount: '100' }, { stylistId: '2', amount: '50.5' }, { stylistId: '', amount: '' }];
  assert.deepEqual(amountDue(2000, { mode: 'percent', value: '10' }, tips), { subtotal: 2000, discount: 200, bill: 1800, tips: 150.5, due: 1950.5 });
});

test('the discount is sent as a percentage or an amount with its reason, or not at all', () => {
  assert.deepEqual(discountRequest({ mode: 'percent', value: '10', reason: ' Loyal client ' }), { percent: 10, reason: 'Loyal client' });
  assert.deepEqual(discountRequest({ mode: 'amount', value: '150.5', reason: '' }), { amountKES: 150.5, reason: '' });
  assert.equal(discountRequest({ mode: 'amount', value: '0', reason: 'x' }), null);
});

test('shares split evenly until someone sets them; a new stylist then takes what is left', () => {
  assert.deepEqual(evenShares(3), [34, 33, 33]);
  assert.deepEqual(evenShares(6), [17, 17, 17, 17, 16, 16]);
  const two = [{ stylistId: '1', pct: 50 }, { stylistId: '2', pct: 50 }];
  const three = withAnotherShare(two, '3');
  assert.deepEqual(three.map((s) => [s.stylistId, s.pct]), [['1', 34], ['2', 33], ['3', 33]]);
  const set = withAnotherShare([{ stylistId: '1', pct: '60' }, { stylistId: '2', pct: '30' }], '');
  assert.deepEqual(set.map((s) => Number(s.pct)), [60, 30, 10]);
  assert.equal(shareSum(withAnotherShare([{ stylistId: '1', pct: '70' }, { stylistId: '2', pct: '40' }], '')), 110); // nothing left: 0
});
