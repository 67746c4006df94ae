// Starts the real salon program on a temporary application folder and a headless chromium for the
// browser tests. TAVORA_TEST_URL points the tests at a server that is already running instead.
import { spawn } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const here = path.dirname(fileURLToPath(import.meta.url));
export const repoRoot = path.resolve(here, '..', '..');
export const chromiumPath = process.env.TAVORA_CHROMIUM || '/usr/bin/chromium';

export function programPath() {
  return process.env.TAVORA_SALON_BIN || path.join(repoRoot, 'build-test', 'dist', 'tavora-salon');
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function answersWithMarker(port, marker) {
  try {
    const res = await fetch(`http://127.0.0.1:${port}/`, { signal: AbortSignal.timeout(800) });
    return (await res.text()).includes(marker);
  } catch {
    return false;
  }
}

/* Copies the built ui/ folder beside the program (bundle, style sheet, page, cut font) into a fresh application
 * folder, starts the program headless there and finds its port: the address it prints, or else the
 * port range 19022..19037, recognising our own instance by a marker written into its page.
 * `env` adds variables to the program's environment; one set to undefined is removed. */
/* files: relative path -> content, written into the application folder before the start.
 * ownProgram: run a copy of the program kept in the application folder (for tests that let the
 * program replace its own file). */
export async function startServer({ env: extraEnv = {}, files = {}, ownProgram = false } = {}) {
  if (process.env.TAVORA_TEST_URL) return { url: process.env.TAVORA_TEST_URL.replace(/\/?$/, '/'), appDir: null, stop: async () => {} };
  const appDir = fs.mkdtempSync(path.join(os.tmpdir(), 'tavora-ui-test-'));
  const uiDir = path.join(appDir, 'ui');
  fs.cpSync(path.join(path.dirname(programPath()), 'ui'), uiDir, { recursive: true });
  for (const [name, content] of Object.entries(files)) fs.writeFileSync(path.join(appDir, name), content);
  const program = ownProgram ? path.join(appDir, 'tavora-salon') : programPath();
  if (ownProgram) fs.copyFileSync(programPath(), program);
  if (ownProgram) fs.chmodSync(program, 0o755);
  const marker = 'tavora-test-' + randomBytes(6).toString('hex');
  fs.appendFileSync(path.join(uiDir, 'index.html'), `<!-- ${marker} -->\n`);

  const env = { ...process.env, TAVORA_APP_DIR: appDir, ASAN_OPTIONS: 'detect_leaks=0', ...extraEnv };
  for (const [name, value] of Object.entries(env)) if (value === undefined) delete env[name];
  const child = spawn(program, ['--headless'], {
    env,
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let output = '';
  child.stdout.on('data', (d) => { output += d; });
  child.stderr.on('data', (d) => { output += d; });
  let exited = null;
  child.on('exit', (code, signal) => { exited = { code, signal }; });

  let port = 0;
  for (let i = 0; i < 150 && !port && !exited; i++) {
    const m = output.match(/127\.0\.0\.1:(\d{4,5})/);
    if (m && (await answersWithMarker(Number(m[1]), marker))) port = Number(m[1]);
    for (let p = 19022; p <= 19037 && !port && i % 5 === 4; p++) if (await answersWithMarker(p, marker)) port = p;
    if (!port) await sleep(100);
  }
  const stop = async () => {
    if (!exited) {
      child.kill('SIGTERM');
      for (let i = 0; i < 50 && !exited; i++) await sleep(100);
      if (!exited) child.kill('SIGKILL');
    }
    fs.rmSync(appDir, { recursive: true, force: true });
  };
  if (!port) {
    await stop();
    throw new Error(`The salon program did not start listening. Output:\n${output}`);
  }
  return { url: `http://127.0.0.1:${port}/`, appDir, stop, child, exited: () => exited };
}

export function hardwareFixturePath() {
  return process.env.TAVORA_HARDWARE_FIXTURE || path.join(repoRoot, 'build-test', 'tests', 'hardware_fixture');
}

/* Starts the tests' private print scheduler (raw queues "front", the default, "Back-Office",
 * "paused", stopped, and "closed", refusing jobs) and a simulated modem, through the test-only
 * program built beside the C++ tests. Resolves with {cupsServer, devices: {queue: file}, modemPort,
 * stop}; each device file receives its queue's jobs byte for byte. */
export async function startHardwareFixture() {
  const child = spawn(hardwareFixturePath(), [], {
    env: { ...process.env, ASAN_OPTIONS: 'detect_leaks=0' },
    stdio: ['pipe', 'pipe', 'inherit'],
  });
  const exited = new Promise((resolve) => child.on('exit', resolve));
  const line = await new Promise((resolve, reject) => {
    let out = '';
    child.stdout.on('data', (d) => {
      out += d;
      if (out.includes('\n')) resolve(out.slice(0, out.indexOf('\n')));
    });
    child.on('error', reject);
    exited.then((code) => reject(new Error(`The hardware fixture ended before it was ready (exit ${code}).`)));
  });
  const ready = JSON.parse(line);
  const stop = async () => {
    child.stdin.end(); // the fixture stops the scheduler and removes its folders when its input closes
    await Promise.race([exited, sleep(10000)]);
  };
  return { ...ready, stop };
}

/* POSTs a JSON body to the program at url and resolves with the answer's JSON; any status but
 * 200 throws, with the answer's text. */
export async function postJson(url, route, body) {
  const res = await fetch(url + route, { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body) });
  const text = await res.text();
  if (res.status !== 200) throw new Error(`${route} answered ${res.status}: ${text}`);
  return JSON.parse(text);
}

/* Saves the staff access, turned on, as the Suite screen does: `change` edits the stored users
 * before they are sent. The owner's PIN lets the save through once access is on. */
export async function saveStaffAccess(url, ownerPin, change) {
  const cfg = await (await fetch(url + 'api/tavora/rbac/config')).json();
  const users = cfg.users.map(({ hasPin, ...user }) => user);
  change(users);
  return postJson(url, 'api/tavora/rbac/save', { adminPin: ownerPin, enabled: true, requireLoginOnStart: false, autoLockMinutes: 0, roles: cfg.roles, users });
}

/* Turns staff access on with the owner's PIN and the staff given as [name, username, roleId, pin]. */
export function turnOnStaffAccess(url, ownerPin, staff) {
  return saveStaffAccess(url, ownerPin, (users) => {
    users.find((u) => u.roleId === 'admin').pin = ownerPin;
    for (const [name, username, roleId, pin] of staff) users.push({ id: '', name, username, roleId, active: true, pin });
  });
}

/* Signs in through the page's sign-in dialog, which must be open. */
export async function signInOnPage(page, name, username, pin) {
  await page.locator('#signin-user').selectOption({ label: `${name} (${username})` });
  await page.locator('#signin-pin').fill(pin);
  await page.locator('#signin-pin').press('Enter');
  await page.locator('#signin').waitFor({ state: 'hidden' });
}

export async function launchBrowser() {
  return chromium.launch({
    executablePath: chromiumPath,
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync'],
  });
}

/* A browser with one page of the given size whose errors are collected into `errors`
 * (collectPageErrors): {browser, page}. */
export async function launchPage(errors, viewport = DESKTOP) {
  const browser = await launchBrowser();
  const page = await browser.newPage({ viewport });
  collectPageErrors(page, errors);
  return { browser, page };
}

/* Collects into errors what a page must never show: uncaught exceptions and console errors. A
   refusal a test provokes (an error status) is logged by the browser as "Failed to load
   resource"; that is expected and left out. */
export function collectPageErrors(page, errors) {
  page.on('pageerror', (e) => errors.push(String(e)));
  page.on('console', (m) => { if (m.type() === 'error' && !/^Failed to load resource/.test(m.text())) errors.push(m.text()); });
}

export const DESKTOP = { width: 1366, height: 800 };
export const PHONE = { width: 390, height: 844 };
