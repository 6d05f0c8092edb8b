// What headless chromium costs for each ingredient of the browser host's
// page before any of our code runs: an empty page, a requestAnimationFrame
// loop, a timer at the machine's frame rate, an AudioWorklet playing
// silence or a tone, and a 720x400 canvas getting a band of 130 changed
// lines every frame (at the page's scaled size and at 1:1). One table per
// set of launch flags, CPU of all the browser's processes in % of one core.
//   node bench/web_floor_bench.js [--flags NAME[,NAME]] [--scenes NAME[;NAME]]
'use strict';
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const h = require('../tests/web/web_harness.js');
const b = require('./web_bench_support.js');

const kSeconds = Number(process.env.ZEPA_BENCH_SECONDS || 10);

const kWorklet = `
class Floor extends AudioWorkletProcessor {
  constructor(options) {
    super();
    this.tone = options.processorOptions.tone;
    this.phase = 0;
    // A second of a tone, played by block copies as a queue of rendered samples would be.
    this.table = new Float32Array(sampleRate);
    for (let i = 0; i < sampleRate; i++) this.table[i] = 0.2 * Math.sin(2 * Math.PI * 440 * i / sampleRate);
    this.at = 0;
  }
  process(inputs, outputs) {
    const [left, right] = outputs[0];
    if (this.tone === 'copy') {
      if (this.at + left.length > this.table.length) this.at = 0;
      const block = this.table.subarray(this.at, this.at + left.length);
      left.set(block);
      right.set(block);
      this.at += left.length;
    } else if (this.tone) {
      for (let i = 0; i < left.length; i++) {
        this.phase += 440 / sampleRate;
        left[i] = right[i] = 0.2 * Math.sin(2 * Math.PI * this.phase);
      }
    }
    return true;
  }
}
registerProcessor('floor', Floor);
`;

// The page's frame: the canvas in a black box filling the window, as the site has it.
const kPage = (body, script) => `<!doctype html><html><head><meta charset="utf-8"><style>
html, body { height: 100%; margin: 0; background: #101018; }
#box { height: 100%; display: flex; align-items: center; justify-content: center; background: #000; }
canvas { display: block; }
</style></head><body><div id="box">${body}</div><script>
window.started = false;
${script}
</script></body></html>`;

const kAudio = (tone, how = 'worklet', contextOptions = "{ latencyHint: 'playback' }") => `
window.addEventListener('pointerdown', async () => {
  const context = new AudioContext(${contextOptions});
  let node;
  if ('${how}' === 'worklet') {
    await context.audioWorklet.addModule('floor-worklet.js');
    node = new AudioWorkletNode(context, 'floor', { numberOfInputs: 0, outputChannelCount: [2],
                                                    processorOptions: { tone: ${tone} } });
  } else if ('${how}' === 'buffers') {
    // Tenths of a second of a tone, queued back to back, as rendered chunks would be.
    const tenth = context.sampleRate / 10;
    const buffer = new AudioBuffer({ numberOfChannels: 2, length: tenth, sampleRate: context.sampleRate });
    for (let c = 0; c < 2; c++) {
      const data = buffer.getChannelData(c);
      for (let i = 0; i < tenth; i++) data[i] = 0.2 * Math.sin(2 * Math.PI * 440 * i / context.sampleRate);
    }
    let next = context.currentTime + 0.1;
    node = new GainNode(context);
    setInterval(() => {
      while (next < context.currentTime + 0.35) {
        const source = new AudioBufferSourceNode(context, { buffer });
        source.connect(node);
        source.start(next);
        next += 0.1;
      }
    }, 100);
  } else {
    node = new OscillatorNode(context, { frequency: 440 });
  }
  node.connect(context.destination);
  window.rate = context.sampleRate;
  await context.resume();
  window.started = \`\${context.state} at \${context.sampleRate} Hz, base latency \${context.baseLatency.toFixed(3)} s\`;
}, { once: true });`;

// A band of 130 lines that moves one line a frame, the way the intro's raster band does.
const kBand = (drive, contextOptions = '{ alpha: false }') => `
const canvas = document.getElementById('screen');
const context = canvas.getContext('2d', ${contextOptions});
const pixels = new Uint8ClampedArray(720 * 400 * 4);
const image = new ImageData(pixels, 720, 400);
let frame = 0;
function step() {
  const first = frame % 270;
  for (let y = first; y < first + 130; y++) pixels.fill((y + frame) & 255, y * 720 * 4, (y + 1) * 720 * 4);
  context.putImageData(image, 0, 0, 0, first, 720, 130);
  frame += 1;
  ${drive}
}
step();
window.started = true;`;

