// zepaapp in the page: a whole application typed in with the keyboard, the
// file it offers at the mail screen byte for byte the one zepa-run writes
// for the same keys, a picture saved under the program's name; started
// again from the page's button, an abbreviation with a slash ends as
// zepa-run's run does, with the same screen and a file of the same name.
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const h = require('./web_harness.js');

// One application: the position menu (modder and artist marked), then every
// answer. `abbreviation` makes the file's name.
function Application(abbreviation) {
  return [
    ['idle'], ['key', 'Enter'], ['idle'], ['wait', 200],
    ['key', 'Enter'], ['key', 'Down'], ['key', 'Enter'], ['key', 'Esc'],
    ['type', 'Zed Runner'], ['key', 'Enter'], ['type', abbreviation], ['key', 'Enter'],
    ['type', 'Zacharias Roe'], ['key', 'Enter'], ['type', 'zed@zepa.example.org'], ['key', 'Enter'],
    ['type', '555-0142'], ['key', 'Enter'], ['type', '555-0143'], ['key', 'Enter'],
    ['type', '12 Harbor Lane'], ['key', 'Enter'], ['type', 'Port Ellis'], ['key', 'Enter'],
    ['type', 'Nowhere 00000'], ['key', 'Enter'],
    ['type', 'Renegade, Telegard'], ['key', 'Enter'], ['type', 'menus, doors'], ['key', 'Enter'],
    ['type', 'n'], ['key', 'Enter'], ['type', '3 years'], ['key', 'Enter'],
    ['type', 'a lightbar menu set'], ['key', 'Enter'], ['type', 'yes'], ['key', 'Enter'],
    ['type', 'ZEPA'], ['key', 'Enter'], ['type', 'none'], ['key', 'Enter'],
    ['key', 'Space'], ['key', 'Enter', 4], ['type', 'ice'], ['key', 'Enter'],
    ['type', '2 years'], ['key', 'Enter'], ['type', 'yes'], ['key', 'Enter'],
    ['type', 'ZEPA'], ['key', 'Enter'], ['type', 'none'], ['key', 'Enter'],
    ['wait', 1500], ['key', 'Enter'],
  ];
}

const kPageKeys = { Enter: 'Enter', Esc: 'Escape', Down: 'ArrowDown', Space: 'Space' };

// zepa-run's lines for the steps; every key followed by `idle`, as the page's are.
function ScriptOf(steps) {
  const line = ([what, arg, times]) => {
    if (what === 'key') return times ? `key ${arg} x${times}` : `key ${arg}\nidle`;
    return arg === undefined ? what : `${what} ${arg}`;
  };
  return `${steps.map(line).join('\n')}\nend\npng end.png\n`;
}

async function PlayOnPage(page, steps) {
  for (const [what, arg, times] of steps) {
    if (what === 'idle') await h.Idle(page);
    else if (what === 'wait') await h.Sleep(arg);
    else if (what === 'key') await h.Key(page, kPageKeys[arg], times || 1);
    else if (what === 'type') await h.Type(page, arg);
  }
}

h.RunBrowserTest('web-generator', async ({ options, dir, site, browser }) => {
  const native = path.join(dir, 'native'), slashed = path.join(dir, 'slashed'), downloads = path.join(dir, 'downloads');
  for (const d of [native, slashed, downloads]) fs.mkdirSync(d);
  const good = Application('ZR'), bad = Application('Z/');
  const native_exit = h.ZepaRun(options, 'zepaapp', ScriptOf(good), native).trim().split('\n').pop();
  const slashed_exit = h.ZepaRun(options, 'zepaapp', ScriptOf(bad), slashed).trim().split('\n').pop();
  const cdp = await browser.target().createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
  const page = await h.OpenProgram(browser, site, 'zepaapp');

  await PlayOnPage(page, good.slice(0, -1));
  h.Check(await page.evaluate(() => window.zepa.state === 'running' &&
                                    !!document.querySelector('#downloads a[download="ZR-zepa.app"]')),
          'the mail screen: the file is offered while the program still runs');
  await h.Chord(page, 'Control', 'F5');
  h.Check(await h.WaitForFile(path.join(downloads, 'zepaapp-001.png')) !== null,
          'Ctrl+F5 saves the picture as zepaapp-001.png');
  await PlayOnPage(page, good.slice(-1));
  await page.waitForFunction(() => window.zepa.state === 'ended', { timeout: 20000 });
  const code = await page.evaluate(() => window.zepa.exitCode);
  h.Check(native_exit.startsWith(`exit ${code} `), `the page's run ends as zepa-run's did (${native_exit})`);
  h.Check(await h.CanvasBecomes(page, path.join(native, 'end.png')) === 0, 'the last screen is zepa-run\'s');
  const link = await page.$('#downloads a');
  h.Check(link && await link.evaluate((a) => a.download) === 'ZR-zepa.app', 'the page offers ZR-zepa.app');
  if (link) await link.click();
  const got = await h.WaitForFile(path.join(downloads, 'ZR-zepa.app'));
  const want = fs.readFileSync(path.join(native, 'ZR-zepa.app'));
  h.Check(got !== null && Buffer.compare(got, want) === 0,
          `the download is byte for byte zepa-run's file (${want.length} bytes, ${got ? got.length : 'no'} downloaded)`);

  await page.click('#restart');
  await page.waitForFunction(() => window.zepa.state === 'running', { timeout: 5000 });
  h.Check(await page.evaluate(() => window.zepa.downloads.length) === 0, 'started again: nothing offered yet');
  await PlayOnPage(page, bad);
  await page.waitForFunction(() => window.zepa.state === 'ended', { timeout: 20000 });
  const slashed_code = await page.evaluate(() => window.zepa.exitCode);
  h.Check(slashed_exit.startsWith(`exit ${slashed_code} `),
          `a slash in the abbreviation: the exit is zepa-run's (${slashed_exit}, the page's ${slashed_code})`);
  h.Check(await h.CanvasBecomes(page, path.join(slashed, 'end.png')) === 0, 'and so is the last screen');
  const written = fs.readdirSync(slashed).filter((f) => f.endsWith('.app'));
  const offered = await page.evaluate(() => window.zepa.downloads.map((d) => d.name));
  h.Check(JSON.stringify(offered) === JSON.stringify(written),
          `and the file offered has zepa-run's name (${written}; the page's ${offered})`);
});
