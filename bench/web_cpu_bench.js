// CPU of headless chromium (every process it started, from /proc) while the
// browser host shows three scenes for 20 s each: the reader's intro, its
// still contents menu with the music playing, and the generator's pulsing
// position menu. Prints a table: percent of one core, and the page's own
// counts (pictures drawn, turns the program gave the page, and the share of
// a core the module itself ran between turns).
'use strict';
const h = require('../tests/web/web_harness.js');
const b = require('./web_bench_support.js');

const kSeconds = Number(process.env.ZEPA_BENCH_SECONDS || 20);

async function Measure(browser, page, scene, detail) {
  const counts = () => page.evaluate(() => [window.zepa.presented, window.zepa.turns, window.zepa.runMs,
                                            window.zepa.audio.starved]);
  const [presented0, turns0, run0, starved0] = await counts();
  const usage = await b.MeasureCpu(browser, kSeconds);
  const seconds = usage.seconds;
  const [presented, turns, run, starved] = await counts();
  const audio = await page.evaluate(() => window.zepa.audio.state);
  // Tenths of a second in which the sound ran dry (a page before that count reports nothing).
  const dry = starved == null ? '-' : String(starved - starved0);
  console.log(`| ${scene.padEnd(34)} | ${usage.total.toFixed(1).padStart(6)} |` +
              ` ${((presented - presented0) / seconds).toFixed(1).padStart(8)} | ${((turns - turns0) / seconds)
                .toFixed(1).padStart(7)} | ${((run - run0) / seconds / 10).toFixed(1).padStart(7)} | ${audio.padEnd(7)} | ${dry.padStart(3)} |`);
  if (detail) console.log(b.Breakdown(usage));
}

async function Scenes(browser, site, detail) {
  console.log('| scene                              | CPU %  | drawn/s  | turns/s | wasm %  | audio   | dry |');
  console.log('|------------------------------------|--------|----------|---------|---------|---------|-----|');
  const reader = await h.OpenProgram(browser, site, 'zepamag');
  await reader.mouse.click(500, 300);  // a click starts the sound without a key for the program
  await h.Sleep(2000);
  await Measure(browser, reader, 'zepamag intro (raster band, music)', detail);
  await h.Key(reader, 'Enter');
  await h.Sleep(2000);
  await Measure(browser, reader, 'zepamag contents menu, music', detail);
  await reader.close();
  const generator = await h.OpenProgram(browser, site, 'zepaapp');
  await generator.mouse.click(500, 300);
  await h.Idle(generator);
  await h.Key(generator, 'Enter');
  await h.Sleep(2000);
  await Measure(browser, generator, 'zepaapp position menu (pulsing)', detail);
  await generator.close();
}

// --before DIR measures another build of the site first, in the same
// browser: a before and after in one run. --flags NAME picks the launch
// flags (web_bench_support.js): by default the compositor in software, as
// a browser without a GPU draws, and the sound not muted, as a user's tab.
// --detail 1 adds the CPU by process kind and the busiest threads.
async function Main() {
  const options = h.Options();
  const puppeteer = h.LoadPuppeteer(options);
  const flags = options.flags || 'disable-gpu-unmuted';
  const browser = await h.LaunchChromium(puppeteer, options, b.kFlagSets[flags]);
  console.log(`headless chromium, flags ${flags} (${b.kFlagSets[flags].join(' ')}), ${kSeconds} s a scene,` +
              ' CPU of all its processes in % of one core');
  try {
    for (const dir of [options.before, options.site].filter(Boolean)) {
      const site = await h.Serve(dir);
      console.log(`\n${dir}`);
      try {
        await Scenes(browser, site, options.detail);
      } finally {
        site.close();
      }
    }
  } finally {
    await browser.close();
  }
}

Main().catch((error) => {
  console.log(error.stack);
  process.exit(1);
});
