// First load of the salon front end in headless chromium: bytes transferred and the time from the
// start of navigation until the dashboard figures are on screen, with an empty cache (first visit)
// and with a warm cache (the font is cacheable for a day). Runs against the program in
// build-test/dist (or TAVORA_SALON_BIN / TAVORA_TEST_URL); needs tests/browser's npm packages.
//   node bench/ui_first_load.mjs [runs]
import { launchBrowser, startServer } from '../tests/browser/harness.mjs';

const runs = Number(process.argv[2]) || 10;
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

async function load(context, url) {
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send('Network.enable');
  let bytes = 0, requests = 0;
  cdp.on('Network.loadingFinished', (e) => { bytes += e.encodedDataLength; requests += 1; });
  const t0 = Date.now();
  await page.goto(url);
  await page.locator('#view-dashboard [data-r="kpis"] .kpi').first().waitFor();
  // The page marks the moment it first drew the dashboard (time since navigation start).
  const shownMs = await page.evaluate(() => performance.getEntriesByName('tavora-dashboard-shown')[0].startTime);
  await page.evaluate(() => document.fonts.ready);
  await page.waitForLoadState('networkidle');
  await page.close();
  return { bytes, requests, shownMs, wallMs: Date.now() - t0 };
}

const server = await startServer();
const browser = await launchBrowser();
try {
  const cold = [], warm = [];
  for (let i = 0; i < runs; i++) {
    const context = await browser.newContext({ viewport: { width: 1366, height: 860 } });
    cold.push(await load(context, server.url));
    warm.push(await load(context, server.url));
    await context.close();
  }
  for (const [name, xs] of [['empty cache', cold], ['warm cache', warm]]) {
    console.log(`${name}: ${median(xs.map((x) => x.requests))} requests, ${(median(xs.map((x) => x.bytes)) / 1024).toFixed(1)} KiB transferred, ` +
      `dashboard shown after ${median(xs.map((x) => x.shownMs)).toFixed(0)} ms (median of ${runs})`);
  }
} finally {
  await browser.close();
  await server.stop();
}
