import assert from 'node:assert/strict';
import { test } from 'node:test';
import { linesLeft, methodOfSale, refundLines, refundNumbers } from '../src/lib/refunds.js';

const SOLD = [
  { kind: 'service', name: 'Box Braids', qty: 1 },
  { kind: 'product', name: 'Argan Hair Oil', qty: 3 },
  { kind: 'product', name: 'Argan Hair Oil', qty: 2 }, // the same product on a second line
];

test('what is left of each line once the credit notes are taken off', () => {
  const table = [
    // [refunded lines, left per line]
    [[], [1, 3, 2]],
    [[{ kind: 'product', name: 'Argan Hair Oil', qty: 1 }], [1, 2, 2]],
    [[{ kind: 'product', name: 'Argan Hair Oil', qty: 4 }], [1, 0, 1]], // a whole remainder runs on to the next line
    [[{ kind: 'service', name: 'Argan Hair Oil', qty: 1 }, { kind: 'service', name: 'Box Braids', qty: 1 }], [0, 3, 2]], // kinds are told apart
  ];
  for (const [refunded, left] of table) assert.deepEqual(linesLeft(SOLD, refunded).map((l) => l.left), left, JSON.stringify(refunded));
  assert.deepEqual(linesLeft(SOLD, []).map((l) => l.index), [0, 1, 2]);
});

test('the request names the lines only when the refund is not the whole remainder', () => {
  const lines = linesLeft(SOLD, [{ kind: 'product', name: 'Argan Hair Oil', qty: 1 }]);
  assert.equal(refundLines(lines, { 0: 1, 1: 2, 2: 2 }), null);
  assert.deepEqual(refundLines(lines, { 0: 0, 1: 1, 2: 2 }), [{ index: 1, quantity: 1 }, { index: 2, quantity: 2 }]);
  assert.deepEqual(refundLines(lines, { 0: 0, 1: 0, 2: 0 }), []);
  // Nothing left anywhere: the server is asked for the remainder and answers that nothing is left.
  assert.equal(refundLines(linesLeft(SOLD.slice(0, 1), [SOLD[0]]), { 0: 0 }), null);
});

test('credit notes listed on a receipt, and the refund method of a sale', () => {
  const text = 'Change Returned: KES 0.00 REFUNDED CRN-2026-0001 KES 800.00REFUNDED CRN-2026-0012 KES 1,200.00 REFUNDED CRN-2026-0001 KES 800.00';
  assert.deepEqual(refundNumbers(text), ['CRN-2026-0001', 'CRN-2026-0012']);
  assert.deepEqual(['M-Pesa', 'Card', 'Cash', 'Split', ''].map(methodOfSale), ['mpesa', 'card', 'cash', 'cash', 'cash']);
});
