// The dashboard's set-up list of a new shop: its ticks are kept by the server, it stays until every
// step is done, and it links a role only to the screens that role can open.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { DESKTOP, collectPageErrors, launchBrowser, postJson, signInOnPage, startServer, turnOnStaffAccess } from './harness.mjs';

const skip = process.env.TAVORA_TEST_URL ? 'needs fresh shops of its own (TAVORA_TEST_URL is set)' : false;
const STEPS = 5;

let browser;
const servers = [];
const errors = [];

before(async () => { if (!skip) browser = await launchBrowser(); });
after(async () => {
  await browser?.close();
  for (const s of servers) await s.stop();
});

async function freshShop() {
  const server = await startServer();
  servers.push(server);
  return server;
}
/* A page in a browser context of its own: nothing kept in another page's storage reaches it. */
async function pageOf(server) {
  const context = await browser.newContext({ viewport: DESKTOP });
  const page = await context.newPage();
  collectPageErrors(page, errors);
  await page.goto(server.url);
  return page;
}
async function dashboardOf(server) {
  const page = await pageOf(server);
  await page.locator('#view-dashboard').waitFor();
  return page;
}
const steps = (page) => page.locator('#view-dashboard [data-r="checklist"] li');
const ticked = (page) => steps(page).evaluateAll((lis) => lis.map((li) => li.classList.contains('on')));

test('the shop type stays ticked in every browser, and the list stays until every step is done', { skip }, async () => {
  const server = await freshShop();
  const owner = await dashboardOf(server);
  await steps(owner).nth(STEPS - 1).waitFor();
  assert.deepEqual(await ticked(owner), [false, false, false, false, false]);

  await owner.locator('#nav a[data-view="settings"]').click();
  await owner.locator('#view-settings [data-preset="barbershop"]').click();
  await owner.locator('#view-settings').getByText('Barbershop preset applied.').waitFor();
  // Another browser at the counter sees the step done: the server keeps it, not this browser.
  const other = await dashboardOf(server);
  await other.locator('#view-dashboard [data-r="checklist"] li:nth-child(2).on').waitFor();

  // Saving the shop details ticks their step; the steps still to do keep the list on screen.
  const form = owner.locator('#settings-form');
  await form.locator('[name="salonName"]').fill('Kinyozi Bora');
  await form.locator('[name="addressLine"]').fill('Moi Avenue 12, Nairobi');
  await form.getByRole('button', { name: 'Save settings' }).click();
  await form.getByText('Settings saved.').waitFor();
  await owner.locator('#nav a[data-view="dashboard"]').click();
  await owner.locator('#view-dashboard [data-r="checklist"] li.on').nth(1).waitFor();
  assert.deepEqual(await ticked(owner), [true, true, false, false, false]);

  await postJson(server.url, 'api/stylist', { stylistName: 'Otieno', chairNo: 'Chair 1' });
  await postJson(server.url, 'api/service', { serviceName: 'Skin Fade', priceKES: 800 });
  await owner.reload();
  await owner.locator('#view-dashboard [data-r="checklist"] li.on').nth(3).waitFor();
  assert.deepEqual(await ticked(owner), [true, true, true, true, false]);

  await postJson(server.url, 'api/product', { productName: 'Beard Oil', sellingPriceKES: 900, stockQty: 4 });
  await owner.reload();
  await owner.locator('#view-dashboard').getByText('Beard Oil').first().waitFor();
  assert.equal(await steps(owner).count(), 0);
  await owner.context().close();
  await other.context().close();
});

test('a viewer sees the steps without links to screens it cannot open', { skip }, async () => {
  const server = await freshShop();
  await turnOnStaffAccess(server.url, '2468', [['Viewer Val', 'val', 'viewer', '1357']]);

  // Signed out, the page asks for a sign-in before it shows the salon.
  const page = await pageOf(server);
  await signInOnPage(page, 'Viewer Val', 'val', '1357');
  await steps(page).nth(STEPS - 1).waitFor();
  await page.locator('#view-dashboard .milestones li').first().waitFor();

  // The shop details are a step of Settings, which a viewer cannot open: words, no link.
  assert.equal(await steps(page).nth(0).locator('a').count(), 0);
  assert.match(await steps(page).nth(0).innerText(), /Shop details/);
  assert.equal(await steps(page).nth(2).locator('a').getAttribute('href'), '#catalogue');
  // No link on the dashboard (steps and milestones) leads to a screen missing from the menu.
  const menu = await page.locator('#nav a:not([hidden])').evaluateAll((as) => as.map((a) => '#' + a.dataset.view));
  const links = await page.locator('#view-dashboard a[href^="#"]').evaluateAll((as) => as.map((a) => a.getAttribute('href')));
  assert.ok(links.length > 0);
  for (const href of links) assert.ok(menu.includes(href), `${href} is not in the viewer's menu ${menu}`);
  await page.context().close();
  assert.deepEqual(errors, []);
});
