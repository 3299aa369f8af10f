// Auto exposure: keeps the brightness of the auto-exposure rectangle near the target
// by stepping the exposure time and gain, one evaluated frame at a time, through a
// small state machine of reference points (a dark and a bright one bracketing the
// target, then gain fine tuning between two anti-flicker times). New values go to the
// sensor side through ExpoProcBoth, results through EventProc (13 reached, 14 a once
// run gave up).
//
// Threads: PL_AutoExposure runs on the pipeline thread; the state below is changed
// under SettingsMutex, which the exposure setters also take, and a step that writes
// the exposure settings holds BuildMutex as well (as every settings writer does). The
// RealExpoTime callback is called under those locks: it must be a pure computation (no
// call back into the pipeline).
#pragma once

#include <cstdint>

#include "pipeline/pipeline.h"

namespace ostrel {

inline constexpr uint32_t kAeEventReached = 13;
inline constexpr uint32_t kAeEventGaveUp = 14;

// `data`: the frame as the camera delivered it (8-bit or 16-bit samples by the
// pipeline's form); `roi`: the frame's region in full-frame pixels or null.
void PL_AutoExposure(Pipeline* p, const void* data, const int32_t* roi, const PlFrameHeader* info);

// The time the sensor really uses for a request: rounded to whole light periods while
// anti-flicker is on (HZ50 0 or 1), then passed through RealExpoTime. A request of 1
// answers one light period itself. For callers' threads: takes SettingsMutex to read
// the light frequency (so never call it holding that lock) and calls RealExpoTime
// without a lock.
uint32_t CalcRealExpoTime(Pipeline& p, uint32_t time_us);

// gain x per_mille / 1000, rounded; 0 when it leaves 32 bits.
uint32_t GainPerMille(uint32_t gain, uint32_t per_mille);

// One evaluation step on a measured brightness (0..255): 1 stable, 0 changed or in
// progress, -1 a once run ended without reaching the target, -2 frame not evaluated.
// The caller holds BuildMutex and SettingsMutex (a PlSettingsWrite).
int32_t AutoExposure(Pipeline& p, int32_t brightness, const PlFrameHeader* info);

// Sets the over-exposure policy (0 jump to the least exposure, 1 none, above 1 a cap
// of the largest exposure in 1/1000).
void PL_SetOverPolicy(Pipeline* p, uint32_t policy);

}  // namespace ostrel
