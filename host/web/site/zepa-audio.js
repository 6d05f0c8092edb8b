// The music's way out: an AudioWorklet playing the 48000 Hz stereo frames the
// program's thread sends, resampled to the context's own rate. It reports
// the loudest sample of every tenth of a second back to the page, and
// whether the queue ran dry in it.
class ZepaAudio extends AudioWorkletProcessor {
  constructor(options) {
    super();
    this.step = options.processorOptions.sourceRate / sampleRate;
    this.maxQueued = options.processorOptions.sourceRate * 0.7;
    this.keepQueued = options.processorOptions.sourceRate * 0.35;
    this.chunks = [];
    this.queued = 0;     // source frames waiting
    this.at = 0;         // next frame of chunks[0]
    this.phase = 0;      // between the previous and the current source frame
    this.prevL = 0;
    this.prevR = 0;
    this.curL = 0;
    this.curR = 0;
    this.peak = 0;
    this.starved = false;
    this.reportFrames = 0;
    this.played = 0;
    this.port.onmessage = (event) => this.enqueue(event.data);
  }

  enqueue(samples) {
    this.chunks.push(samples);
    this.queued += samples.length / 2;
    // After a stall the page catches up all at once: drop what is late
    // rather than play everything behind time.
    while (this.queued > this.maxQueued && this.chunks.length > 1) {
      const first = this.chunks.shift();
      this.queued -= first.length / 2 - this.at;
      this.at = 0;
      if (this.queued < this.keepQueued) break;
    }
  }

  // Moves to the next source frame (silence when nothing is queued). No
  // allocation per sample: the audio thread should never wait for the collector.
  advance() {
    this.prevL = this.curL;
    this.prevR = this.curR;
    while (this.chunks.length && this.at * 2 >= this.chunks[0].length) {
      this.chunks.shift();
      this.at = 0;
    }
    if (!this.chunks.length) {
      this.starved = true;
      this.curL = 0;
      this.curR = 0;
      return;
    }
    const chunk = this.chunks[0];
    this.curL = chunk[this.at * 2];
    this.curR = chunk[this.at * 2 + 1];
    this.at += 1;
    this.queued -= 1;
  }

  process(inputs, outputs) {
    const [left, right] = outputs[0];
    let peak = this.peak;
    for (let i = 0; i < left.length; i++) {
      this.phase += this.step;
      while (this.phase >= 1) {
        this.phase -= 1;
        this.advance();
      }
      const l = this.prevL + (this.curL - this.prevL) * this.phase;
      const r = this.prevR + (this.curR - this.prevR) * this.phase;
      left[i] = l;
      right[i] = r;
      peak = Math.max(peak, Math.abs(l), Math.abs(r));
    }
    this.peak = peak;
    this.played += left.length;
    this.reportFrames += left.length;
    if (this.reportFrames >= sampleRate / 10) {
      this.port.postMessage({ peak: this.peak, starved: this.starved, played: this.played });
      this.peak = 0;
      this.starved = false;
      this.reportFrames = 0;
    }
    return true;
  }
}

registerProcessor('zepa-audio', ZepaAudio);
