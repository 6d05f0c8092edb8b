// The README's picture of the page: zepamag's contents menu in headless
// chromium, the page as a visitor sees it. Run by docs/web-page.sh.
'use strict';
const path = require('node:path');
const h = require('../tests/web/web_harness.js');

async function Main() {
  const options = h.Options();
  const puppeteer = h.LoadPuppeteer(options);
  const site = await h.Serve(options.site);
  const browser = await h.LaunchChromium(puppeteer, options);
  try {
    const page = await h.OpenProgram(browser, site, 'zepamag');
    await page.setViewport({ width: 960, height: 640 });
    await h.Idle(page);
    await h.Key(page, 'Enter');
    await h.Sleep(500);
    await page.screenshot({ path: path.resolve(options.out) });
  } finally {
    await browser.close();
    site.close();
  }
}

Main().catch((error) => {
  console.log(error.stack);
  process.exit(1);
});
