// zepamag in the page: the pictures match zepa-run's, pixel for pixel, the
// keys move the bar and never the page, the music plays after the first key
// and is silent after the exit fade, and a reload starts a fresh run.
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const h = require('./web_harness.js');

// The scripts for zepa-run, the same keys as the page gets below; `state`
// tells which frame the intro's picture is.
const kToTheBar = `wait 3000
state intro.json
png intro.png
key Enter
idle
png contents.png
key Enter
idle
png framed.png
key Esc
idle
key Down
idle
key Enter
idle
png list.png
key Esc
idle
key Down
idle
key Down
idle
png bar.png
`;
// The program ends with the cursor shown, and where its blink stands then
// depends on when Esc came: the page's last picture is one of these two,
// half a blink apart.
const kQuit = `${kToTheBar}key Esc\nend\npng exit.png\n`;
const kQuitLater = `${kToTheBar}wait 115\nkey Esc\nend\npng exit-later.png\n`;
const kReloadScript = 'wait 1500\nstate early.json\npng early.png\n';

function LastFrameOf(dir, state) {
  return JSON.parse(fs.readFileSync(path.join(dir, state), 'utf8')).frames - 1;
}

async function FrozenPictureMatches(page, frame, png) {
  await page.evaluate((n) => window.zepa.freezeAt(n), frame);
  await page.waitForFunction(() => window.zepa.frozen(), { timeout: 20000, polling: 10 });
  const differing = await h.CanvasDiffersFrom(page, png);
  await page.evaluate(() => window.zepa.freezeAt(-1));
  return differing;
}

h.RunBrowserTest('web-reader', async ({ options, dir, site, browser }) => {
  h.ZepaRun(options, 'zepamag', kQuit, dir);
  h.ZepaRun(options, 'zepamag', kQuitLater, dir);
  h.ZepaRun(options, 'zepamag', kReloadScript, dir);
  const png = (name) => path.join(dir, name);
  const downloads = path.join(dir, 'downloads');
  await (await browser.target().createCDPSession()).send('Browser.setDownloadBehavior',
                                                         { behavior: 'allow', downloadPath: downloads });
  const page = await h.OpenProgram(browser, site, 'zepamag');
  // A page taller than the window, so that a key the page let through would scroll it.
  await page.evaluate(() => { document.body.style.minHeight = '400vh'; });
  const href = page.url();

  h.Check(await FrozenPictureMatches(page, LastFrameOf(dir, 'intro.json'), png('intro.png')) === 0,
          'the intro at 3 s is zepa-run\'s picture of the same frame');
  h.Check((await page.evaluate(() => window.zepa.audio.reports.length)) === 0, 'no sound before the first key');

  await h.Key(page, 'Enter');
  h.Check(await h.CanvasBecomes(page, png('contents.png')) === 0, 'a key: the contents menu');
  await page.keyboard.down('Control');
  await page.keyboard.press('F5');
  await page.keyboard.up('Control');
  const picture = path.join(downloads, 'zepamag-001.png');
  h.Check(await h.WaitForFile(picture) !== null && await h.CanvasDiffersFrom(page, picture) === 0,
          'Ctrl+F5 downloads the picture as zepamag-001.png');
  await page.waitForFunction(() => window.zepa.audio.reports.some((r) => r.peak > 0.01), { timeout: 5000 })
    .then(() => h.Check(true, 'the worklet plays the music after the first key'),
          () => h.Check(false, 'the worklet plays the music after the first key'));

  await h.Key(page, 'Enter');
  h.Check(await h.CanvasBecomes(page, png('framed.png')) === 0, 'Enter: the first article in its frame');
  await h.Key(page, 'Escape');
  await h.Key(page, 'ArrowDown');
  await h.Key(page, 'Enter');
  h.Check(await h.CanvasBecomes(page, png('list.png')) === 0, 'Down, Enter: the member list');
  await h.Key(page, 'Escape');
  await h.Key(page, 'ArrowDown', 2);
  h.Check(await h.CanvasBecomes(page, png('bar.png')) === 0, 'Down twice: the bar on the third entry');
  for (const key of ['Space', 'PageDown', 'Tab', 'Backspace']) await page.keyboard.press(key);

  const heard = await page.evaluate(() => window.zepa.audio.reports.length);
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => window.zepa.state === 'ended', { timeout: 20000 });
  h.Check(await h.CanvasBecomes(page, png('exit.png'), 500, true) === 0 ||
          await h.CanvasDiffersFrom(page, png('exit-later.png')) === 0, 'Esc: the exit screen stays');
  h.Check(await page.$eval('#ended-text', (e) => e.textContent) === 'The magazine has ended.',
          'the line under the picture says in words how it ended');
  h.Check(!(await page.$eval('#restart', (e) => e.offsetParent === null)), 'a button starts it again');
  // The fade: silence while the queue still had music to play, then nothing.
  await h.Sleep(500);
  const reports = await page.evaluate((from) => window.zepa.audio.reports.slice(from), heard);
  const faded = reports.findIndex((r) => r.peak === 0 && !r.starved);
  h.Check(faded > 0 && reports.slice(0, faded).some((r) => r.peak > 0.01),
          'the music fades to silence before the program ends');
  h.Check(reports.slice(-3).every((r) => r.peak === 0), 'silence after the exit');
  h.Check(await page.evaluate(() => window.scrollY) === 0 && page.url() === href,
          'the programs\' keys neither scroll nor leave the page');

  await page.reload();
  await page.waitForFunction(() => window.zepa && window.zepa.state === 'running', { timeout: 20000 });
  h.Check(await page.evaluate(() => window.zepa.audio.reports.length === 0 && window.zepa.exitCode === null),
          'a reload starts clean: no sound yet, no exit');
  h.Check(await FrozenPictureMatches(page, LastFrameOf(dir, 'early.json'), png('early.png')) === 0,
          'a reload starts the intro from the beginning');
  await page.click('#break');
  await h.Sleep(300);
  h.Check(await page.evaluate(() => window.zepa.state) === 'running', 'the Ctrl-Break button asks first');
  await page.click('#break-no');
  await h.Sleep(300);
  h.Check(await page.evaluate(() => window.zepa.state) === 'running', 'and "No" keeps the program running');
  await page.click('#break');
  await page.click('#break-yes');
  await page.waitForFunction(() => window.zepa.state === 'ended', { timeout: 20000 });
  h.Check(await page.evaluate(() => window.zepa.exitCode) === 255, '"Yes, end it" ends it with 255');
  h.Check(await page.$eval('#ended-text', (e) => e.textContent) === 'The magazine was ended by Ctrl-Break.',
          'and the line says so');
});
