// The page's side of the browser host: the pictures, the keyboard and the
// touch keys, the sound output, fullscreen, pictures and downloads. The
// programs, the renderer, the sharp scaling and the keystroke table are the
// C++ ones, in zepa.wasm; this file only carries their results to the
// browser. `window.zepa` shows the run's state.
'use strict';
(() => {
  const kWidth = 720, kHeight = 400;
  const kSourceRate = 48000;  // the music's own rate, which the module resamples to the output's
  const kOutputLatencyS = 0.1;
  const kPrograms = { zepamag: 'The magazine', zepaapp: 'The application generator' };
  const kActions = { none: 0, keystroke: 1, break: 2, fullscreen: 3, screenshot: 4 };
  // The exit code of a program ended by Ctrl-Break.
  const kBreakExit = 255;
  // How often the page looks for files the program has written, in ms.
  const kFileLookMs = 300;
  // A touch key held down repeats, as a PC key does.
  const kRepeatDelayMs = 450, kRepeatEveryMs = 70;
  // A swipe moves at least this far (CSS px).
  const kSwipeMinPx = 24;

  const $ = (id) => document.getElementById(id);
  const params = new URLSearchParams(location.search);
  const program = params.get('program');
  // opl=nuked plays the music on the exact (and heavier) Nuked OPL3 core.
  const nukedOpl = params.get('opl') === 'nuked' ? 1 : 0;
  const stored = (name, fallback) => {
    try { return localStorage.getItem(`zepa.${name}`) ?? fallback; } catch (error) { return fallback; }
  };
  const store = (name, value) => { try { localStorage.setItem(`zepa.${name}`, String(value)); } catch (error) { /* private mode */ } };

  const zepa = window.zepa = {
    program, state: 'loading', exitCode: null, presented: 0, turns: 0, runMs: 0,
    audio: { state: 'off', reports: [], starved: 0, gain: null }, downloads: [], pictures: 0, text: '',
    offline: 'none', loaded: { bytes: 0, total: 0 },
  };

  // Installed or offline, the site's files come from the service worker's cache.
  if ('serviceWorker' in navigator) {
    navigator.serviceWorker.register('zepa-offline.js').then(() => navigator.serviceWorker.ready)
      .then(() => { zepa.offline = 'ready'; }, (error) => { zepa.offline = `failed: ${error}`; });
  }

  if (!program) {
    zepa.state = 'chooser';
    $('start').hidden = false;
    return;
  }

  const view = $('view'), screen = $('screen'), box = $('screen-box'), stage = $('stage');
  // Opaque, as a monitor is: the compositor need not blend the picture with the page.
  const viewContext = view.getContext('2d', { alpha: false });
  const screenContext = screen.getContext('2d', { alpha: false });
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
    // The program's own 720x400 picture (the one "Save picture" keeps).
    present(heap, rgba, first, end) {
      const pixels = new Uint8ClampedArray(heap.buffer, rgba, kWidth * kHeight * 4);
      screenContext.putImageData(new ImageData(pixels, kWidth, kHeight), 0, 0, 0, first, kWidth, end - first);
      zepa.presented += 1;
    },
    // The picture as shown, scaled in the module to the view's device pixels.
    presentView(heap, rgba, width, height, first, end) {
      if (view.width !== width || view.height !== height) return;  // a size since replaced
      const pixels = new Uint8ClampedArray(heap.buffer, rgba, width * height * 4);
      viewContext.putImageData(new ImageData(pixels, width, height), 0, 0, 0, first, width, end - first);
    },
    showText(text) {
      if (text === zepa.text) return;
      zepa.text = text;
      $('screen-text').textContent = text;
    },
    audioFramesPlayed() {
      return audio.running ? audio.context.currentTime * kSourceRate : -1;
    },
    audioRate() { return audio.context ? audio.context.sampleRate : 0; },
    // Copies of the module's memory, handed over to the worklet without another copy.
    queueAudio(left, right) {
      if (audio.running) audio.node.port.postMessage({ left, right }, [left.buffer, right.buffer]);
    },
    offerFile(name, bytes, utf8) { offerFile(name, bytes, utf8); },
  };
  function inputArrived() { if (wake) wake(); }

  // --- sound: started by a key, click or tap, as browsers require ---
  const audio = { starting: false, failed: false, running: false, context: null, node: null, gain: null };
  function volumeGain() {
    const muted = stored('muted', '0') === '1';
    const volume = Number(stored('volume', '80')) / 100;
    return muted ? 0 : volume * volume;  // the ear hears the square of the slider roughly evenly
  }
  function applyVolume() {
    const muted = stored('muted', '0') === '1';
    $('mute').setAttribute('aria-pressed', String(muted));
    $('mute').textContent = muted ? 'Sound off (unmute)' : 'Mute';
    $('volume').value = stored('volume', '80');
    zepa.audio.gain = volumeGain();
    if (audio.gain) audio.gain.gain.value = zepa.audio.gain;
  }
  async function startAudio() {
    if (audio.running || audio.starting || audio.failed) return;
    audio.starting = true;
    zepa.audio.state = 'starting';
    try {
      if (!audio.context) {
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
        const gain = new GainNode(context, { gain: volumeGain() });
        node.connect(gain).connect(context.destination);
        Object.assign(audio, { context, node, gain });
        context.onstatechange = () => {
          audio.running = context.state === 'running';
          zepa.audio.state = context.state;
        };
      }
      await audio.context.resume();
      // Not allowed yet (a touch that was not a tap): the next one tries again.
      if (audio.context.state !== 'running') {
        zepa.audio.state = 'blocked';
        return;
      }
      audio.running = true;
      zepa.audio.state = 'running';
      zepa.audio.rate = audio.context.sampleRate;
    } catch (error) {
      audio.failed = true;
      zepa.audio.state = 'silent';
      say(`No sound (${error.message}): the program runs silent.`);
    } finally {
      audio.starting = false;
    }
  }

  // --- the picture's size: 4:3 as large as the page allows, or whole multiples ---
  // Sizes are counted in the screen's own pixels (devicePixelRatio), and the
  // view canvas has exactly as many: the module scales the picture into it
  // sharp, and the browser shows it 1:1. Its place is on whole screen
  // pixels too, where centring would put it between two.
  function fit() {
    const room = box.getBoundingClientRect();
    const ratio = window.devicePixelRatio || 1;
    // The whole screen pixels inside the box.
    const left = Math.ceil(room.left * ratio - 0.01), top = Math.ceil(room.top * ratio - 0.01);
    const roomW = Math.max(0, Math.floor(room.right * ratio + 0.01) - left);
    const roomH = Math.max(0, Math.floor(room.bottom * ratio + 0.01) - top);
    let w, h;
    if ($('integer').checked) {
      const scale = Math.max(1, Math.floor(Math.min(roomW / kWidth, roomH / kHeight)));
      w = kWidth * scale;
      h = kHeight * scale;
    } else {
      const fitted = Math.max(4, Math.min(roomW, (roomH * 4) / 3));
      w = Math.floor(fitted);
      h = Math.floor((fitted * 3) / 4);
    }
    view.style.width = `${w / ratio}px`;
    view.style.height = `${h / ratio}px`;
    view.style.position = 'absolute';
    view.style.left = `${(left + Math.floor((roomW - w) / 2)) / ratio - room.left}px`;
    view.style.top = `${(top + Math.floor((roomH - h) / 2)) / ratio - room.top}px`;
    if (view.width !== w || view.height !== h) {
      view.width = w;
      view.height = h;
      if (module) module._zepa_view_size(w, h);
    }
  }

  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else if (stage.requestFullscreen) stage.requestFullscreen().catch(() => {});
  }

  function savePicture() {
    zepa.pictures += 1;
    const name = `${program}-${String(zepa.pictures).padStart(3, '0')}.png`;
    screen.toBlob((blob) => {
      const link = document.createElement('a');
      link.href = URL.createObjectURL(blob);
      link.download = name;
      link.click();
      setTimeout(() => URL.revokeObjectURL(link.href), 10000);
    }, 'image/png');
  }

  // A file the program wrote: the bytes as written (code page 437, as the
  // group reads them) and a UTF-8 copy beside it. Written again, it replaces
  // the links it had.
  function offerFile(name, bytes, utf8) {
    zepa.downloads = zepa.downloads.filter((d) => d.name !== name);
    zepa.downloads.push({ name, bytes: Array.from(bytes), utf8: Array.from(utf8) });
    for (const old of document.querySelectorAll(`#downloads [data-file="${CSS.escape(name)}"]`)) old.remove();
    const utf8Name = `${name.replace(/\.[^.]*$/, '')}-utf8.txt`;
    const group = document.createElement('span');
    group.dataset.file = name;
    group.className = 'file';
    for (const [blobBytes, fileName, text] of [[bytes, name, `Download ${name}`],
                                                [utf8, utf8Name, 'UTF-8 copy']]) {
      const link = document.createElement('a');
      link.href = URL.createObjectURL(new Blob([blobBytes], { type: 'application/octet-stream' }));
      link.download = fileName;
      link.textContent = text;
      group.append(link, ' ');
    }
    $('downloads').append(group);
    say(`${name} is saved: download it below the picture.`);
  }

  // --- keys ---
  function sendKey(key, code, ctrl = false, alt = false, shift = false) {
    if (zepa.state !== 'running') return kActions.none;
    module.stringToUTF8(key, module._zepa_key_text(0), 64);
    module.stringToUTF8(code, module._zepa_key_text(1), 64);
    const action = module._zepa_key(ctrl, alt, shift);
    if (action === kActions.break) zepa.breakSent = true;
    if (action === kActions.keystroke || action === kActions.break) inputArrived();
    return action;
  }

  // The browser's own keys, which the program never gets: reload (F5,
  // Ctrl+R; Ctrl+F5 is the program's picture), back and forward, the address
  // bar, tabs and windows, find, print, zoom, fullscreen, the developer
  // tools, and everything with the Meta (Command) key.
  function keptByBrowser(event) {
    const key = event.key;
    const letter = key.length === 1 ? key.toLowerCase()
      : event.code.startsWith('Key') ? event.code.slice(3).toLowerCase() : '';
    const ctrl = event.ctrlKey && !event.altKey, alt = event.altKey && !event.ctrlKey;
    if (event.metaKey) return true;
    if ((key === 'F5' && !event.ctrlKey) || key === 'F11' || key === 'F12') return true;
    if (alt && ['ArrowLeft', 'ArrowRight', 'Home', 'BrowserBack', 'BrowserForward'].includes(key)) return true;
    if (alt && letter === 'd') return true;
    if (ctrl) {
      if (['r', 'l', 't', 'n', 'w', 'f', 'g', 'p', 'u', '0', '=', '+', '-', '_'].includes(letter)) return true;
      if (['Tab', 'PageUp', 'PageDown', 'F4'].includes(key)) return true;
      if (event.shiftKey && ['i', 'j', 'c'].includes(letter)) return true;
      if (event.shiftKey && key === 'Delete') return true;
    }
    return ['BrowserBack', 'BrowserForward', 'BrowserRefresh', 'BrowserHome', 'BrowserSearch'].includes(key);
  }

  function onKey(event) {
    startAudio();
    const target = event.target;
    if (target === $('typing')) return;  // its own handlers
    if (zepa.state === 'ended') {
      // After an end the ways out of fullscreen are the usual ones again.
      if (document.fullscreenElement && (event.key === 'Escape' || (event.altKey && event.key === 'Enter'))) {
        event.preventDefault();
        document.exitFullscreen();
      }
      return;
    }
    if (zepa.state !== 'running' || keptByBrowser(event)) return;
    // A focused link, button or control keeps its keys (Tab moves on from it).
    if (target !== view && target !== document.body && target !== document.documentElement) return;
    if (target !== view) view.focus({ preventScroll: true });
    const action = sendKey(event.key, event.code, event.ctrlKey, event.altKey, event.shiftKey);
    if (action === kActions.none) return;
    // The program's keys never scroll, move the focus or leave the page.
    event.preventDefault();
    if (action === kActions.fullscreen && !event.repeat) toggleFullscreen();
    else if (action === kActions.screenshot && !event.repeat) savePicture();
  }

  // --- touch: keys of the page's own, the system keyboard for typing, swipes ---
  function showTouchKeys(on) {
    $('touch-keys').hidden = !on;
    document.body.classList.toggle('touch', on);
    $('touch').setAttribute('aria-pressed', String(on));
  }

  function touchKeys() {
    let repeat = null;
    const stop = (button) => {
      clearTimeout(repeat);
      clearInterval(repeat);
      repeat = null;
      if (button) button.classList.remove('down');
    };
    for (const button of $('touch-keys').querySelectorAll('button[data-key]')) {
      const press = () => sendKey(button.dataset.key, button.dataset.code || '');
      // Pressed at once, without taking the focus (the system keyboard stays up).
      button.addEventListener('pointerdown', (event) => {
        event.preventDefault();
        startAudio();
        stop(null);
        button.classList.add('down');
        press();
        repeat = setTimeout(() => { repeat = setInterval(press, kRepeatEveryMs); }, kRepeatDelayMs);
      });
      for (const end of ['pointerup', 'pointercancel', 'pointerleave']) {
        button.addEventListener(end, () => { stop(button); startAudio(); });
      }
      // Enter or Space on a focused touch key (a keyboard user's way) press it once.
      button.addEventListener('click', (event) => { if (event.detail === 0) press(); });
    }
  }

  // The system keyboard: what is typed into the field, composed characters
  // included, becomes keystrokes; the field itself stays empty.
  function typingField() {
    const typing = $('typing');
    const named = ['Enter', 'Backspace', 'Escape', 'Tab', 'ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight',
                   'Home', 'End', 'PageUp', 'PageDown', 'Insert', 'Delete'];
    const sendText = (text) => { for (const character of text) sendKey(character, ''); };
    typing.addEventListener('keydown', (event) => {
      startAudio();
      if (event.isComposing || !named.includes(event.key)) return;
      event.preventDefault();
      sendKey(event.key, event.code, event.ctrlKey, event.altKey, event.shiftKey);
    });
    typing.addEventListener('beforeinput', (event) => {
      const key = { deleteContentBackward: 'Backspace', deleteContentForward: 'Delete', insertLineBreak: 'Enter',
                    insertParagraph: 'Enter' }[event.inputType];
      if (!key) return;
      event.preventDefault();
      sendKey(key, '');
    });
    typing.addEventListener('input', (event) => {
      if (event.isComposing) return;
      sendText(typing.value);
      typing.value = '';
    });
    typing.addEventListener('compositionend', () => {
      sendText(typing.value);
      typing.value = '';
    });
  }

  // A swipe up on the picture scrolls the page on (PgDn), a swipe down back
  // (PgUp), as the finger moves paper.
  function swipes() {
    let start = null;
    view.addEventListener('pointerdown', (event) => {
      if (event.pointerType === 'touch') start = { x: event.clientX, y: event.clientY };
    });
    view.addEventListener('pointerup', (event) => {
      if (!start || event.pointerType !== 'touch') return;
      const dx = event.clientX - start.x, dy = event.clientY - start.y;
      start = null;
      startAudio();
      if (Math.abs(dy) >= kSwipeMinPx && Math.abs(dy) >= Math.abs(dx)) sendKey(dy < 0 ? 'PageDown' : 'PageUp', '');
    });
    view.addEventListener('pointercancel', () => { start = null; });
  }

  // --- Ctrl-Break: asked first, as it ends the program ---
  function breakControls() {
    const ask = (on) => { $('break').hidden = on; $('break-ask').hidden = !on; };
    $('break').addEventListener('click', () => { if (zepa.state === 'running') ask(true); });
    $('break-no').addEventListener('click', () => ask(false));
    $('break-yes').addEventListener('click', () => {
      ask(false);
      if (zepa.state !== 'running') return;
      zepa.breakSent = true;
      module._zepa_break();
      inputArrived();
    });
  }

  function endWords(code) {
    const what = kPrograms[program];
    if (code === kBreakExit && zepa.breakSent) return `${what} was ended by Ctrl-Break.`;
    if (code === 0) return `${what} has ended.`;
    return `${what} has ended with an error (exit code ${code}).`;
  }

  // The screen as text, to paste elsewhere: its 25 lines, no line end after the last.
  async function copyText() {
    const text = zepa.text.replace(/\n$/, '');
    try {
      await navigator.clipboard.writeText(text);
    } catch (error) {
      const range = document.createRange();
      range.selectNodeContents($('screen-text'));
      getSelection().removeAllRanges();
      getSelection().addRange(range);
      document.execCommand('copy');
      getSelection().removeAllRanges();
    }
    zepa.copied = text;
    say('The screen\'s text is copied.');
  }

  async function run() {
    $('ended').hidden = true;
    $('downloads').replaceChildren();
    $('break').hidden = false;
    $('break-ask').hidden = true;
    zepa.downloads = [];
    zepa.breakSent = false;
    zepa.state = 'running';
    zepa.exitCode = null;
    const looking = setInterval(() => { if (zepa.state === 'running') module._zepa_offer_new_files(); }, kFileLookMs);
    let code;
    try {
      code = await module.ccall('zepa_run', 'number', ['string', 'number'], [program, nukedOpl], { async: true });
    } catch (error) {
      zepa.state = 'failed';
      zepa.error = String(error);
      say(`The program stopped: ${error}`);
      return;
    } finally {
      clearInterval(looking);
    }
    zepa.exitCode = code;
    zepa.state = 'ended';
    $('ended-text').textContent = endWords(code);
    $('ended').hidden = false;
    $('break').hidden = true;
    $('break-ask').hidden = true;
    fit();
  }

  // The module, with a bar showing its bytes as they arrive.
  async function loadModule() {
    $('loading').hidden = false;
    const bar = $('load-bar'), text = $('load-text');
    const response = await fetch('zepa.wasm');
    if (!response.ok) throw new Error(`zepa.wasm: ${response.status} ${response.statusText}`);
    const total = Number(response.headers.get('Content-Length')) || 0;
    const chunks = [];
    let bytes = 0;
    const reader = response.body.getReader();
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      chunks.push(value);
      bytes += value.length;
      zepa.loaded = { bytes, total };
      // A compressed transfer counts fewer bytes than arrive: then the bar only moves.
      const known = total >= bytes;
      if (known) bar.value = bytes / total;
      else bar.removeAttribute('value');
      text.textContent = `Loading the program: ${Math.round(bytes / 1024)}${known ? ` of ${Math.round(total / 1024)}` : ''} KB`;
    }
    const wasmBinary = new Uint8Array(bytes);
    let at = 0;
    for (const chunk of chunks) { wasmBinary.set(chunk, at); at += chunk.length; }
    await new Promise((resolve, reject) => {
      const script = document.createElement('script');
      script.src = 'zepa.js';
      script.onload = resolve;
      script.onerror = () => reject(new Error('zepa.js could not be loaded'));
      document.head.append(script);
    });
    const instance = await createZepa({ zepaPage: page, wasmBinary });
    $('loading').hidden = true;
    return instance;
  }

  $('run').hidden = false;
  document.title = `${program} - ZEPA monthly pack`;
  new ResizeObserver(fit).observe(box);
  window.matchMedia('(resolution: 1dppx)').addEventListener?.('change', fit);
  window.addEventListener('resize', fit);
  $('integer').checked = stored('integer', '0') === '1';
  $('integer').addEventListener('change', () => { store('integer', $('integer').checked ? 1 : 0); fit(); });
  document.addEventListener('fullscreenchange', fit);
  window.addEventListener('keydown', onKey);
  for (const gesture of ['pointerdown', 'pointerup', 'keyup']) window.addEventListener(gesture, startAudio);
  $('fullscreen').addEventListener('click', toggleFullscreen);
  $('screenshot').addEventListener('click', savePicture);
  $('copy-text').addEventListener('click', copyText);
  $('restart').addEventListener('click', () => { if (zepa.state === 'ended') run(); });
  $('mute').addEventListener('click', () => { store('muted', stored('muted', '0') === '1' ? 0 : 1); applyVolume(); });
  $('volume').addEventListener('input', () => { store('volume', $('volume').value); applyVolume(); });
  // The touch keys come by themselves on a touch screen; a choice made with the button is kept.
  $('touch').addEventListener('click', () => {
    store('touch', $('touch-keys').hidden ? 1 : 0);
    showTouchKeys($('touch-keys').hidden);
  });
  breakControls();
  touchKeys();
  typingField();
  swipes();
  applyVolume();
  const coarse = window.matchMedia('(pointer: coarse)').matches;
  showTouchKeys(stored('touch', coarse ? '1' : '0') === '1');
  // A click on a control leaves the keyboard with the picture; a control
  // reached with Tab keeps it.
  $('controls').addEventListener('click', (event) => {
    if (event.detail > 0 && event.target.closest('button, input, label') && zepa.state === 'running') {
      view.focus({ preventScroll: true });
    }
  });
  fit();

  if (!Object.hasOwn(kPrograms, program)) {
    zepa.state = 'unknown';
    say(`There is no program called "${program}" here.`);
    return;
  }
  loadModule().then((instance) => {
    module = instance;
    module._zepa_view_size(view.width, view.height);
    run();
  }, (error) => {
    zepa.state = 'failed';
    $('loading').hidden = true;
    say(`The program could not be loaded: ${error}`);
  });
})();
