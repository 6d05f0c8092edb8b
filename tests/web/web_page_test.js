// The page around the programs: a start page showing the two programs and
// nothing else, what a page without JavaScript says, the loading bar, the
// icon; the browser's own keys left to it (not a preventDefault among them)
// and the program's taken; Tab among the controls while the picture has no
// focus, a ring on the picture when it has; volume and mute remembered; the
// screen as text, the terminal's characters for the same screen, and the
// "Copy text" button; and after an end in fullscreen, the end line inside it
// and Esc leaving it.
'use strict';
const { execFileSync } = require('node:child_process');
const h = require('./web_harness.js');

async function StartPage(browser, site) {
  const page = await browser.newPage();
  const requested = [];
  page.on('request', (request) => requested.push(new URL(request.url()).pathname));
  await page.goto(`${site.url}index.html`);
  await page.waitForFunction(() => window.zepa && window.zepa.state === 'chooser', { timeout: 10000 });
  await page.waitForFunction(() => [...document.images].every((i) => i.complete), { timeout: 10000 });
  const shown = await page.evaluate(() => {
    const visible = (e) => e.getClientRects().length > 0 && getComputedStyle(e).visibility !== 'hidden';
    return {
      run: visible(document.getElementById('run')),
      canvases: [...document.querySelectorAll('canvas')].filter(visible).length,
      programs: [...document.querySelectorAll('#start .program')].filter(visible).map((p) => ({
        href: p.getAttribute('href'), picture: p.querySelector('img').naturalWidth > 0,
        needs: p.querySelector('.needs').textContent, what: p.querySelector('.what').textContent.length,
      })),
    };
  });
  h.Check(!shown.run && shown.canvases === 0, 'the start page shows no picture box and no controls');
  h.Check(shown.programs.length === 2 && shown.programs.every((p) => p.picture && p.what > 10) &&
          shown.programs.map((p) => p.href).join() === '?program=zepamag,?program=zepaapp',
          'it shows the two programs, each with its picture and a line of what it is');
  h.Check(shown.programs.every((p) => p.needs === 'Needs a keyboard or touch keys.'), 'and what each needs');
  h.Check(!requested.includes('/zepa.wasm'), 'the start page does not load the programs');
  const icon = await page.evaluate(async () => {
    const link = document.querySelector('link[rel="icon"]');
    const response = await fetch(link.href);
    const bitmap = await createImageBitmap(await response.blob());
    const manifest = await (await fetch(document.querySelector('link[rel="manifest"]').href)).json();
    return { ok: response.ok, size: bitmap.width, manifest: manifest.icons.length, start: manifest.start_url };
  });
  h.Check(icon.ok && icon.size === 64, 'the page has its icon (64x64)');
  h.Check(icon.manifest > 0 && icon.start === './', 'and a manifest with icons, to install it');
  await page.setJavaScriptEnabled(false);
  await page.goto(`${site.url}index.html?program=zepamag`);
  const said = await page.evaluate(() => document.body.innerText);
  h.Check(/turn JavaScript on/.test(said), 'without JavaScript the page says what it needs');
  await page.close();
}

// On a slow line the bar shows the module's bytes as they arrive.
// A context of its own: no service worker from an earlier visit answers
// (the throttling is the page's, not the worker's).
async function LoadingBar(browser, site) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  const cdp = await page.target().createCDPSession();
  await cdp.send('Network.enable');
  await cdp.send('Network.emulateNetworkConditions',
                 { offline: false, latency: 20, downloadThroughput: 400 * 1024, uploadThroughput: 100 * 1024 });
  await page.goto(`${site.url}index.html?program=zepamag`);
  const seen = [];
  const until = Date.now() + 30000;
  while (Date.now() < until) {
    const now = await page.evaluate(() => ({
      state: window.zepa.state, shown: !document.getElementById('loading').hidden,
      text: document.getElementById('load-text').textContent, bar: document.getElementById('load-bar').value,
    }));
    if (now.state !== 'loading') break;
    if (now.shown) seen.push(now);
    await h.Sleep(100);
  }
  const texts = new Set(seen.map((s) => s.text).filter((t) => /^Loading the program: \d+ of \d+ KB$/.test(t)));
  h.Check(texts.size >= 3,
          `while the module loads, the bar counts its bytes (${seen.length ? seen[seen.length - 1].text : 'nothing'})`);
  h.Check(seen.length > 1 && seen[0].bar < seen[seen.length - 1].bar, 'and fills');
  await page.waitForFunction(() => window.zepa.state === 'running', { timeout: 30000 });
  h.Check(await page.evaluate(() => document.getElementById('loading').hidden), 'then gives way to the program');
  await context.close();
}

