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

/* What a request names of the period: nothing for today alone, which the server reads as today
 * (its export keeps the undated file names and the spreadsheet every sale, as before a period
 * could be chosen); else both dates. */
export const periodQuery = (period, today) =>
  (period.from === today && period.to === today ? {} : { from: period.from, to: period.to });

/* The files an export without a period writes: today's reports and every sale. */
export const TODAY_FILES = ['1_daily_closing.html', '2_stylist_commissions.html', '3_top_services_retail.html', '4_client_summary.html', 'salon_sales_summary.csv'];

/* The files an export of the period writes: "<kind>_<from>_<to>.html" per report kind, then the
 * sales spreadsheet "salon_sales_<from>_<to>.csv". */
export const periodFileNames = (kinds, { from, to }) =>
  [...kinds.map((kind) => `${kind}_${from}_${to}.html`), `salon_sales_${from}_${to}.csv`];
