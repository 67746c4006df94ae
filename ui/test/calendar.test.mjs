import assert from 'node:assert/strict';
import { test } from 'node:test';
import { calendarLanes } from '../src/lib/calendar.js';

const span = (start, minutes) => ({ start, end: start + minutes });

test('blocks that would be drawn over each other share the column in lanes', () => {
  const cases = [
    ['apart', [span(600, 45), span(700, 30)], [[0, 1], [0, 1]]],
    ['overlapping', [span(600, 45), span(630, 20)], [[0, 2], [1, 2]]],
    // Only the drawn length (40 minutes at least) makes these touch.
    ['short, back to back', [span(840, 20), span(860, 20)], [[0, 2], [1, 2]]],
    ['end meets start', [span(600, 45), span(645, 45)], [[0, 1], [0, 1]]],
    // A lane freed inside a group is used again; the group keeps its three lanes.
    ['chain', [span(600, 120), span(610, 30), span(620, 30), span(650, 30)], [[0, 3], [1, 3], [2, 3], [1, 3]]],
    ['order given is kept', [span(630, 20), span(600, 45)], [[1, 2], [0, 2]]],
  ];
  for (const [why, spans, expected] of cases) {
    assert.deepEqual(calendarLanes(spans, 40).map((l) => [l.lane, l.lanes]), expected, why);
  }
});