const kScaled = 'style="width:866px;height:650px"';
const kScenes = {
  'empty page': kPage('', 'window.started = true;'),
  'requestAnimationFrame loop': kPage('', 'function f() { requestAnimationFrame(f); } f(); window.started = true;'),
  'setTimeout every 14 ms': kPage('', 'function f() { setTimeout(f, 14); } f(); window.started = true;'),
  'AudioWorklet, silence': kPage('', kAudio(false)),
  'AudioWorklet, a tone': kPage('', kAudio(true)),
  'OscillatorNode, a tone': kPage('', kAudio(true, 'oscillator')),
  'AudioBufferSourceNodes, a tone': kPage('', kAudio(true, 'buffers')),
  'AudioWorklet, tone by block copies': kPage('', kAudio("'copy'")),
  'AudioWorklet, tone, latency 1 s': kPage('', kAudio(true, 'worklet', '{ latencyHint: 1.0 }')),
  'AudioWorklet, copies, latency 0.1 s': kPage('', kAudio("'copy'", 'worklet', '{ latencyHint: 0.1 }')),
  'AudioWorklet, copies, latency 0.2 s': kPage('', kAudio("'copy'", 'worklet', '{ latencyHint: 0.2 }')),
  'AudioWorklet, copies, latency 0.5 s': kPage('', kAudio("'copy'", 'worklet', '{ latencyHint: 0.5 }')),
  'AudioWorklet, tone, interactive': kPage('', kAudio(true, 'worklet', "{ latencyHint: 'interactive' }")),
  'AudioWorklet, tone, 44100 Hz': kPage('', kAudio(true, 'worklet', "{ latencyHint: 'playback', sampleRate: 44100 }")),
  'canvas band, scaled, rAF': kPage(`<canvas id="screen" width="720" height="400" ${kScaled}></canvas>`,
                                    kBand('requestAnimationFrame(step);')),
  'canvas band, 1:1, rAF': kPage('<canvas id="screen" width="720" height="400"></canvas>',
                                 kBand('requestAnimationFrame(step);')),
  'canvas band, scaled, 14 ms timer': kPage(`<canvas id="screen" width="720" height="400" ${kScaled}></canvas>`,
                                            kBand('setTimeout(step, 14);')),
  'canvas band, scaled, pixelated': kPage(`<canvas id="screen" width="720" height="400" ${kScaled.slice(0, -1)};image-rendering:pixelated"></canvas>`,
                                          kBand('requestAnimationFrame(step);')),
  'canvas band, scaled, desynchronized': kPage(`<canvas id="screen" width="720" height="400" ${kScaled}></canvas>`,
                                               kBand('requestAnimationFrame(step);', '{ alpha: false, desynchronized: true }')),
  'canvas band, 1:1, desynchronized': kPage('<canvas id="screen" width="720" height="400"></canvas>',
                                            kBand('requestAnimationFrame(step);', '{ alpha: false, desynchronized: true }')),
  'canvas band, scaled, willReadFrequently': kPage(`<canvas id="screen" width="720" height="400" ${kScaled}></canvas>`,
                                               kBand('requestAnimationFrame(step);', '{ alpha: false, willReadFrequently: true }')),
  'canvas band, display:none': kPage(`<canvas id="screen" width="720" height="400" style="display:none"></canvas>`,
                                     kBand('requestAnimationFrame(step);')),
};

function WriteSite() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zepa-floor-'));
  fs.writeFileSync(path.join(dir, 'floor-worklet.js'), kWorklet);
  const names = Object.keys(kScenes);
  names.forEach((name, i) => fs.writeFileSync(path.join(dir, `scene${i}.html`), kScenes[name]));
  return { dir, file: (name) => `scene${names.indexOf(name)}.html` };
}

async function Main() {
  const options = h.Options();
  const puppeteer = require('puppeteer-core');
  const flagNames = options.flags ? options.flags.split(',') : Object.keys(b.kFlagSets);
  const sceneNames = options.scenes ? options.scenes.split(';') : Object.keys(kScenes);
  const files = WriteSite();
  const site = await h.Serve(files.dir);
  try {
    for (const flags of flagNames) {
      const browser = await h.LaunchChromium(puppeteer, options, b.kFlagSets[flags]);
      console.log(`\nflags ${flags}: ${b.kFlagSets[flags].join(' ')}; ${kSeconds} s a scene, % of one core`);
      console.log('| scene                              | CPU %  |');
      console.log('|------------------------------------|--------|');
      try {
        for (const scene of sceneNames) {
          const page = await browser.newPage();
          await page.goto(`${site.url}${files.file(scene)}`);
          await page.mouse.click(500, 300);
          await page.waitForFunction(() => window.started, { timeout: 10000 });
          const started = await page.evaluate(() => window.started);
          await h.Sleep(3000);
          const usage = await b.MeasureCpu(browser, kSeconds);
          console.log(`| ${scene.padEnd(34)} | ${usage.total.toFixed(1).padStart(6)} |`);
          if (options.detail) console.log(`${b.Breakdown(usage)}${typeof started === 'string' ? `\n    ${started}` : ''}`);
          await page.close();
        }
      } finally {
        await browser.close();
      }
    }
  } finally {
    site.close();
    fs.rmSync(files.dir, { recursive: true, force: true });
  }
}

Main().catch((error) => {
  console.log(error.stack);
  process.exit(1);
});
