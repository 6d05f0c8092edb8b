// What the browser benchmarks share: the named sets of flags chromium is
// started with, and its CPU (every process it started, from /proc) over a span,
// in total, by kind of process and by thread name.
'use strict';
const fs = require('node:fs');
const h = require('../tests/web/web_harness.js');

const kTicksPerSecond = Number(process.env.CLK_TCK || 100);

// The ways the benchmarks start chromium. All are headless (the new mode:
// the whole browser without a window; chromium has no other since 132) on
// a machine without a GPU, which is a browser's worst case: whatever a GPU
// would draw is drawn by the processor.
const kFlagSets = {
  // The browser tests' own: no GPU process for drawing, the compositor
  // works in software.
  'disable-gpu': ['--disable-gpu'],
  // The GPU path as a browser with a graphics card takes it, over ANGLE's
  // software Vulkan/GL (SwiftShader) standing in for the card.
  swiftshader: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader'],
  // The GPU process for canvas and WebGL, but the compositor in software.
  'swiftshader-sw-compositing': ['--use-angle=swiftshader', '--enable-unsafe-swiftshader',
                                 '--disable-gpu-compositing'],
  // As disable-gpu, with the sound let out (puppeteer mutes headless tabs by default).
  'disable-gpu-unmuted': ['--disable-gpu', '!--mute-audio'],
};

function Stat(file) {
  const stat = fs.readFileSync(file, 'utf8');
  const close = stat.lastIndexOf(')');
  return { name: stat.slice(stat.indexOf('(') + 1, close), fields: stat.slice(close + 2).split(' ') };
}

function Descendants(root) {
  const children = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const ppid = Number(Stat(`/proc/${entry}/stat`).fields[1]);
      if (!children.has(ppid)) children.set(ppid, []);
      children.get(ppid).push(Number(entry));
    } catch (error) { /* gone meanwhile */ }
  }
  const all = [root];
  for (let i = 0; i < all.length; i++) all.push(...(children.get(all[i]) || []));
  return all;
}

// The kind of a chromium process from its command line: browser, renderer,
// gpu-process, zygote, or a utility's service (audio, network, storage).
function KindOf(pid) {
  const args = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').split(/[\0 ]/);
  const type = args.find((a) => a.startsWith('--type='));
  if (!type) return 'browser';
  const kind = type.slice('--type='.length);
  if (kind !== 'utility') return kind;
  const sub = args.find((a) => a.startsWith('--utility-sub-type='));
  return sub ? sub.replace(/^--utility-sub-type=(\w+\.mojom\.)?/, '') : 'utility';
}

// Ticks of every thread of the browser's processes, keyed by process id and thread id.
function Sample(root) {
  const threads = new Map();
  for (const pid of Descendants(root)) {
    try {
      const kind = KindOf(pid);
      for (const tid of fs.readdirSync(`/proc/${pid}/task`)) {
        const { name, fields } = Stat(`/proc/${pid}/task/${tid}/stat`);
        threads.set(`${pid}/${tid}`, { kind, name, ticks: Number(fields[11]) + Number(fields[12]) });
      }
    } catch (error) { /* gone meanwhile */ }
  }
  return threads;
}

// Percent of one core between two samples: in total, by process kind and by
// "kind: thread name" (threads of one name summed).
function Usage(before, after, seconds) {
  const percent = (ticks) => (100 * ticks) / kTicksPerSecond / seconds;
  const byKind = new Map(), byThread = new Map();
  let total = 0;
  for (const [key, thread] of after) {
    const ticks = thread.ticks - (before.get(key)?.ticks ?? 0);
    if (ticks <= 0) continue;
    total += ticks;
    byKind.set(thread.kind, (byKind.get(thread.kind) || 0) + ticks);
    const name = `${thread.kind}: ${thread.name}`;
    byThread.set(name, (byThread.get(name) || 0) + ticks);
  }
  const sorted = (map) => [...map].sort((a, b) => b[1] - a[1]).map(([k, v]) => [k, percent(v)]);
  return { total: percent(total), byKind: sorted(byKind), byThread: sorted(byThread) };
}

// Runs `during` (or just waits) for `seconds` and returns the browser's usage meanwhile.
async function MeasureCpu(browser, seconds) {
  const root = browser.process().pid;
  const before = Sample(root);
  const start = Date.now();
  await h.Sleep(seconds * 1000);
  const elapsed = (Date.now() - start) / 1000;
  return { ...Usage(before, Sample(root), elapsed), seconds: elapsed };
}

// "gpu-process 3.1, renderer 2.0, ..." and the busiest threads.
function Breakdown(usage, threads = 6) {
  const kinds = usage.byKind.map(([k, v]) => `${k} ${v.toFixed(1)}`).join(', ');
  const busiest = usage.byThread.slice(0, threads).map(([k, v]) => `${k} ${v.toFixed(1)}`).join(', ');
  return `    by process: ${kinds}\n    busiest threads: ${busiest}`;
}

module.exports = { kFlagSets, MeasureCpu, Breakdown };
