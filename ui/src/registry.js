/* Every screen of the back office, in menu order. The navigation, the phone's bottom bar and the
 * screen sets of the staff roles are generated from this list: a new screen is one module and one
 * line here. `sets` names the role presets that include the screen ("frontdesk", "finance",
 * "viewer" for the read-only role); `primary` screens sit in the phone's bottom bar. A screen with a
 * `suiteTab` is shown by the roles' suite tab lists instead. */
import dashboard from './screens/dashboard.js';
import checkout from './screens/checkout.js';
import appointments from './screens/appointments.js';
import catalogue from './screens/catalogue.js';
import commissions from './screens/commissions.js';
import reports from './screens/reports.js';
import settings from './screens/settings.js';
import hardware from './screens/hardware.js';
import backups from './screens/backups.js';
import suite from './screens/suite.js';
import teamSync from './screens/team_sync.js';
import messaging from './screens/messaging.js';
import payments from './screens/payments.js';
import customers from './screens/customers.js';
import business from './screens/business.js';
import updates from './screens/updates.js';
import support from './screens/support.js';

export const SCREENS = [dashboard, checkout, appointments, catalogue, commissions, reports, settings, hardware,
  messaging, backups, suite, payments, customers, business, teamSync, updates, support];
export const screenById = (id) => SCREENS.find((s) => s.id === id);
