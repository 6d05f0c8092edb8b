// The music's way out: an AudioWorklet playing the frames the program's
// thread sends, already at the context's own rate and a channel each, so
// every quantum is two block copies. It reports the loudest sample of every
// tenth of a second back to the page, and whether the queue ran dry in it.
class ZepaAudio extends AudioWorkletProcessor {
  constructor(options) {
    super();
    const { reportS, keepS, maxS } = options.processorOptions;
    this.reportFrames = Math.round(sampleRate * reportS);
    this.keepQueued = sampleRate * keepS;
    this.maxQueued = sampleRate * maxS;
    this.chunks = [];    // { left, right }
    this.queued = 0;     // frames waiting
    this.at = 0;         // next frame of chunks[0]
    this.peak = 0;
    this.starved = false;
    this.sinceReport = 0;
    this.played = 0;
    this.port.onmessage = (event) => this.enqueue(event.data);
  }

  enqueue(chunk) {
    this.chunks.push(chunk);
    this.queued += chunk.left.length;
    // After a stall the page catches up all at once: drop what is late
    // rather than play everything behind time.
    while (this.queued > this.maxQueued && this.chunks.length > 1) {
      const first = this.chunks.shift();
      this.queued -= first.left.length - this.at;
      this.at = 0;
      if (this.queued < this.keepQueued) break;
    }
  }

  process(inputs, outputs) {
    const [left, right] = outputs[0];
    let done = 0;
    while (done < left.length && this.chunks.length) {
      const chunk = this.chunks[0];
      const count = Math.min(left.length - done, chunk.left.length - this.at);
      left.set(chunk.left.subarray(this.at, this.at + count), done);
      right.set(chunk.right.subarray(this.at, this.at + count), done);
      done += count;
      this.at += count;
      this.queued -= count;
      if (this.at === chunk.left.length) {
        this.chunks.shift();
        this.at = 0;
      }
    }
    if (done < left.length) {
      this.starved = true;
      left.fill(0, done);
      right.fill(0, done);
    }
    let peak = this.peak;
    for (let i = 0; i < done; i++) peak = Math.max(peak, Math.abs(left[i]), Math.abs(right[i]));
    this.peak = peak;
    this.played += left.length;
    this.sinceReport += left.length;
    if (this.sinceReport >= this.reportFrames) {
      this.port.postMessage({ peak: this.peak, starved: this.starved, played: this.played });
      this.peak = 0;
      this.starved = false;
      this.sinceReport = 0;
    }
    return true;
  }
}

registerProcessor('zepa-audio', ZepaAudio);
