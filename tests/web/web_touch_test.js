// Both programs on a phone, by touch alone: the page's own keys under the
// picture in portrait and beside it in landscape, the picture as wide as
// the phone; the magazine read and left with taps and swipes; a whole
// application typed in through the system keyboard's field (a word of it
// composed), its file
// offered at the mail screen, byte for byte zepa-run's, and a UTF-8 copy.
'use strict';
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const h = require('./web_harness.js');

const kPhone = { width: 393, height: 851, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: false };
const kPhoneTurned = { ...kPhone, width: 851, height: 393, isLandscape: true };
const kUserAgent = 'Mozilla/5.0 (Linux; Android 13; Phone) AppleWebKit/537.36 (KHTML, like Gecko) Mobile Safari/537.36';

async function OpenOnPhone(browser, site, program) {
  const page = await browser.newPage();
  page.on('pageerror', (error) => console.log(`page error: ${error.message}`));
  await page.emulate({ viewport: kPhone, userAgent: kUserAgent });
  await page.goto(`${site.url}index.html?program=${program}`);
  await page.waitForFunction(() => window.zepa && window.zepa.state === 'running', { timeout: 20000 });
  return page;
}

async function Tap(page, key, times = 1) {
  for (let i = 0; i < times; i++) {
    await page.tap(`#touch-keys button[data-key="${key}"]`);
    await h.Idle(page);
  }
}

// The system keyboard: characters arrive in the field as text input, with no key events.
async function TypeOnPhone(page, text) {
  const focused = await page.evaluate(() => document.activeElement.id);
  if (focused !== 'typing') await page.tap('#typing');
  for (const character of text) {
    await page.keyboard.sendCharacter(character);
    await h.Idle(page);
  }
}

// A word composed in the system keyboard (as a phone's suggestions or an
// input method do): shown in the field while it is composed, sent when committed.
async function TypeComposed(page, text) {
  const focused = await page.evaluate(() => document.activeElement.id);
  if (focused !== 'typing') await page.tap('#typing');
  const cdp = await page.target().createCDPSession();
  const before = await SettledText(page);
  for (let n = 1; n <= text.length; n++) {
    await cdp.send('Input.imeSetComposition', { text: text.slice(0, n), selectionStart: n, selectionEnd: n });
  }
  const composing = await SettledText(page);
  await cdp.send('Input.insertText', { text });
  await h.Idle(page);
  await cdp.detach();
  return before === composing;  // nothing reached the program while composing
}

function Box(page, selector) {
  return page.$eval(selector, (e) => {
    const r = e.getBoundingClientRect();
    return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, shown: !e.hidden };
  });
}

async function CheckPlacement(page) {
  const keys = await Box(page, '#touch-keys'), view = await Box(page, '#view');
  const width = await page.evaluate(() => innerWidth);
  h.Check(keys.shown, 'a touch screen gets the touch keys without asking');
  h.Check(keys.top >= view.bottom - 0.5 && view.width >= width - 1,
          `portrait: the picture takes the width (${view.width.toFixed(1)} of ${width}) and the keys sit below`);
  await page.setViewport(kPhoneTurned);
  await h.Settle(page);
  const turnedKeys = await Box(page, '#touch-keys'), turnedView = await Box(page, '#view');
  const height = await page.evaluate(() => innerHeight);
  h.Check(turnedKeys.left >= turnedView.right - 0.5 && turnedKeys.bottom <= height + 0.5,
          'landscape: the keys sit beside the picture, all on the screen');
  await page.setViewport(kPhone);
  await h.Settle(page);
}

// A swipe over the picture, `dy` CSS pixels (up when negative).
async function Swipe(page, dy) {
  const view = await Box(page, '#view');
  const x = (view.left + view.right) / 2, y = (view.top + view.bottom) / 2 - dy / 2;
  await page.touchscreen.touchStart(x, y);
  for (let i = 1; i <= 5; i++) await page.touchscreen.touchMove(x, y + (dy * i) / 5);
  await page.touchscreen.touchEnd();
  await h.Idle(page);
}

// The screen's text once the page has shown the last frame (a moment after `idle`).
async function SettledText(page) {
  let text = await page.evaluate(() => window.zepa.text);
  for (let i = 0; i < 20; i++) {
    await h.Sleep(100);
    const now = await page.evaluate(() => window.zepa.text);
    if (now === text && i >= 2) return now;
    text = now;
  }
  return text;
}

async function Magazine(browser, site, options) {
  const page = await OpenOnPhone(browser, site, 'zepamag');
  await CheckPlacement(page);
  await h.Idle(page);
  await Tap(page, 'Enter');
  await Tap(page, 'Enter');
  // The same screens as the terminal host shows after PgDn, then PgUp.
  const reference = (...keys) => execFileSync(options['screen-text'], ['zepamag', 'wait:3000', 'Enter', 'Enter', ...keys],
                                              { encoding: 'utf8' });
  const top = await SettledText(page);
  await Swipe(page, -150);
  const scrolled = await SettledText(page);
  h.Check(scrolled !== top && scrolled === reference('PgDn'), 'a swipe up scrolls the article on, as PgDn');
  await Swipe(page, 150);
  h.Check(await SettledText(page) === reference('PgDn', 'PgUp'), 'a swipe down scrolls it back, as PgUp');
  await Tap(page, 'Escape');
  await page.tap('#touch-keys button[data-key="Escape"]');
  await page.waitForFunction(() => window.zepa.state === 'ended', { timeout: 20000 });
  h.Check(await page.evaluate(() => window.zepa.exitCode) === 0, 'the magazine left with taps: exit code 0');
  h.Check(await page.evaluate(() => window.zepa.audio.state) === 'running', 'a tap started the sound');
  await page.close();
}