// Each of the browser's keys, as a key event on the focused picture: the
// page must not take it from the browser. The program's keys it does take.
const kBrowserKeys = [
  ['F5'], ['r', 'KeyR', { ctrlKey: true }], ['R', 'KeyR', { ctrlKey: true, shiftKey: true }],
  ['ArrowLeft', 'ArrowLeft', { altKey: true }], ['ArrowRight', 'ArrowRight', { altKey: true }],
  ['l', 'KeyL', { ctrlKey: true }], ['d', 'KeyD', { altKey: true }], ['t', 'KeyT', { ctrlKey: true }],
  ['n', 'KeyN', { ctrlKey: true }], ['N', 'KeyN', { ctrlKey: true, shiftKey: true }],
  ['w', 'KeyW', { ctrlKey: true }], ['Tab', 'Tab', { ctrlKey: true }], ['PageDown', 'PageDown', { ctrlKey: true }],
  ['f', 'KeyF', { ctrlKey: true }], ['p', 'KeyP', { ctrlKey: true }], ['+', 'Equal', { ctrlKey: true, shiftKey: true }],
  ['=', 'Equal', { ctrlKey: true }], ['-', 'Minus', { ctrlKey: true }], ['0', 'Digit0', { ctrlKey: true }],
  ['F11'], ['F12'], ['I', 'KeyI', { ctrlKey: true, shiftKey: true }], ['J', 'KeyJ', { ctrlKey: true, shiftKey: true }],
  ['u', 'KeyU', { ctrlKey: true }], ['c', 'KeyC', { metaKey: true }],
];
const kProgramKeys = [
  ['ArrowDown'], ['ArrowUp'], ['Tab'], ['Backspace'], ['PageDown'], ['d', 'KeyD', { ctrlKey: true }],
  ['y', 'KeyY', { ctrlKey: true }], ['F5', 'F5', { ctrlKey: true }], ['Insert'], ['Home'],
];

function Prevented(page, [key, code, modifiers]) {
  return page.evaluate((key, code, modifiers) => {
    const event = new KeyboardEvent('keydown', { key, code: code || key, bubbles: true, cancelable: true,
                                                 ...(modifiers || {}) });
    return !document.getElementById('view').dispatchEvent(event);
  }, key, code, modifiers);
}

const Name = ([key, , m = {}]) =>
  `${m.ctrlKey ? 'Ctrl+' : ''}${m.altKey ? 'Alt+' : ''}${m.shiftKey ? 'Shift+' : ''}${m.metaKey ? 'Meta+' : ''}${key}`;

async function Keys(page) {
  await page.focus('#view');
  const taken = [];
  for (const key of kBrowserKeys) if (await Prevented(page, key)) taken.push(Name(key));
  h.Check(taken.length === 0, `the browser's own keys stay the browser's (taken: ${taken.join(' ') || 'none'})`);
  const left = [];
  for (const key of kProgramKeys) if (!(await Prevented(page, key))) left.push(Name(key));
  h.Check(left.length === 0, `the program's keys are the program's (left to the browser: ${left.join(' ') || 'none'})`);
  await h.Idle(page);
  await h.Sleep(500);  // the last of those keys' pictures shown
  // Focus: from a control Tab moves on to the next one, the picture keeps still.
  await page.focus('#fullscreen');
  const before = await page.evaluate(() => window.zepa.text);
  await page.keyboard.press('Tab');
  const next = await page.evaluate(() => document.activeElement.id);
  h.Check(next === 'screenshot', `Tab from a button moves to the next one (${next})`);
  await h.Sleep(300);
  h.Check(await page.evaluate(() => window.zepa.text) === before, 'and the program did not get it');
  await page.click('#view');
  const ring = await page.evaluate(() => {
    const style = getComputedStyle(document.getElementById('view'));
    return document.activeElement.id === 'view' && style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) > 0;
  });
  h.Check(ring, 'a click gives the picture the focus, and it shows a ring');
}

