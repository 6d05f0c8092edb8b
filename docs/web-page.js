// The README's pictures of the page, as a visitor sees it in headless
// chromium: zepamag's contents menu in a desktop window, and an article on
// a phone with the touch keys. Run by docs/web-page.sh.
'use strict';
const path = require('node:path');
const h = require('../tests/web/web_harness.js');

const kPhone = { width: 393, height: 851, deviceScaleFactor: 2, isMobile: true, hasTouch: true, isLandscape: false };

async function Desktop(browser, site, out) {
  const page = await h.OpenProgram(browser, site, 'zepamag');
  await page.setViewport({ width: 960, height: 640 });
  await h.Idle(page);
  await h.Key(page, 'Enter');
  await h.Sleep(500);
  await page.evaluate(() => document.activeElement.blur());
  await page.screenshot({ path: out });
  await page.close();
}

async function Phone(browser, site, out) {
  const page = await browser.newPage();
  await page.emulate({ viewport: kPhone, userAgent: 'Mozilla/5.0 (Linux; Android 13; Phone) Mobile Safari/537.36' });
  await page.goto(`${site.url}index.html?program=zepamag`);
  await page.waitForFunction(() => window.zepa && window.zepa.state === 'running', { timeout: 20000 });
  await h.Idle(page);
  for (const key of ['Enter', 'Enter']) {
    await page.tap(`#touch-keys button[data-key="${key}"]`);
    await h.Idle(page);
  }
  await h.Sleep(800);
  await page.screenshot({ path: out });
  await page.close();
}

async function Main() {
  const options = h.Options();
  const puppeteer = h.LoadPuppeteer(options);
  const site = await h.Serve(options.site);
  const browser = await h.LaunchChromium(puppeteer, options);
  try {
    await Desktop(browser, site, path.resolve(options.out));
    await Phone(browser, site, path.resolve(options.phone));
  } finally {
    await browser.close();
    site.close();
  }
}

Main().catch((error) => {
  console.log(error.stack);
  process.exit(1);
});
