// The picture's place on the page: the 4:3 shape of a VGA monitor as large
// as the page leaves room for, drawn sharp (each screen pixel inside one of
// the program's pixels is that pixel, only those on a seam mix the two);
// with whole multiples asked for, each of the 720x400 pixels n by n of the
// screen's own (square pixels, as the window's integer mode); either way the
// view canvas has the screen pixels it covers, shown 1:1; fullscreen by the
// button and by Alt+Enter, and back to the same layout; a page that never
// scrolls sideways; and Alt+Enter never reaching the program as Enter.
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const h = require('./web_harness.js');

// Where the width limits, the picture is as wide as the page; where the
// height does, it is as tall as the room between the header and the controls
// in whole pixels (`fit` null), and 4:3 of that to the pixel. That room is
// the viewport less some 65 px, how much exactly depends on the fonts' sizes:
// 65.09375 px with Liberation Sans, 1 px more where the checkbox stands out
// of a font's line, more where the bars wrap at a tiny width. Whole
// multiples: the largest n with 720n x 400n inside, never less than 1 (at a
// tiny size 720x400, centred, the box cutting it).
const kWindowed = [
  { viewport: [1024, 768], fit: null, whole: [720, 400] },
  { viewport: [1920, 1080], fit: null, whole: [1440, 800] },  // some 1015 px high: n = 2
  { viewport: [800, 1000], fit: [800, 600], whole: [720, 400] },  // narrow and tall: the width limits
  { viewport: [1500, 840], fit: null, whole: [720, 400] },  // some 775 px high: 800 does not fit
  { viewport: [320, 200], fit: null, whole: [720, 400], scrolls: true },  // tiny: the bars wrap below
];

// Below the bars' own height (some 134 px at this width, where they wrap).
const kTooSmall = [320, 100];

// In headless chromium the fullscreen box is the viewport. The controls are
// under the fullscreen picture then, so the ways out are Alt+Enter and the
// browser's own (Esc or F11 in a browser window; document.exitFullscreen() is
// what it does to the page).
const kFullscreen = [
  { viewport: [1024, 768], whole: false, enter: 'the button', shown: [1024, 768], leave: 'Alt+Enter' },
  { viewport: [1920, 1080], whole: false, enter: 'Alt+Enter', shown: [1440, 1080], leave: 'the browser' },
  { viewport: [800, 1000], whole: false, enter: 'Alt+Enter', shown: [800, 600], leave: 'Alt+Enter' },
  { viewport: [1500, 840], whole: true, enter: 'the button', shown: [1440, 800], leave: 'Alt+Enter' },
];

// Whole multiples of the screen's pixels, not of CSS pixels: 1000x700 leaves
// some 1000x593 CSS pixels for the picture, at 1.5 screen pixels to the CSS
// pixel some 1500x890 screen pixels, room for twice 720x400 (960x533.3 CSS
// pixels); 1200x780 at 2 leaves some 2400x1290, room for three times. The screen
// is read back at whole ratios only: chromium's emulated ratios (these, set
// through the viewport) snap the layout to CSS pixels, so at 1.5 a picture
// lands on half a screen pixel, which a real 1.5 screen does not do.
const kCrisp = [
  { viewport: [1920, 1080], ratio: 1, shown: [1440, 800] },
  { viewport: [1000, 700], ratio: 1.5, shown: [1440, 800] },
  { viewport: [1200, 780], ratio: 2, shown: [2160, 1200] },
];

const kContents = 'wait 3000\nkey Space\nidle\npng contents.png\n';

const Size = ([w, h]) => `${w}x${h}`;

// Where the picture is, in CSS pixels, its size in screen pixels, and what
// the page around it does.
function Layout(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById('view');
    const box = document.getElementById('screen-box');
    const c = canvas.getBoundingClientRect(), b = box.getBoundingClientRect();
    const root = document.documentElement;
    return {
      shown: [Math.round(c.width * devicePixelRatio), Math.round(c.height * devicePixelRatio)],
      canvas: { left: c.left, top: c.top, right: c.right, bottom: c.bottom },
      box: { left: b.left, top: b.top, right: b.right, bottom: b.bottom },
      scrolls: root.scrollWidth !== innerWidth || root.scrollHeight !== innerHeight || scrollX !== 0 || scrollY !== 0,
      // Drawn 1:1: the canvas has exactly the screen pixels it covers.
      oneToOne: canvas.width === Math.round(c.width * devicePixelRatio) &&
                canvas.height === Math.round(c.height * devicePixelRatio),
      fullscreen: document.fullscreenElement ? document.fullscreenElement.id : null,
      whole: document.getElementById('integer').checked,
    };
  });
}

