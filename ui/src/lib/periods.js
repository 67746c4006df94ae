/* Periods of days for the reports, as "yyyy-mm-dd" texts of the shop's calendar, both ends
 * included: the quick choices worked out from a given today, and the file names an export of a
 * period writes. Pure, so node:test covers it. */
import { addDays, dateText } from './format.js';

export const QUICK_PERIODS = [['today', 'Today'], ['yesterday', 'Yesterday'], ['this_week', 'This week'],
  ['this_month', 'This month'], ['last_month', 'Last month']];

const partsOf = (text) => text.split('-').map(Number);
/* The date of day `day` of month `month` (1-12) of `year`; the Date constructor carries a month
 * below 1 into the year before and day 0 back to the last day of the month before. */
const dayOf = (year, month, day) => dateText(new Date(year, month - 1, day));

/* Days since the Monday that starts the week of the date (weeks run Monday to Sunday). */
function daysSinceMonday(text) {
  const [y, m, d] = partsOf(text);
  return (new Date(y, m - 1, d).getDay() + 6) % 7;
}

/* The period of a quick choice on the day `today`: {from, to}; null for an unknown choice. */
export function quickPeriod(choice, today) {
  const [year, month] = partsOf(today);
  switch (choice) {
    case 'today': return { from: today, to: today };
    case 'yesterday': { const day = addDays(today, -1); return { from: day, to: day }; }
    case 'this_week': return { from: addDays(today, -daysSinceMonday(today)), to: today };
    case 'this_month': return { from: dayOf(year, month, 1), to: today };
    case 'last_month': return { from: dayOf(year, month - 1, 1), to: dayOf(year, month, 0) };
    default: return null;
  }
}

/* The files an export of the period writes: "<kind>_<from>_<to>.html" per report kind, then the
 * sales spreadsheet "salon_sales_<from>_<to>.csv". */
export const periodFileNames = (kinds, { from, to }) =>
  [...kinds.map((kind) => `${kind}_${from}_${to}.html`), `salon_sales_${from}_${to}.csv`];