// One application, as the keyboard test types it, in taps and typed text.
const kApplication = [
  ['tap', 'Enter'], ['wait', 200],
  ['tap', 'Enter'], ['tap', 'ArrowDown'], ['tap', 'Enter'], ['tap', 'Escape'],
  ['compose', 'Zed Runner'], ['tap', 'Enter'], ['type', 'ZR'], ['tap', 'Enter'],
  ['type', 'Zacharias Roe'], ['tap', 'Enter'], ['type', 'zed@zepa.example.org'], ['tap', 'Enter'],
  ['type', '555-0142'], ['tap', 'Enter'], ['type', '555-0143'], ['tap', 'Enter'],
  ['type', '12 Harbor Lane'], ['tap', 'Enter'], ['type', 'Port Ellis'], ['tap', 'Enter'],
  ['type', 'Nowhere 00000'], ['tap', 'Enter'],
  ['type', 'Renegade, Telegard'], ['tap', 'Enter'], ['type', 'menus, doors'], ['tap', 'Enter'],
  ['type', 'n'], ['tap', 'Enter'], ['type', '3 years'], ['tap', 'Enter'],
  ['type', 'a lightbar menu set'], ['tap', 'Enter'], ['type', 'yes'], ['tap', 'Enter'],
  ['type', 'ZEPA'], ['tap', 'Enter'], ['type', 'none'], ['tap', 'Enter'],
  ['tap', ' '], ['tap', 'Enter', 4], ['type', 'ice'], ['tap', 'Enter'],
  ['type', '2 years'], ['tap', 'Enter'], ['type', 'yes'], ['tap', 'Enter'],
  ['type', 'ZEPA'], ['tap', 'Enter'], ['type', 'none'], ['tap', 'Enter'],
  ['wait', 1500],
];

const kNativeKeys = { Enter: 'Enter', Escape: 'Esc', ArrowDown: 'Down', ' ': 'Space' };

function ScriptOf(steps) {
  const lines = steps.map(([what, arg, times]) => {
    if (what === 'tap') return times ? `key ${kNativeKeys[arg]} x${times}` : `key ${kNativeKeys[arg]}\nidle`;
    if (what === 'type' || what === 'compose') return `type ${arg}`;
    return `wait ${arg}`;
  });
  return `idle\nkey Enter\nidle\nwait 200\n${lines.slice(2).join('\n')}\nkey Enter\nend\n`;
}

async function Generator(browser, site, options, dir) {
  const native = path.join(dir, 'native'), downloads = path.join(dir, 'downloads');
  for (const d of [native, downloads]) fs.mkdirSync(d);
  h.ZepaRun(options, 'zepaapp', ScriptOf(kApplication), native);
  const want = fs.readFileSync(path.join(native, 'ZR-zepa.app'));
  const cdp = await browser.target().createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
  const page = await OpenOnPhone(browser, site, 'zepaapp');
  await h.Idle(page);
  for (const [what, arg, times] of kApplication) {
    if (what === 'tap') await Tap(page, arg, times || 1);
    else if (what === 'type') await TypeOnPhone(page, arg);
    else if (what === 'compose') h.Check(await TypeComposed(page, arg), 'a composed word waits for its end');
    else await h.Sleep(arg);
  }
  // The mail screen says the file is saved: it is there to take now.
  const offered = await page.evaluate(() => window.zepa.state === 'running' &&
    [...document.querySelectorAll('#downloads a')].map((a) => a.download));
  h.Check(Array.isArray(offered) && offered.includes('ZR-zepa.app') && offered.includes('ZR-zepa-utf8.txt'),
          `at the mail screen the file and a UTF-8 copy are offered (${offered})`);
  await page.tap('#downloads a[download="ZR-zepa.app"]');
  const got = await h.WaitForFile(path.join(downloads, 'ZR-zepa.app'));
  h.Check(got !== null && Buffer.compare(got, want) === 0,
          `tapped, it downloads byte for byte zepa-run's file (${want.length} bytes, ${got ? got.length : 'none'})`);
  await page.tap('#downloads a[download="ZR-zepa-utf8.txt"]');
  const utf8 = await h.WaitForFile(path.join(downloads, 'ZR-zepa-utf8.txt'));
  let characters = [];
  try {
    characters = [...new TextDecoder('utf-8', { fatal: true }).decode(utf8 || new Uint8Array())];
  } catch (error) { /* not UTF-8: the check below fails */ }
  // A character for each byte: printable ASCII, tabs and line ends the same,
  // the code page's letters and lines as characters beyond ASCII.
  const kept = (byte) => (byte >= 0x20 && byte < 0x7f) || byte === 9 || byte === 10 || byte === 13;
  const same = characters.length === want.length && [...want].every((byte, i) => {
    const code = characters[i].codePointAt(0);
    return kept(byte) ? code === byte : byte < 0x80 || code >= 0x80;
  });
  h.Check(utf8 !== null && same && want.some((b) => b >= 0x80),
          'the UTF-8 copy is valid UTF-8, a character for every byte, the ASCII ones kept');
  await Tap(page, 'Enter');
  await page.waitForFunction(() => window.zepa.state === 'ended', { timeout: 20000 });
  h.Check(await page.evaluate(() => window.zepa.exitCode) === 0, 'the generator finished by taps: exit code 0');
  await page.close();
}

h.RunBrowserTest('web-touch', async ({ options, dir, site, browser }) => {
  await Magazine(browser, site, options);
  await Generator(browser, site, options, dir);
});
