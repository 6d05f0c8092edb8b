// The page with no network after one visit: loaded once, the server taken
// down, a reload runs both programs from the service worker's cache; and a
// site changed meanwhile is what the cache holds after the next visit.
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const h = require('./web_harness.js');

async function Runs(page, url, program) {
  await page.goto(`${url}index.html?program=${program}`);
  await page.waitForFunction(() => window.zepa && window.zepa.state === 'running' && window.zepa.presented > 5,
                             { timeout: 20000 }).catch(() => {});
  return page.evaluate(() => window.zepa && window.zepa.state === 'running' && window.zepa.presented > 5);
}

h.RunBrowserTest('web-offline', async ({ options, dir, browser }) => {
  // A copy of the site, to change it between visits.
  const copy = path.join(dir, 'site');
  fs.cpSync(options.site, copy, { recursive: true });
  let site = await h.Serve(copy);
  const url = site.url;
  const page = await browser.newPage();
  page.on('pageerror', (error) => console.log(`page error: ${error.message}`));
  h.Check(await Runs(page, url, 'zepamag'), 'online: the magazine runs');
  await page.waitForFunction(() => window.zepa.offline === 'ready' && !!navigator.serviceWorker.controller,
                             { timeout: 20000 }).catch(() => {});
  h.Check(await page.evaluate(() => !!navigator.serviceWorker.controller), 'a service worker looks after the page');
  // A change to the site, taken on the next visit while online.
  fs.appendFileSync(path.join(copy, 'zepa.css'), '\n/* changed */\n');
  await page.reload();
  await page.waitForFunction(() => window.zepa && window.zepa.state === 'running', { timeout: 20000 });

  site.close();
  site = null;
  const fetched = await page.evaluate(() => fetch('zepa.wasm').then((r) => r.ok, () => false));
  h.Check(fetched, 'offline, the files come from the cache');
  for (const program of ['zepamag', 'zepaapp']) {
    h.Check(await Runs(page, url, program), `offline: ${program} runs`);
  }
  const css = await page.evaluate(() => fetch('zepa.css').then((r) => r.text(), () => ''));
  h.Check(css.includes('/* changed */'), 'and the cache has the site as it changed');
  await page.close();
});
