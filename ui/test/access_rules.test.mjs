import assert from 'node:assert/strict';
import { test } from 'node:test';
import { allowedScreens, hasPermission, meetsNeed } from '../src/lib/access_rules.js';

// The registry's shape, without the DOM: ids with their role sets.
const SCREENS = [
  { id: 'dashboard', sets: ['frontdesk', 'finance', 'viewer'] }, { id: 'checkout', sets: ['frontdesk'] },
  { id: 'appointments', sets: ['frontdesk', 'viewer'] }, { id: 'catalogue', sets: ['finance', 'viewer'] },
  { id: 'commissions', sets: ['finance'] }, { id: 'reports', sets: ['frontdesk', 'finance', 'viewer'] },
  { id: 'settings', sets: [] }, { id: 'hardware', sets: [], suiteTab: 'hardware' }, { id: 'suite', sets: [] },
];
const ROLES = [
  { id: 'admin', fullAccess: true, allowedViews: ['*'], allowedSuiteTabs: ['*'], actions: {} },
  { id: 'manager', fullAccess: false, allowedViews: ['*'], allowedSuiteTabs: ['customers', 'hardware', 'backups'], actions: { canCreate: true } },
  { id: 'cashier', fullAccess: false, allowedViews: ['__preset_frontdesk__'], allowedSuiteTabs: ['customers', 'hardware'], actions: { canCreate: true, canPrint: true } },
  { id: 'accountant', fullAccess: false, allowedViews: ['__preset_finance__'], allowedSuiteTabs: ['customers', 'backups', 'about'], actions: { canExport: true } },
  { id: 'viewer', fullAccess: false, allowedViews: ['0'], allowedSuiteTabs: [], actions: {} },
];
const cfg = { enabled: true, roles: ROLES };
const user = (roleId, extra) => ({ id: 'u-' + roleId, roleId, active: true, ...extra });

test('screens per preset role, the viewer\'s stored "0" included; Hardware follows the suite tabs', () => {
  const table = [
    ['admin', ['dashboard', 'checkout', 'appointments', 'catalogue', 'commissions', 'reports', 'settings', 'hardware', 'suite']],
    ['manager', ['dashboard', 'checkout', 'appointments', 'catalogue', 'commissions', 'reports', 'settings', 'hardware', 'suite']],
    ['cashier', ['dashboard', 'checkout', 'appointments', 'reports', 'hardware']],
    ['accountant', ['dashboard', 'catalogue', 'commissions', 'reports']],
    ['viewer', ['dashboard', 'appointments', 'catalogue', 'reports']],
  ];
  for (const [role, screens] of table) assert.deepEqual(allowedScreens(cfg, user(role), SCREENS), screens, role);
});

test('access off shows everything; signed out with access on shows only the dashboard', () => {
  assert.equal(allowedScreens({ enabled: false, roles: ROLES }, null, SCREENS).length, 9);
  assert.deepEqual(allowedScreens(cfg, null, SCREENS), ['dashboard']);
  assert.deepEqual(allowedScreens(cfg, user('cashier', { useCustomPermissions: true, allowedViews: ['settings'] }), SCREENS), ['dashboard', 'settings', 'hardware']);
  assert.deepEqual(allowedScreens(cfg, user('cashier', { useCustomPermissions: true, allowedViews: ['settings'], allowedSuiteTabs: [] }), SCREENS), ['dashboard', 'settings']);
  // Naming the screen among the salon views does not open a suite screen.
  assert.deepEqual(allowedScreens(cfg, user('accountant', { useCustomPermissions: true, allowedViews: ['hardware'] }), SCREENS), ['dashboard']);
});

test('permissions follow the server\'s rules', () => {
  assert.equal(hasPermission(cfg, user('viewer'), 'canCreate'), false);
  assert.equal(hasPermission(cfg, user('cashier'), 'canCreate'), true);
  assert.equal(hasPermission(cfg, user('cashier', { active: false }), 'canCreate'), false);
  assert.equal(hasPermission(cfg, user('viewer', { useCustomPermissions: true, actions: { canCreate: true } }), 'canCreate'), true);
  assert.equal(hasPermission(cfg, { roleId: 'ADMIN' }, 'canManageUsers'), true);
  assert.equal(hasPermission({ enabled: false }, null, 'canCreate'), true);
  assert.equal(hasPermission(cfg, null, 'canCreate'), false);
});

test('route needs per role, as the server\'s gate decides them', () => {
  // The roles above were saved without canRefund and canDiscount: the presets' grants apply.
  const needs = ['open', 'read', 'create', 'delete', 'export', 'settings', 'users', 'refund', 'discount'];
  const table = [
    ['admin', 'YYYYYYYYY'],
    ['manager', 'YYY....YY'],
    ['cashier', 'YYY......'],
    ['accountant', 'YY..Y....'],
    ['viewer', 'YY.......'],
  ];
  for (const [role, allowed] of table) {
    assert.equal(needs.map((n) => (meetsNeed(cfg, user(role), n) ? 'Y' : '.')).join(''), allowed, role);
  }
  // Export is also open to whoever may manage the settings; unknown needs are refused.
  assert.equal(meetsNeed(cfg, user('viewer', { useCustomPermissions: true, actions: { canManageSettings: true } }), 'export'), true);
  assert.equal(meetsNeed(cfg, user('admin'), 'anything'), false);
  assert.equal(meetsNeed(cfg, null, 'read'), false);
  assert.equal(meetsNeed({ enabled: false }, null, 'export'), true);
});

test('refund and discount: a saved member decides, a missing one is the preset role\'s grant', () => {
  const withActions = (roleId, actions) => ({ enabled: true, roles: ROLES.map((r) => (r.id === roleId ? { ...r, actions } : r)) });
  const table = [
    // [who, config, permission, held]
    ['manager, member missing', cfg, user('manager'), 'canRefund', true],
    ['manager, refused on its role', withActions('manager', { canCreate: true, canRefund: false }), user('manager'), 'canRefund', false],
    ['manager role by another case', cfg, user('MANAGER'), 'canDiscount', true],
    ['cashier granted on its role', withActions('cashier', { canDiscount: true }), user('cashier'), 'canDiscount', true],
    ['cashier, custom grant', cfg, user('cashier', { useCustomPermissions: true, actions: { canRefund: true } }), 'canRefund', true],
    ['cashier, custom without the member', cfg, user('cashier', { useCustomPermissions: true, actions: {} }), 'canDiscount', false],
    ['manager, custom without the member', cfg, user('manager', { useCustomPermissions: true, actions: { canCreate: true } }), 'canDiscount', true],
    ['manager, custom refusal', cfg, user('manager', { useCustomPermissions: true, actions: { canDiscount: false } }), 'canDiscount', false],
    ['a role of the shop\'s own', { enabled: true, roles: [{ id: 'senior', actions: { canCreate: true } }] }, user('senior'), 'canRefund', false],
    ['an older permission stays off when missing', cfg, user('manager'), 'canDelete', false],
  ];
  for (const [who, config, someone, permission, held] of table) assert.equal(hasPermission(config, someone, permission), held, who);
});