async function Volume(page) {
  await page.$eval('#volume', (e) => { e.value = '30'; e.dispatchEvent(new Event('input')); });
  await page.click('#mute');
  await page.reload();
  await page.waitForFunction(() => window.zepa && window.zepa.state === 'running', { timeout: 20000 });
  const kept = await page.evaluate(() => ({
    volume: document.getElementById('volume').value,
    muted: document.getElementById('mute').getAttribute('aria-pressed'), gain: window.zepa.audio.gain,
  }));
  h.Check(kept.volume === '30' && kept.muted === 'true' && kept.gain === 0,
          `volume and mute are remembered across visits (${JSON.stringify(kept)})`);
  await page.click('#mute');
  const gain = await page.evaluate(() => window.zepa.audio.gain);
  h.Check(Math.abs(gain - 0.09) < 1e-9, `unmuted, the sound comes back at the volume set (gain ${gain})`);
}

// The framed first article: its text as the terminal host prints the same screen.
async function ScreenText(page, options, browser, site) {
  const want = execFileSync(options['screen-text'], ['zepamag', 'wait:3000', 'Enter', 'Enter'], { encoding: 'utf8' });
  await h.Idle(page);
  await h.Key(page, 'Enter');
  await h.Key(page, 'Enter');
  await page.waitForFunction((text) => document.getElementById('screen-text').textContent === text,
                             { timeout: 5000 }, want).catch(() => {});
  const got = await page.$eval('#screen-text', (e) => e.textContent);
  h.Check(got === want, 'the page\'s screen text is the terminal host\'s for the same screen');
  h.Check(await page.$eval('#screen-text', (e) => e.getAttribute('aria-live')) === 'polite',
          'and a live region, for screen readers');
  await browser.defaultBrowserContext().overridePermissions(site.url.replace(/\/$/, ''),
                                                            ['clipboard-read', 'clipboard-write']);
  await page.bringToFront();
  await page.click('#copy-text');
  const copied = await page.evaluate(() => navigator.clipboard.readText().catch((error) => String(error)));
  h.Check(copied === want.replace(/\n$/, ''), '"Copy text" puts that text on the clipboard');
}

async function EndInFullscreen(page) {
  await page.click('#fullscreen');
  await page.waitForFunction(() => !!document.fullscreenElement, { timeout: 3000 }).catch(() => {});
  await h.Key(page, 'Escape');
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => window.zepa.state === 'ended', { timeout: 20000 });
  const inside = await page.evaluate(() => {
    const full = document.fullscreenElement, ended = document.getElementById('ended');
    const r = ended.getBoundingClientRect();
    return !!full && full.contains(ended) && !ended.hidden && r.bottom <= innerHeight && r.height > 0 &&
           full.contains(document.getElementById('restart'));
  });
  h.Check(inside, 'ended in fullscreen: the end line and "Start again" are inside it');
  h.Check(await page.$eval('#ended-text', (e) => e.textContent) === 'The magazine has ended.', 'in words');
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => !document.fullscreenElement, { timeout: 3000 }).catch(() => {});
  h.Check(await page.evaluate(() => !document.fullscreenElement), 'and Esc leaves fullscreen then');
}

h.RunBrowserTest('web-page', async ({ options, site, browser }) => {
  await StartPage(browser, site);
  await LoadingBar(browser, site);
  const page = await h.OpenProgram(browser, site, 'zepamag');
  await Volume(page);
  await ScreenText(page, options, browser, site);
  await Keys(page);
  await EndInFullscreen(page);
});
