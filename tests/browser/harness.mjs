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
 * port range 19022..19037, recognising our own instance by a marker written into its page. */
export async function startServer() {
  if (process.env.TAVORA_TEST_URL) return { url: process.env.TAVORA_TEST_URL.replace(/\/?$/, '/'), appDir: null, stop: async () => {} };
  const appDir = fs.mkdtempSync(path.join(os.tmpdir(), 'tavora-ui-test-'));
  const uiDir = path.join(appDir, 'ui');
  fs.cpSync(path.join(path.dirname(programPath()), 'ui'), uiDir, { recursive: true });
  const marker = 'tavora-test-' + randomBytes(6).toString('hex');
  fs.appendFileSync(path.join(uiDir, 'index.html'), `<!-- ${marker} -->\n`);

  const child = spawn(programPath(), ['--headless'], {
    env: { ...process.env, TAVORA_APP_DIR: appDir, ASAN_OPTIONS: 'detect_leaks=0' },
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
  return { url: `http://127.0.0.1:${port}/`, appDir, stop, child };
}

export async function launchBrowser() {
  return chromium.launch({
    executablePath: chromiumPath,
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync'],
  });
}

export const DESKTOP = { width: 1366, height: 800 };
export const PHONE = { width: 390, height: 844 };
