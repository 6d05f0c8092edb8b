// CPU of headless chromium (every process it started, from /proc) while the
// browser host shows three scenes for 20 s each: the reader's intro, its
// still contents menu with the music playing, and the generator's pulsing
// position menu. Prints a table: percent of one core, and the page's own
// counts (pictures drawn, turns the program gave the page, and the share of
// a core the module itself ran between turns).
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const h = require('../tests/web/web_harness.js');

const kTicksPerSecond = Number(process.env.CLK_TCK || 100);
const kSeconds = Number(process.env.ZEPA_BENCH_SECONDS || 20);

function Descendants(root) {
  const children = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (!children.has(ppid)) children.set(ppid, []);
      children.get(ppid).push(Number(entry));
    } catch (error) { /* gone meanwhile */ }
  }
  const all = [root];
  for (let i = 0; i < all.length; i++) all.push(...(children.get(all[i]) || []));
  return all;
}

// utime + stime of the browser and all its children, in clock ticks.
function CpuTicks(root) {
  let ticks = 0;
  for (const pid of Descendants(root)) {
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      ticks += Number(fields[11]) + Number(fields[12]);
    } catch (error) { /* gone meanwhile */ }
  }
  return ticks;
}

async function Measure(browser, page, scene) {
  const counts = () => page.evaluate(() => [window.zepa.presented, window.zepa.turns, window.zepa.runMs]);
  const [presented0, turns0, run0] = await counts();
  const ticks0 = CpuTicks(browser.process().pid);
  const start = Date.now();
  await h.Sleep(kSeconds * 1000);
  const seconds = (Date.now() - start) / 1000;
  const ticks = CpuTicks(browser.process().pid) - ticks0;
  const [presented, turns, run] = await counts();
  const audio = await page.evaluate(() => window.zepa.audio.state);
  console.log(`| ${scene.padEnd(34)} | ${(100 * ticks / kTicksPerSecond / seconds).toFixed(1).padStart(6)} |` +
              ` ${((presented - presented0) / seconds).toFixed(1).padStart(8)} | ${((turns - turns0) / seconds)
                .toFixed(1).padStart(7)} | ${((run - run0) / seconds / 10).toFixed(1).padStart(7)} | ${audio.padEnd(7)} |`);
}

async function Main() {
  const options = h.Options();
  const puppeteer = h.LoadPuppeteer(options);
  const site = await h.Serve(options.site);
  const browser = await h.LaunchChromium(puppeteer, options);
  console.log(`headless chromium, ${kSeconds} s a scene, CPU of all its processes in % of one core`);
  console.log('| scene                              | CPU %  | drawn/s  | turns/s | wasm %  | audio   |');
  console.log('|------------------------------------|--------|----------|---------|---------|---------|');
  try {
    const reader = await h.OpenProgram(browser, site, 'zepamag');
    await reader.mouse.click(500, 300);  // a click starts the sound without a key for the program
    await h.Sleep(2000);
    await Measure(browser, reader, 'zepamag intro (raster band, music)');
    await h.Key(reader, 'Enter');
    await h.Sleep(2000);
    await Measure(browser, reader, 'zepamag contents menu, music');
    await reader.close();
    const generator = await h.OpenProgram(browser, site, 'zepaapp');
    await generator.mouse.click(500, 300);
    await h.Idle(generator);
    await h.Key(generator, 'Enter');
    await h.Sleep(2000);
    await Measure(browser, generator, 'zepaapp position menu (pulsing)');
  } finally {
    await browser.close();
    site.close();
  }
}

Main().catch((error) => {
  console.log(error.stack);
  process.exit(1);
});
