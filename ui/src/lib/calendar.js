/* The day calendar's layout, pure so node:test covers it. */

/* Lanes for the blocks of one calendar column, so no block is drawn over another. `spans` holds
 * each block's {start, end} in minutes since midnight; a block is drawn at least `minMinutes`
 * long, so short ones stay readable and still never cover the next. Blocks whose drawn spans
 * touch form a group that shares the column's width: each gets {lane, lanes}, in the order
 * given, lane counted from 0 and lanes the group's number of lanes. */
export function calendarLanes(spans, minMinutes) {
  const drawnEnd = (s) => Math.max(s.end, s.start + minMinutes);
  const order = spans.map((s, i) => i).sort((a, b) => spans[a].start - spans[b].start || drawnEnd(spans[b]) - drawnEnd(spans[a]));
  const out = spans.map(() => ({ lane: 0, lanes: 1 }));
  let group = [], laneEnds = [], groupEnd = -Infinity;
  const closeGroup = () => {
    for (const i of group) out[i].lanes = laneEnds.length;
    group = [];
    laneEnds = [];
  };
  for (const i of order) {
    const s = spans[i];
    if (s.start >= groupEnd) closeGroup();
    let lane = laneEnds.findIndex((end) => end <= s.start);
    if (lane < 0) lane = laneEnds.push(0) - 1;
    laneEnds[lane] = drawnEnd(s);
    out[i].lane = lane;
    group.push(i);
    groupEnd = group.length === 1 ? drawnEnd(s) : Math.max(groupEnd, drawnEnd(s));
  }
  closeGroup();
  return out;
}
