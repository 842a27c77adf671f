// Music for whole-presentation runs without sound: the song as the player
// reports it, on a clock that advances one frame per pass of the main loop
// once the module plays.
#pragma once

#include <cstdint>
#include <vector>

#include "shell/demo_shell.h"
#include "shell/shell_music.h"
#include "tools/lumvora-scene-shot/song_timeline.h"

struct TimelineMusic : ShellMusic, PassHook {
  const std::vector<SongMoment>& timeline;
  int32_t frameMs;
  bool playing = false;
  int32_t clockMs = 0;
  SongMoment now{0, 0};
  TimelineMusic(const std::vector<SongMoment>& t, int32_t msPerFrame)
      : timeline(t), frameMs(msPerFrame) {}
  void startMusic(int32_t) override {}
  void playModule(const uint8_t*) override {
    playing = true;
    now = momentAt(timeline, 0);
  }
  void stopMusic() override { playing = false; }
  SongRecord songRecord() override {
    if (!playing) return {};
    return {now.position >> 8, now.position & 0xFF, now.ms};
  }
  // The timeline's last blocks may already be the song's restart; a clock
  // step across the end stops at the last moment before it.
  void beforePass() override {
    if (!playing) return;
    clockMs += frameMs;
    const SongMoment next = momentAt(timeline, clockMs);
    if (next.position >= now.position) {
      now = next;
      return;
    }
    for (const SongMoment& m : timeline) {
      if (m.ms > now.ms && m.position >= now.position) now = m;
      if (m.ms > now.ms && m.position < now.position) break;
    }
  }
};
