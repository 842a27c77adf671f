#include "platform/web/web_audio_device.h"

#include <emscripten/emscripten.h>

#include <functional>

// The sound state lives on the page's status object (window.lumvora), so
// that the page can show it and a test can ask whether the context runs.
EM_JS(void, soundPrepare, (int rate), {
  const page = window.lumvora;
  if (!page.audio || page.audio.state === 'closed') {
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return;
    // The ring's own rate when the context can run at it; the context
    // then resamples to the device's.
    try {
      page.audio = new Context({sampleRate: rate});
    } catch (e) {
      page.audio = new Context();
    }
  }
  if (page.audio.state === 'suspended') page.audio.resume();
});

EM_JS(int, soundOpen, (int rate), {
  const page = window.lumvora;
  if (!page.audio || page.audio.state === 'closed') return 0;
  const context = page.audio;
  const node = context.createScriptProcessor(4096, 0, 2);
  // peak: the loudest sample played so far, for a look at the page.
  const sound = {node: node, rate: rate, ring: 0, frames: 0, read: 0, published: 0,
                 heard: 0, segment: null, peak: 0};
  page.sound = sound;
  node.onaudioprocess = (event) => {
    const left = event.outputBuffer.getChannelData(0);
    const right = event.outputBuffer.getChannelData(1);
    const count = left.length;
    let i = 0;
    let at = sound.read;
    let peak = sound.peak;
    if (sound.ring) {
      // Frames past half a ring ahead of the published position may not
      // have been rendered yet.
      const limit = sound.published + sound.frames / 2;
      const step = sound.rate / context.sampleRate;
      const base = sound.ring >> 1;
      for (; i < count && at + 1 < limit; ++i) {
        const frame = Math.floor(at);
        const w = at - frame;
        const j = base + (frame % sound.frames) * 2;
        const k = base + ((frame + 1) % sound.frames) * 2;
        left[i] = (HEAP16[j] + (HEAP16[k] - HEAP16[j]) * w) / 32768;
        right[i] = (HEAP16[j + 1] + (HEAP16[k + 1] - HEAP16[j + 1]) * w) / 32768;
        peak = Math.max(peak, Math.abs(left[i]), Math.abs(right[i]));
        at += step;
      }
      sound.peak = peak;
    }
    left.fill(0, i);
    right.fill(0, i);
    sound.segment = {time: event.playbackTime, start: sound.read, end: at};
    sound.read = at;
  };
  node.connect(context.destination);
  return 1;
});

EM_JS(void, soundPlay, (const int16_t* ring, int frames), {
  const sound = window.lumvora.sound;
  if (!sound) return;
  sound.ring = ring;
  sound.frames = frames;
  sound.read = sound.published = sound.heard = 0;
  sound.segment = null;
});

EM_JS(void, soundStop, (), {
  const sound = window.lumvora.sound;
  if (sound) sound.ring = 0;
});

EM_JS(void, soundClose, (), {
  const page = window.lumvora;
  if (page.sound) page.sound.node.disconnect();
  page.sound = null;
  if (page.audio && page.audio.state !== 'closed') page.audio.close();
});

// Ring frames heard: the last processed buffer started playing at its
// playback time, so the listener is that far into it (or still in the one
// before), less the output's own latency.
EM_JS(double, soundHeardFrames, (), {
  const sound = window.lumvora.sound;
  if (!sound || !sound.segment) return 0;
  const context = window.lumvora.audio;
  const s = sound.segment;
  const now = context.currentTime - (context.outputLatency || 0);
  const at = Math.min(s.end, s.start + (now - s.time) * sound.rate);
  sound.heard = Math.max(sound.heard, at);
  return Math.floor(sound.heard);
});

EM_JS(void, soundPublish, (double frames), {
  const sound = window.lumvora.sound;
  if (sound) sound.published = frames;
});

void WebAudioDevice::prepare(int32_t sampleRate) { soundPrepare(sampleRate); }

bool WebAudioDevice::open(int32_t sampleRate) {
  close();
  if (sampleRate <= 0) return false;
  soundPrepare(sampleRate);
  open_ = soundOpen(sampleRate) != 0;
  published_ = SteppedPosition(static_cast<uint64_t>(sampleRate / 200) * 4);  // 5 ms
  return open_;
}

void WebAudioDevice::play(const int16_t* ring, uint32_t frames) {
  if (!open_) return;
  ring_ = frames > 0 ? ring : nullptr;
  published_.restart();
  soundPlay(ring_, ring_ ? static_cast<int>(frames) : 0);
}

void WebAudioDevice::reset() {
  ring_ = nullptr;
  if (open_) soundStop();
}

void WebAudioDevice::close() {
  reset();
  if (open_) soundClose();
  open_ = false;
}

uint64_t WebAudioDevice::heardBytes() const {
  return ring_ ? static_cast<uint64_t>(soundHeardFrames()) * 4 : 0;
}

void WebAudioDevice::catchUp(const std::function<void()>& poll) {
  if (!ring_) return;
  published_.catchUp(heardBytes(), [&] {
    soundPublish(static_cast<double>(published_.bytes() / 4));
    poll();
  });
}
