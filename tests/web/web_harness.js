// What the browser tests share: the site served on 127.0.0.1 by a small
// static server, Debian's chromium started headless with a fresh profile,
// zepa-run for the reference pictures, and the page's own state
// (window.zepa) for waiting on the program.
'use strict';
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');

const kSkip = 77;

function Options() {
  const options = {};
  const args = process.argv.slice(2);
  for (let i = 0; i + 1 < args.length; i += 2) options[args[i].replace(/^--/, '')] = args[i + 1];
  return options;
}

// The test's own results: failures are counted, the run goes on.
let failures = 0;
function Check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures += 1;
}
function Finish() {
  console.log(failures ? `${failures} check(s) failed` : 'all checks passed');
  process.exit(failures ? 1 : 0);
}

function LoadPuppeteer(options) {
  if (!options.site || !fs.existsSync(path.join(options.site, 'zepa.wasm'))) {
    console.log(`no web build in ${options.site}: skipped (./build.sh web makes one)`);
    process.exit(kSkip);
  }
  try {
    return require('puppeteer-core');
  } catch (error) {
    console.log('puppeteer-core is not installed (./build.sh test installs it): skipped');
    process.exit(kSkip);
  }
}

const kTypes = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm',
                 '.png': 'image/png', '.webmanifest': 'application/manifest+json' };

// Plain files and nothing else: the site must work without special headers.
async function Serve(site) {
  const server = http.createServer((request, response) => {
    let file = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
    if (file.endsWith('/')) file += 'index.html';
    const full = path.join(site, path.normalize(file));
    fs.readFile(full, (error, data) => {
      if (error) {
        response.writeHead(404);
        response.end();
        return;
      }
      response.writeHead(200, { 'Content-Type': kTypes[path.extname(full)] || 'application/octet-stream',
                                'Content-Length': data.length });
      response.end(data);
    });
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  // Closed, it answers nothing more, also on the connections kept alive.
  const close = () => {
    server.close();
    server.closeAllConnections();
  };
  return { url: `http://127.0.0.1:${server.address().port}/`, close };
}

// Chromium headless with a fresh profile; `flags` say how it draws (no GPU
// by default), and a "!--flag" among them leaves out one of the flags
// puppeteer adds by itself.
async function LaunchChromium(puppeteer, options, flags = ['--disable-gpu']) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'zepa-chromium-'));
  const leftOut = flags.filter((f) => f.startsWith('!')).map((f) => f.slice(1));
  const args = ['--headless', ...flags.filter((f) => !f.startsWith('!')), '--disable-quic', '--no-first-run',
                '--disable-background-networking', '--disable-component-update', '--disable-sync',
                `--user-data-dir=${profile}`];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');  // chromium refuses root otherwise
  const browser = await puppeteer.launch({
    executablePath: options.chromium || '/usr/bin/chromium', headless: true, args, ignoreDefaultArgs: leftOut,
    defaultViewport: { width: 1000, height: 700 },
  });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return browser;
}

async function OpenProgram(browser, site, program) {
  const page = await browser.newPage();
  page.on('pageerror', (error) => console.log(`page error: ${error.message}`));
  await page.goto(`${site.url}index.html?program=${program}`);
  await page.waitForFunction(() => window.zepa && window.zepa.state === 'running', { timeout: 20000 });
  return page;
}

// As zepa-run's `idle`: until the program waits for a key with its buffer empty.
// The generator's logo takes some 22 s to build itself up before it waits.
async function Idle(page) {
  await page.waitForFunction(() => window.zepa.state !== 'running' || window.zepa.idle(),
                             { timeout: 60000, polling: 10 });
}

async function Key(page, name, times = 1) {
  for (let i = 0; i < times; i++) {
    await page.keyboard.press(name);
    await Idle(page);
  }
}

async function Type(page, text) {
  for (const character of text) await Key(page, character);
}