const Inside = (l) => l.canvas.left >= l.box.left && l.canvas.top >= l.box.top && l.canvas.right <= l.box.right &&
                      l.canvas.bottom <= l.box.bottom;
const Centred = (l) => Math.abs(l.canvas.left + l.canvas.right - l.box.left - l.box.right) <= 1 &&
                       Math.abs(l.canvas.top + l.canvas.bottom - l.box.top - l.box.bottom) <= 1;

async function SetViewport(page, [width, height], deviceScaleFactor = 1) {
  await page.setViewport({ width, height, deviceScaleFactor });
  await h.Settle(page);
}

async function SetWhole(page, whole) {
  if ((await Layout(page)).whole !== whole) await page.click('#integer');
  await h.Settle(page);
}

async function WindowedLayoutIs(page, viewport, whole, what) {
  const l = await Layout(page);
  const [w, h_] = l.shown, room = [l.box.right - l.box.left, l.box.bottom - l.box.top];
  const wanted = kWindowed.find((c) => Size(c.viewport) === Size(viewport));
  const want = wanted[whole ? 'whole' : 'fit'];
  if (want) {
    h.Check(Size(l.shown) === Size(want), `${what}: ${Size(want)} (${Size(l.shown)})`);
  } else {
    // The picture's edges lie on whole screen pixels: up to one less than the room.
    h.Check(room[1] - h_ >= 0 && room[1] - h_ < 2 && Math.abs(3 * w - 4 * h_) < 4,
            `${what}: 4:3 (${Size(l.shown)}), as tall as the ${room[1].toFixed(3)} px left`);
  }
  if (!whole || (w <= room[0] && h_ <= room[1])) {
    h.Check(Inside(l), `${what}: inside the ${room.map((v) => v.toFixed(3)).join('x')} the page leaves it`);
  }
  h.Check(Centred(l), `${what}: centred`);
  h.Check(l.oneToOne, `${what}: the view has the screen pixels it covers`);
  if (!wanted.scrolls) h.Check(!l.scrolls, `${what}: the page does not scroll`);
}

async function CheckWindowed(page) {
  for (const whole of [false, true]) {
    await SetWhole(page, whole);
    for (const { viewport } of kWindowed) {
      await SetViewport(page, viewport);
      await WindowedLayoutIs(page, viewport, whole, `${Size(viewport)}${whole ? ', whole multiples' : ''}`);
    }
  }
  // Smaller than the header and the controls together: rather than cut the
  // controls off, the page scrolls down to them; never sideways, in either mode.
  for (const whole of [false, true]) {
    await SetWhole(page, whole);
    await SetViewport(page, kTooSmall);
    const extent = await page.evaluate(() => {
      scrollTo(1e6, 1e6);
      const controls = document.querySelector('footer').getBoundingClientRect();
      const reached = { wide: scrollX === 0, tall: scrollY > 0, controls: controls.bottom <= innerHeight + 0.5 };
      scrollTo(0, 0);
      return reached;
    });
    h.Check(extent.wide && extent.tall && extent.controls,
            `${Size(kTooSmall)}${whole ? ', whole multiples' : ''}: the page scrolls down to the controls, ` +
            'not sideways');
  }
  // Off again: the 4:3 fit comes back.
  await SetWhole(page, false);
  await SetViewport(page, [1024, 768]);
  await WindowedLayoutIs(page, [1024, 768], false, '1024x768, whole multiples off again');
}

async function Fullscreen(page, how, on) {
  if (how === 'the button') await page.click('#fullscreen');
  else if (how === 'Alt+Enter') await h.Chord(page, 'Alt', 'Enter');
  else await page.evaluate(() => document.exitFullscreen());
  await page.waitForFunction((want) => !!document.fullscreenElement === want, { timeout: 3000 }, on)
    .catch(() => {});
  await h.Settle(page);
}

