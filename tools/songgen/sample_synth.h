// The song's five instruments, synthesised as 8-bit samples. Drums are
// one-shots at their natural pitch on C-4; the two tonal samples hold 64
// frames per cycle, tuned so that note n sounds at its equal-tempered pitch
// (A-4 = 440 Hz), and loop one cycle after a brighter attack.
#pragma once

#include "tools/songgen/xm_writer.h"

XmSample synthKick();
XmSample synthSnare();
XmSample synthHiHat();
XmSample synthBass();
XmSample synthLead();

// Relative note and finetune that make a sample recorded at `rate` frames
// per second play at that rate on C-4 (8363 Hz with finetune 0).
void tuneSample(XmSample& sample, double rate);