// Runs zepa-run in `dir` with `script`; the files it writes stay there.
function ZepaRun(options, program, script, dir) {
  fs.writeFileSync(path.join(dir, 'script.zr'), script);
  try {
    return execFileSync(path.resolve(options['zepa-run']), [program, 'script.zr'], { cwd: dir, encoding: 'utf8' });
  } catch (error) {
    return error.stdout;  // an exit code other than 0 is the program's own
  }
}

// Compares the canvas, pixel for pixel, with a PNG zepa-run wrote.
// Returns the number of pixels that differ (-1 for a size mismatch).
async function CanvasDiffersFrom(page, png, quiet = false) {
  const data = fs.readFileSync(png).toString('base64');
  const result = await page.evaluate(async (base64) => {
    const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
    const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }),
                                           { colorSpaceConversion: 'none', premultiplyAlpha: 'none' });
    const canvas = document.getElementById('screen');
    if (bitmap.width !== canvas.width || bitmap.height !== canvas.height) return -1;
    const scratch = new OffscreenCanvas(bitmap.width, bitmap.height).getContext('2d');
    scratch.drawImage(bitmap, 0, 0);
    const want = scratch.getImageData(0, 0, bitmap.width, bitmap.height).data;
    const got = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let differing = 0, first = null;
    for (let i = 0; i < want.length; i += 4) {
      if (want[i] !== got[i] || want[i + 1] !== got[i + 1] || want[i + 2] !== got[i + 2]) {
        differing += 1;
        const pixel = i / 4;
        first ??= `x ${pixel % canvas.width} y ${Math.floor(pixel / canvas.width)}: ` +
                  `${got.slice(i, i + 3)} instead of ${want.slice(i, i + 3)}`;
      }
    }
    return { differing, first };
  }, data);
  if (result === -1) return -1;
  if (result.differing && !quiet) console.log(`  ${result.differing} pixels differ from ${path.basename(png)}, first at ${result.first}`);
  return result.differing;
}

// A still screen: the canvas may take a moment to show it after `idle`.
async function CanvasBecomes(page, png, timeout_ms = 3000, quiet = false) {
  const until = Date.now() + timeout_ms;
  let differing;
  do {
    differing = await CanvasDiffersFrom(page, png, true);
    if (differing === 0) return 0;
    await new Promise((resolve) => setTimeout(resolve, 50));
  } while (Date.now() < until);
  return CanvasDiffersFrom(page, png, quiet);
}

function Sleep(ms) { return new Promise((resolve) => setTimeout(resolve, ms)); }

// A download, once chromium has put it in place.
async function WaitForFile(file, timeout_ms = 10000) {
  const until = Date.now() + timeout_ms;
  while (Date.now() < until) {
    if (fs.existsSync(file)) return fs.readFileSync(file);
    await Sleep(50);
  }
  return null;
}

// A key pressed while a modifier is held, as Alt+Enter or Ctrl+F5.
async function Chord(page, modifier, key) {
  await page.keyboard.down(modifier);
  await page.keyboard.press(key);
  await page.keyboard.up(modifier);
}

// Until the page has laid itself out again and painted that: two animation frames.
async function Settle(page) {
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
}

// A browser test's frame: the site served, chromium started and a scratch
// directory (named after the test) for body({ options, dir, site, browser });
// all of it closed and removed afterwards whatever happens, and the checks'
// result is the exit status (a throw is a failure).
function RunBrowserTest(name, body) {
  (async () => {
    const options = Options();
    const puppeteer = LoadPuppeteer(options);
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), `zepa-${name}-`));
    const site = await Serve(options.site);
    const browser = await LaunchChromium(puppeteer, options);
    try {
      await body({ options, dir, site, browser });
    } finally {
      await browser.close();
      site.close();
      fs.rmSync(dir, { recursive: true, force: true });
    }
    Finish();
  })().catch((error) => {
    console.log(`FAIL ${error.stack}`);
    process.exit(1);
  });
}

module.exports = { Options, Check, Finish, LoadPuppeteer, Serve, LaunchChromium, RunBrowserTest, OpenProgram, Idle,
                   Key, Type, ZepaRun, CanvasDiffersFrom, CanvasBecomes, Sleep, WaitForFile, Chord, Settle };