async function CheckFullscreen(page) {
  for (const { viewport, whole, enter, shown, leave } of kFullscreen) {
    const what = `fullscreen at ${Size(viewport)}${whole ? ', whole multiples' : ''}`;
    await SetViewport(page, viewport);
    await SetWhole(page, whole);
    await Fullscreen(page, enter, true);
    const l = await Layout(page);
    h.Check(l.fullscreen === 'stage', `${what}: ${enter} enters it (${l.fullscreen})`);
    h.Check(Size(l.shown) === Size(shown) && Centred(l) && l.oneToOne,
            `${what}: the picture ${Size(shown)}, 1:1, centred (${Size(l.shown)})`);
    h.Check(!l.scrolls, `${what}: nothing scrolls`);
    await Fullscreen(page, leave, false);
    h.Check((await Layout(page)).fullscreen === null, `${what}: ${leave} leaves it`);
    await WindowedLayoutIs(page, viewport, whole, `${what}, left`);
  }
  await SetWhole(page, false);
}

// The screen's pixels of the picture against the view canvas's own: each
// canvas pixel exactly one screen pixel of its colour, and the screen pixels
// just around the picture (where the box has room) the box's black, not a
// blend of black and the picture's edge. The picture's first screen pixel is looked for within one
// of where its box says. (The focus ring is taken off first.)
async function ShownAsDrawn(page) {
  const clip = await page.evaluate(() => {
    document.activeElement.blur();
    const r = document.getElementById('view').getBoundingClientRect();
    const x = Math.max(0, Math.floor(r.left) - 2), y = Math.max(0, Math.floor(r.top) - 2);
    return { x, y, width: Math.ceil(r.right) + 2 - x, height: Math.ceil(r.bottom) + 2 - y };
  });
  await h.Settle(page);
  const shot = await page.screenshot({ encoding: 'base64', clip, optimizeForSpeed: true });
  return page.evaluate(async (base64, clip) => {
    const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
    const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }),
                                           { colorSpaceConversion: 'none', premultiplyAlpha: 'none' });
    const scratch = new OffscreenCanvas(bitmap.width, bitmap.height).getContext('2d');
    scratch.drawImage(bitmap, 0, 0);
    const shown = scratch.getImageData(0, 0, bitmap.width, bitmap.height).data;
    const canvas = document.getElementById('view');
    const source = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    const r = canvas.getBoundingClientRect(), b = document.getElementById('screen-box').getBoundingClientRect();
    const w = canvas.width, h = canvas.height;
    // Screen pixels of the shot wholly inside the box, where the ring is looked at.
    const inBox = (sx, sy) => sx >= (b.left - clip.x) * devicePixelRatio && sy >= (b.top - clip.y) * devicePixelRatio &&
                              sx + 1 <= (b.right - clip.x) * devicePixelRatio &&
                              sy + 1 <= (b.bottom - clip.y) * devicePixelRatio;
    const mismatches = (x0, y0) => {
      let bad = 0;
      for (let y = -1; y <= h && bad < 100; y++) {
        for (let x = -1; x <= w; x++) {
          const sx = x0 + x, sy = y0 + y;
          const ring = x < 0 || y < 0 || x === w || y === h;
          const outside = sx < 0 || sy < 0 || sx >= bitmap.width || sy >= bitmap.height;
          if (ring && (outside || !inBox(sx, sy))) continue;
          if (outside) { bad++; continue; }
          const i = (sy * bitmap.width + sx) * 4;
          const j = (y * w + x) * 4;
          const want = ring ? [0, 0, 0] : source.slice(j, j + 3);
          if (shown[i] !== want[0] || shown[i + 1] !== want[1] || shown[i + 2] !== want[2]) bad++;
        }
      }
      return bad;
    };
    const x0 = Math.round((r.left - clip.x) * devicePixelRatio), y0 = Math.round((r.top - clip.y) * devicePixelRatio);
    for (const dy of [0, -1, 1]) {
      for (const dx of [0, -1, 1]) {
        if (mismatches(x0 + dx, y0 + dy) === 0) return true;
      }
    }
    return false;
  }, shot, clip);
}

