/* What a staff member may see and do, from the access configuration. Pure: the shell passes in the
 * screen registry. The server's checks are what refuse; these only shape the screens. */

/* The screen sets a role's "allowedViews" may name. "0" is what the read-only viewer role is
 * stored with: it stands for the screens a viewer inspects. The lists come from each screen's
 * `sets` in the registry. */
export const SCREEN_SETS = { __preset_frontdesk__: 'frontdesk', __preset_finance__: 'finance', 0: 'viewer' };

const same = (a, b) => String(a || '').toLowerCase() === String(b || '').toLowerCase();

/* Permissions added after the first release, with the preset roles that grant them. A role or
 * user saved before they existed lacks the member: it then holds the preset's grant for its role
 * id, as the server decides. */
const LATER_PERMISSIONS = { canRefund: ['admin', 'manager'], canDiscount: ['admin', 'manager'] };

function grantIn(actions, permission, roleId) {
  const presets = LATER_PERMISSIONS[permission];
  if (presets && !Object.hasOwn(actions, permission)) return presets.some((id) => same(id, roleId));
  return actions[permission] === true;
}

export function roleOf(cfg, user) {
  return ((cfg && cfg.roles) || []).find((r) => same(r.id, user && user.roleId)) || null;
}

/* Mirrors the server's permission test, so a form the user may not send is shown read-only. */
export function hasPermission(cfg, user, permission) {
  if (!cfg || !cfg.enabled) return true;
  if (!user || user.active === false) return false;
  const role = roleOf(cfg, user);
  if ((role && role.fullAccess) || same(user.roleId, 'admin')) return true;
  if (user.useCustomPermissions && user.actions && typeof user.actions === 'object') return grantIn(user.actions, permission, user.roleId);
  return !!(role && role.actions && typeof role.actions === 'object' && grantIn(role.actions, permission, user.roleId));
}

/* Mirrors the server's gate for the need a route declares ("open", "read", "read-private",
 * "create", "edit", "delete", "export", "settings", "users", "refund", "discount"), so a control whose route would be
 * refused is not offered. */
export function meetsNeed(cfg, user, need) {
  if (need === 'open' || !cfg || !cfg.enabled) return true;
  if (!user) return false;
  const has = (permission) => hasPermission(cfg, user, permission);
  switch (need) {
    case 'read': case 'read-private': return true;
    case 'create': case 'edit': return has('canCreate') || has('canEdit');
    case 'delete': return has('canDelete');
    case 'export': return has('canExport') || has('canManageSettings');
    case 'settings': return has('canManageSettings');
    case 'users': return has('canManageUsers');
    case 'refund': return has('canRefund');
    case 'discount': return has('canDiscount');
    default: return false;
  }
}

/* The ids of the screens the user may open, in registry order. Access off: all of them. Signed
 * out while access is on: only the dashboard (which then asks for sign-in). A suite screen (one
 * with a `suiteTab`) follows the "allowedSuiteTabs" list, the salon screens "allowedViews". */
export function allowedScreens(cfg, user, screens) {
  const all = screens.map((s) => s.id);
  if (!cfg || !cfg.enabled) return all;
  if (!user) return ['dashboard'];
  const role = roleOf(cfg, user);
  if ((role && role.fullAccess) || same(user.roleId, 'admin')) return all;
  const listOf = (key) => ((user.useCustomPermissions && user[key]) || (role && role[key]) || ['*']).map(String);
  const views = listOf('allowedViews'), tabs = listOf('allowedSuiteTabs');
  return all.filter((id) => {
    const screen = screens.find((s) => s.id === id);
    if (id === 'dashboard') return true;
    if (screen.suiteTab) return tabs.includes('*') || tabs.includes(screen.suiteTab);
    if (views.includes('*') || views.includes(id)) return true;
    return views.some((n) => SCREEN_SETS[n] && (screen.sets || []).includes(SCREEN_SETS[n]));
  });
}
