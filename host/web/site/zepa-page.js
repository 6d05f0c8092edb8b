// The page's side of the browser host: the canvas, the keyboard, the sound
// output, fullscreen, pictures and downloads. The programs, the renderer and
// the keystroke table are the C++ ones, in zepa.wasm; this file only carries
// their results to the browser. `window.zepa` shows the run's state.
'use strict';
(() => {
  const kWidth = 720, kHeight = 400;
  const kSourceRate = 48000;  // the music's own rate, which the module resamples to the output's
  const kOutputLatencyS = 0.1;
  const kPrograms = ['zepamag', 'zepaapp'];
  const kActions = { none: 0, keystroke: 1, break: 2, fullscreen: 3, screenshot: 4 };

  const $ = (id) => document.getElementById(id);
  const canvas = $('screen'), box = $('screen-box');
  // Opaque, as a monitor is: the compositor need not blend the picture with the page.
  const context2d = canvas.getContext('2d', { alpha: false });
  const params = new URLSearchParams(location.search);
  const program = params.get('program');
  // opl=nuked plays the music on the exact (and heavier) Nuked OPL3 core.
  const nukedOpl = params.get('opl') === 'nuked' ? 1 : 0;

  const zepa = window.zepa = {
    program, state: 'loading', exitCode: null, presented: 0, turns: 0, runMs: 0,
    audio: { state: 'off', reports: [], starved: 0 }, downloads: [], pictures: 0,
  };
  let module = null;
  // For tests and picture scripts: is the program waiting for a key, and
  // holding the picture of one exact frame.
  zepa.idle = () => zepa.state === 'running' && module._zepa_idle() === 1;
  zepa.freezeAt = (frame) => module._zepa_freeze(frame);
  zepa.frozen = () => zepa.state === 'running' && module._zepa_frozen() === 1;

  function say(text) { $('status').textContent = text; }

  // --- the calls from C++ (host/web/web_page.h) ---
  let wake = null;
  const page = {
    wait(ms) {
      if (zepa.resumed) zepa.runMs += performance.now() - zepa.resumed;  // for benchmarks
      zepa.turns += 1;
      zepa.lastWaitMs = ms;
      return new Promise((resolve) => {
        const done = () => { clearTimeout(timer); wake = null; zepa.resumed = performance.now(); resolve(); };
        const timer = setTimeout(done, ms);
        wake = done;
      });
    },
    present(heap, rgba, first, end) {
      const pixels = new Uint8ClampedArray(heap.buffer, rgba, kWidth * kHeight * 4);
      context2d.putImageData(new ImageData(pixels, kWidth, kHeight), 0, 0, 0, first, kWidth, end - first);
      zepa.presented += 1;
    },
    audioFramesPlayed() {
      return audio.running ? audio.context.currentTime * kSourceRate : -1;
    },
    audioRate() { return audio.context ? audio.context.sampleRate : 0; },
    // Copies of the module's memory, handed over to the worklet without another copy.
    queueAudio(left, right) {
      if (audio.running) audio.node.port.postMessage({ left, right }, [left.buffer, right.buffer]);
    },
    offerFile(name, bytes) {
      zepa.downloads.push({ name, bytes: Array.from(bytes) });
      const link = document.createElement('a');
      link.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
      link.download = name;
      link.textContent = `Download ${name}`;
      $('downloads').append(link);
    },
  };
  function inputArrived() { if (wake) wake(); }

  // --- sound: started by the first key or click, as browsers require ---
  const audio = { tried: false, running: false, context: null, node: null };
  async function startAudio() {
    if (audio.tried) return;
    audio.tried = true;
    zepa.audio.state = 'starting';
    try {
      if (!window.AudioContext || !window.AudioWorkletNode) {
        throw new Error('this browser (or a page not served over https) has no AudioWorklet');
      }
      // Music, not a game's effects: a long output buffer keeps the audio
      // threads' wake-ups few, and the music is rendered well ahead anyway.
      const context = new AudioContext({ latencyHint: kOutputLatencyS });
      await context.audioWorklet.addModule('zepa-audio.js');
      const node = new AudioWorkletNode(context, 'zepa-audio', {
        numberOfInputs: 0, outputChannelCount: [2],
        processorOptions: { reportS: 0.1, keepS: 0.45, maxS: 0.8 },
      });
      node.port.onmessage = (event) => {
        if (event.data.starved) zepa.audio.starved += 1;
        zepa.audio.reports.push(event.data);
        if (zepa.audio.reports.length > 600) zepa.audio.reports.shift();
      };
      node.connect(context.destination);
      await context.resume();
      if (context.state !== 'running') throw new Error('the browser keeps the sound blocked');
      Object.assign(audio, { context, node, running: true });
      zepa.audio.state = 'running';
      zepa.audio.rate = context.sampleRate;
      context.onstatechange = () => {
        audio.running = context.state === 'running';
        zepa.audio.state = context.state;
      };
    } catch (error) {
      zepa.audio.state = 'silent';
      say(`No sound (${error.message}): the program runs silent.`);
    }
  }

  // --- the picture's size: 4:3 as large as the page allows, or whole multiples ---
  // The box's exact size: clientWidth/Height round, up as often as down, and
  // a picture a fraction of a pixel too large is cut. Whole multiples count
  // the screen's pixels, as the window counts its output's: each canvas
  // pixel is n x n of them also where a CSS pixel is not one.
  function fit() {
    const room = box.getBoundingClientRect();
    const integer = $('integer').checked;
    let w, h;
    if (integer) {
      const ratio = window.devicePixelRatio || 1;
      const scale = Math.max(1, Math.floor(Math.min((room.width * ratio) / kWidth, (room.height * ratio) / kHeight)));
      w = (kWidth * scale) / ratio;
      h = (kHeight * scale) / ratio;
    } else {
      const width = Math.floor(room.width), height = Math.floor(room.height);
      const fitted = Math.min(width, (height * 4) / 3);
      w = Math.floor(fitted);
      h = Math.floor((fitted * 3) / 4);
    }
    canvas.classList.toggle('integer', integer);
    canvas.style.width = `${w}px`;
    canvas.style.height = `${h}px`;
  }

  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else if (box.requestFullscreen) box.requestFullscreen().catch(() => {});
  }

  function savePicture() {
    zepa.pictures += 1;
    const name = `zepamag-${String(zepa.pictures).padStart(3, '0')}.png`;
    canvas.toBlob((blob) => {
      const link = document.createElement('a');
      link.href = URL.createObjectURL(blob);
      link.download = name;
      link.click();
      setTimeout(() => URL.revokeObjectURL(link.href), 10000);
    }, 'image/png');
  }

  function postBreak() {
    if (zepa.state !== 'running') return;
    module._zepa_break();
    inputArrived();
  }

  function onKey(event) {
    startAudio();
    if (zepa.state !== 'running') return;
    module.stringToUTF8(event.key, module._zepa_key_text(0), 64);
    module.stringToUTF8(event.code, module._zepa_key_text(1), 64);
    const action = module._zepa_key(event.ctrlKey, event.altKey, event.shiftKey);
    if (action === kActions.none) return;
    // The program's keys never scroll, move the focus or leave the page.
    event.preventDefault();
    if (action === kActions.keystroke || action === kActions.break) inputArrived();
    else if (action === kActions.fullscreen && !event.repeat) toggleFullscreen();
    else if (action === kActions.screenshot && !event.repeat) savePicture();
  }

  async function run() {
    $('ended').hidden = true;
    $('downloads').replaceChildren();
    zepa.downloads = [];
    zepa.state = 'running';
    zepa.exitCode = null;
    let code;
    try {
      code = await module.ccall('zepa_run', 'number', ['string', 'number'], [program, nukedOpl], { async: true });
    } catch (error) {
      zepa.state = 'failed';
      zepa.error = String(error);
      say(`The program stopped: ${error}`);
      return;
    }
    zepa.exitCode = code;
    zepa.state = 'ended';
    $('ended-text').textContent = `${program} ended with exit code ${code}.`;
    $('ended').hidden = false;
  }

  if (!program) {
    zepa.state = 'chooser';
    return;
  }
  $('chooser').hidden = true;
  canvas.hidden = false;
  $('controls').hidden = false;
  document.title = `${program} - ZEPA monthly pack`;
  new ResizeObserver(fit).observe(box);
  $('integer').addEventListener('change', fit);
  document.addEventListener('fullscreenchange', fit);
  window.addEventListener('keydown', onKey);
  window.addEventListener('pointerdown', startAudio);
  $('break').addEventListener('click', postBreak);
  $('fullscreen').addEventListener('click', toggleFullscreen);
  $('screenshot').addEventListener('click', savePicture);
  $('restart').addEventListener('click', () => { if (zepa.state === 'ended') run(); });
  // Buttons keep no focus, so Enter and Space always go to the program.
  for (const button of document.querySelectorAll('button')) button.addEventListener('focus', () => button.blur());

  if (!kPrograms.includes(program)) {
    zepa.state = 'unknown';
    say(`There is no program called "${program}" here.`);
    return;
  }
  createZepa({ zepaPage: page }).then((instance) => {
    module = instance;
    run();
  }, (error) => {
    zepa.state = 'failed';
    say(`The program could not be loaded: ${error}`);
  });
})();