// The view against the program's own 720x400 canvas, by what each view pixel
// covers of it: a pixel wholly inside one source pixel is that pixel; one on
// a seam lies between the source pixels it touches, and where it takes a
// fair share of each of two that differ much, strictly between them (not
// the nearest one alone). Returns the first view pixel that breaks this.
function ViewIsSharp(page) {
  return page.evaluate(() => {
    const view = document.getElementById('view'), screen = document.getElementById('screen');
    const got = view.getContext('2d').getImageData(0, 0, view.width, view.height).data;
    const src = screen.getContext('2d').getImageData(0, 0, screen.width, screen.height).data;
    // Output pixel i of n over a source of s: the source pixels it touches and the share of the second.
    const spans = (n, s) => Array.from({ length: n }, (_, i) => {
      const begin = (i * s) / n, end = ((i + 1) * s) / n;
      const first = Math.floor(begin), last = Math.min(s - 1, Math.ceil(end) - 1);
      return { first, last, share: last > first ? (end - (first + 1)) / (end - begin) : 0 };
    });
    const columns = spans(view.width, screen.width), rows = spans(view.height, screen.height);
    const at = (x, y, c) => src[(y * screen.width + x) * 4 + c];
    for (let y = 0; y < view.height; y++) {
      const row = rows[y];
      for (let x = 0; x < view.width; x++) {
        const column = columns[x];
        for (let c = 0; c < 3; c++) {
          const value = got[(y * view.width + x) * 4 + c];
          let low = 255, high = 0;
          for (let sy = row.first; sy <= row.last; sy++) {
            for (let sx = column.first; sx <= column.last; sx++) {
              low = Math.min(low, at(sx, sy, c));
              high = Math.max(high, at(sx, sy, c));
            }
          }
          const bad = `view ${x},${y} channel ${c}: ${value}, the source ${low}..${high}`;
          if (value < low || value > high) return bad;
          const pair = row.first === row.last && column.last === column.first + 1 && column.share > 0.3 &&
                       column.share < 0.7;
          if (pair && high - low > 96 && (value === low || value === high)) return `${bad}, a seam not mixed`;
        }
      }
    }
    return null;
  });
}

async function CheckCrisp(page) {
  await SetWhole(page, true);
  for (const { viewport, ratio, shown } of kCrisp) {
    const what = `${Size(viewport)} at a pixel ratio of ${ratio}, whole multiples`;
    await SetViewport(page, viewport, ratio);
    const l = await Layout(page);
    h.Check(Size(l.shown) === Size(shown), `${what}: ${Size(shown)} screen pixels (${Size(l.shown)})`);
    h.Check(!l.scrolls, `${what}: the page does not scroll`);
    const n = shown[0] / 720;
    const broken = await ViewIsSharp(page);
    h.Check(broken === null, `${what}: each pixel ${n}x${n} view pixels of its colour${broken ? ` (${broken})` : ''}`);
    if (Number.isInteger(ratio)) h.Check(await ShownAsDrawn(page), `${what}: shown 1:1 on the screen`);
  }
  await SetWhole(page, false);
}

// 4:3 at sizes that put seams everywhere, across and down.
const kSharp = [
  { viewport: [1000, 700], ratio: 1 },
  { viewport: [1366, 768], ratio: 1 },
  { viewport: [700, 900], ratio: 2 },
  { viewport: [1000, 700], ratio: 1.5 },
];

async function CheckSharp(page) {
  for (const { viewport, ratio } of kSharp) {
    const what = `${Size(viewport)} at a pixel ratio of ${ratio}, 4:3`;
    await SetViewport(page, viewport, ratio);
    const l = await Layout(page);
    h.Check(l.oneToOne && Math.abs(3 * l.shown[0] - 4 * l.shown[1]) < 4,
            `${what}: ${Size(l.shown)} screen pixels, the view as many`);
    const broken = await ViewIsSharp(page);
    h.Check(broken === null, `${what}: sharp, only seams mixed${broken ? ` (${broken})` : ''}`);
    if (Number.isInteger(ratio)) h.Check(await ShownAsDrawn(page), `${what}: shown 1:1 on the screen`);
  }
  await SetViewport(page, [1000, 700]);
}

h.RunBrowserTest('web-layout', async ({ options, dir, site, browser }) => {
  h.ZepaRun(options, 'zepamag', kContents, dir);
  const contents = path.join(dir, 'contents.png');
  const page = await h.OpenProgram(browser, site, 'zepamag');
  // All of it at the intro, which any key leaves: an Enter that got
  // through with Alt+Enter would show the contents menu.
  await CheckWindowed(page);
  await CheckFullscreen(page);
  h.Check(await h.CanvasBecomes(page, contents, 500, true) !== 0,
          'Alt+Enter, the button and the control never reach the program: still the intro');
  // The control keeps the focus a click gave it; the program's keys go to the program all the same.
  await page.click('#integer');
  await h.Key(page, 'Space');
  h.Check(await h.CanvasBecomes(page, contents) === 0, 'Space after a click on the control: the contents menu');
  h.Check((await Layout(page)).whole, 'the control keeps its state through the program\'s Space');
  await SetWhole(page, false);
  // The contents menu stands still: the screen can be read against the canvas.
  await CheckCrisp(page);
  await CheckSharp(page);
});
