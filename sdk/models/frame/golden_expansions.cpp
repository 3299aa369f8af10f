#include "models/frame/golden_expansions.h"

#include <algorithm>
#include <iterator>

#include "win/hresult.h"

namespace ostrel::testing {
namespace {

using Args = std::span<const int64_t>;
using Out = GoldenExpansionOut;

std::string Number(int64_t v) { return std::to_string(v); }

// A section per value: `op value`, titled `before value after`.
void EachValue(Args a, Out& out, const char* op, const char* before, const char* after) {
  for (const int64_t v : a) out.Step(op, {v}, before + Number(v) + after);
}

void ConversionGains(Args a, Out& out) { EachValue(a, out, "conversion-gain", "conversion gain ", ""); }
void Exposures(Args a, Out& out) { EachValue(a, out, "exposure", "exposure ", " us"); }
void Gains(Args a, Out& out) { EachValue(a, out, "gain", "gain ", " %"); }
void Speeds(Args a, Out& out) { EachValue(a, out, "speed", "speed ", ""); }
void Heaters(Args a, Out& out) { EachValue(a, out, "heater", "heater ", ""); }

// At 10 frames a second, a section per bandwidth percentage.
void Bandwidths(Args a, Out& out) {
  out.Step("set-precise", {100});
  for (const int64_t percent : a) out.Step("bandwidth", {percent, 0}, "bandwidth " + Number(percent) + " %");
}

void DeepAndBack(Out& out) {
  out.Step("set-pixel-format", {2});
  out.Step("depth", {1}, "deep samples");
  out.Step("set-pixel-format", {0});
  out.Step("depth", {0}, "8-bit samples");
}

void RealtimeOnAndOff(Out& out) {
  out.Step("realtime", {1}, "realtime on");
  out.Step("realtime", {0}, "realtime off");
}

void DepthAndRealtime(Args, Out& out) {
  DeepAndBack(out);
  RealtimeOnAndOff(out);
}

// The depth there and back, then the still switch to resolution N and back to 0.
void DepthAndStill(Args a, Out& out) {
  DeepAndBack(out);
  out.Step("still", {a[0], 1, 0}, "still switch to resolution " + Number(a[0]));
  out.Step("still", {0, 0, 0}, "back to resolution 0");
}

// Into a still at resolution N and back to video at resolution 0.
void StillAndBack(Args a, Out& out) {
  out.Step("still", {a[0], 1, 0}, "still");
  out.Step("still", {0, 0, 0}, "back to video");
}

// The continuous run, external trigger mixed from video, and video from external.
void TriggerModes(Args, Out& out) {
  out.Step("trigger", {0xFFFF}, "continuous run");
  out.Step("set-trigger-mode", {2});
  out.Step("set-mixed-trigger", {1});
  out.Step("trigger-mode", {0}, "external trigger, mixed");
  out.Step("set-trigger-mode", {0});
  out.Step("set-mixed-trigger", {0});
  out.Step("trigger-mode", {2}, "video again");
}

// The sequencer's step 2 on and off, then software trigger mode, a count of 3 and its stop.
void SequencerAndTriggerOf3(Args, Out& out) {
  out.Step("sequencer-exposure", {2, 20000});
  out.Step("sequencer-gain", {2, 400});
  out.Step("sequencer-mode", {1}, "sequencer step 2 and on");
  out.Step("sequencer-mode", {0}, "sequencer off");
  out.Step("set-trigger-mode", {1});
  out.Step("trigger-mode", {0}, "software trigger mode");
  out.Step("trigger", {3}, "trigger of 3");
  out.Step("trigger", {0}, "trigger stop");
}

// In trigger mode: a single frame at each exposure, the exposure itself untraced.
void SingleFrames(Args a, Out& out) {
  for (const int64_t t : a) {
    out.Step("exposure-time", {t});
    out.Step("skip");
    out.Step("trigger", {1}, "one frame of " + Number(t) + " us");
  }
}

// The classes with a frame memory: black level 10, real time on and off, the flush.
void FrameMemory(Args, Out& out) {
  out.Step("black-level", {10}, "black level 10");
  RealtimeOnAndOff(out);
  out.Step("flush", {}, "flush");
}

// The end of the cooled scenarios on a started camera: stop; start in software trigger
// mode with a count of 3; stop; video mode; the cooler on at -10.0, the temperature, each
// heater level given, the cooler off, the temperature; the fan off.
void CooledFinish(Args a, Out& out) {
  out.Step("stop", {}, "stop");
  out.Step("set-trigger-mode", {1});
  out.Step("trigger-mode", {0}, "software trigger mode");
  out.Step("start", {0});
  out.Step("start-sensor", {}, "start in trigger mode");
  out.Step("trigger", {3}, "trigger 3");
  out.Step("stop", {}, "stop");
  out.Step("set-trigger-mode", {0});
  out.Step("trigger-mode", {1}, "video mode");
  out.Step("cooler-target", {-100});
  out.Step("cooler", {1}, "cooler on, target -10.0");
  out.Step("temperature", {}, "temperature while cooling");
  Heaters(a, out);
  out.Step("cooler", {0}, "cooler off");
  out.Step("temperature", {}, "temperature");
  out.Step("fan", {0}, "fan off");
}

// The 1920 x 1200 sensor's own part on the boards with the I/O block: depth and the still
// switch to 1, sequencer entry 2, software trigger mode with counts of 2 from the software
// and an external source, the stop and re-arm, continuous frames, external and video mode.
void Sensor1920Own(Args, Out& out) {
  const int64_t still[] = {1};
  DepthAndStill(still, out);
  out.Step("sequencer-exposure", {2, 10000}, "sequencer entry 2, 10000 us");
  out.Step("sequencer-gain", {2, 800}, "sequencer entry 2, gain 800 %");
  out.Step("set-trigger-mode", {1});
  out.Step("trigger-mode", {0}, "software trigger mode");
  out.Step("trigger", {2}, "trigger of 2");
  out.Step("set-trigger-source", {1});
  out.Step("trigger", {2}, "trigger of 2 from an external source");
  out.Step("set-trigger-source", {5});
  out.Step("trigger", {0}, "stop and re-arm");
  out.Step("trigger", {0xFFFF}, "continuous frames");
  out.Step("set-trigger-mode", {2});
  out.Step("trigger-mode", {1}, "external trigger mode");
  out.Step("set-trigger-mode", {0});
  out.Step("trigger-mode", {2}, "video mode");
}

// The 2992 x 3000 sensor's own part on the boards with the I/O block: depth, low noise,
// black level 20, real time, the still switch, software trigger mode with a count of 3,
// the long-exposure state entered and left with the long single frame, the re-arm, video
// from the long-exposure state and the continuous run.
void Sensor2992Own(Args, Out& out) {
  DeepAndBack(out);
  out.Step("low-noise-switch", {1}, "low noise");
  out.Step("low-noise-switch", {0}, "normal readout");
  out.Step("black-level", {20}, "black level 20");
  RealtimeOnAndOff(out);
  out.Step("still", {1, 1, 0}, "still switch to resolution 1");
  out.Step("still", {0, 0, 0}, "back to resolution 0");
  out.Step("set-trigger-mode", {1});
  out.Step("trigger-mode", {0}, "software trigger mode");
  out.Step("trigger", {3}, "trigger of 3");
  out.Step("exposure", {6000000}, "6 s: the long-exposure state");
  out.Step("trigger", {1}, "long single frame");
  out.Step("exposure", {10000}, "10 ms: the state left");
  out.Step("trigger", {0}, "trigger re-arm");
  out.Step("exposure", {6000000});
  out.Step("set-trigger-mode", {0});
  out.Step("trigger-mode", {1}, "video mode from the long-exposure state");
  out.Step("trigger", {0xFFFF}, "continuous run");
}

// The scenarios most groups share: the open; starts (checked) at each of the first N
// resolutions in 8-bit and 12-bit samples; exposure 10000 us, and the long exposure L
// unless 0; gain 800 %; bandwidth 1, 50 and 100 %; a region; two regions, answered S_OK
// where a list is offered (O = 1) and E_NOTIMPL where not; the whole window; both
// depths; the still switch to the last resolution and back where the driver has one
// (S = 1); stop; start in software trigger mode with a count of 3; stop.
void SharedScenarios(Args a, Out& out) {
  const int64_t resolutions = a[0], long_us = a[1];
  const bool list = a[2] != 0, still = a[3] != 0;
  out.Section("open");
  for (int64_t index = 0; index < resolutions; ++index) {
    for (const int64_t format : {0, 2}) {
      out.Step("set-pixel-format", {format});
      out.Checked("start", {index}, S_OK);
      out.Checked("start-sensor", {}, S_OK, "start, resolution " + Number(index) + ", format " + Number(format));
      out.Step("stop", {}, "stop");
    }
  }
  out.Step("set-pixel-format", {0});
  out.Checked("start", {0}, S_OK);
  out.Checked("start-sensor", {}, S_OK);
  out.Step("skip");
  out.Checked("exposure", {10000}, S_OK, "exposure 10000 us");
  if (long_us != 0) out.Checked("exposure", {long_us}, S_OK, "exposure " + Number(long_us) + " us");
  out.Checked("gain", {800}, S_OK, "gain 800 %");
  for (const int64_t percent : {1, 50, 100}) out.Step("bandwidth", {percent, 1}, "bandwidth " + Number(percent) + " %");
  out.Step("region", {100, 100, 200, 200}, "region {100, 100, 200, 200}");
  out.Checked("region-list", {0, 0, 320, 400, 400, 500, 720, 900}, list ? S_OK : E_NOTIMPL,
              list ? "two regions" : "two regions (not offered)");
  out.Step("full-frame", {}, "full window");
  out.Step("set-pixel-format", {2});
  out.Step("depth", {1}, "pixel format 12-bit");
  out.Step("set-pixel-format", {0});
  out.Step("depth", {0}, "pixel format 8-bit");
  if (still) {
    out.Step("still", {resolutions - 1, 1, 0}, "still switch on, resolution " + Number(resolutions - 1));
    out.Step("still", {0, 0, 0}, "still switch off");
  }
  out.Step("stop", {}, "stop");
  out.Step("set-trigger-mode", {1});
  out.Checked("start", {0}, S_OK);
  out.Checked("start-sensor", {}, S_OK, "start in software trigger mode");
  out.Checked("trigger", {3}, S_OK, "trigger 3");
  out.Step("stop", {}, "stop");
}

// The drivers that take the frame rate from a precise value: the open; starts (checked)
// at each of the first N resolutions in 8-bit, then 12-bit samples; exposure 10000 us at
// precise P; gain G; both depths; bandwidth 1, 50 and 100 %; a region and the full frame.
void PreciseTimingScenarios(Args a, Out& out) {
  const int64_t resolutions = a[0], precise = a[1], gain = a[2];
  out.Section("open");
  for (const int64_t format : {0, 2}) {
    out.Step("set-pixel-format", {format});
    for (int64_t index = 0; index < resolutions; ++index) {
      out.Checked("start", {index}, S_OK);
      out.Step("start-sensor", {}, "start, resolution " + Number(index) + (format == 0 ? ", 8 bits" : ", 12 bits"));
      out.Step("stop", {}, "stop");
    }
  }
  out.Step("set-pixel-format", {0});
  out.Checked("start", {0}, S_OK);
  out.Step("start-sensor");
  out.Step("skip");
  out.Step("set-precise", {precise});
  out.Step("exposure", {10000}, "exposure 10000 us at precise " + Number(precise));
  out.Step("gain", {gain}, "gain " + Number(gain) + " %");
  out.Step("depth", {1}, "deep samples");
  out.Step("depth", {0}, "8-bit samples");
  for (const int64_t percent : {1, 50, 100}) {
    out.Step("set-bandwidth", {percent});
    out.Step("bandwidth", {percent, 1}, "bandwidth " + Number(percent) + " %");
  }
  out.Step("region", {a[3], a[4], a[5], a[6]}, "region");
  out.Step("full-frame", {}, "full frame");
}

// After the precise-timing scenarios and a driver's own sections: stop, start in
// software trigger mode at resolution 1 (checked) with a count of 3, stop.
void PreciseTimingFinish(Args, Out& out) {
  out.Step("stop", {}, "stop");
  out.Step("set-trigger-mode", {1});
  out.Checked("start", {1}, S_OK);
  out.Step("start-sensor", {}, "start in trigger mode, resolution 1");
  out.Step("trigger", {3}, "software trigger 3");
  out.Step("stop", {}, "stop");
}

constexpr uint8_t kMany = 32;

constexpr GoldenExpansion kExpansions[] = {
    {"conversion-gains", 1, kMany, ConversionGains},
    {"exposures", 1, kMany, Exposures},
    {"gains", 1, kMany, Gains},
    {"speeds", 1, kMany, Speeds},
    {"heaters", 1, kMany, Heaters},
    {"bandwidths", 1, kMany, Bandwidths},
    {"depth-and-realtime", 0, 0, DepthAndRealtime},
    {"still-and-back", 1, 1, StillAndBack},
    {"trigger-modes", 0, 0, TriggerModes},
    {"sequencer-and-trigger-of-3", 0, 0, SequencerAndTriggerOf3},
    {"single-frames", 1, kMany, SingleFrames},
    {"frame-memory", 0, 0, FrameMemory},
    {"cooled-finish", 0, kMany, CooledFinish},
    {"sensor-1920-own", 0, 0, Sensor1920Own},
    {"sensor-2992-own", 0, 0, Sensor2992Own},
    {"shared-scenarios", 4, 4, SharedScenarios},
    {"precise-timing-scenarios", 7, 7, PreciseTimingScenarios},
    {"precise-timing-finish", 0, 0, PreciseTimingFinish},
};

}  // namespace

const GoldenExpansion* FindGoldenExpansion(std::string_view name) {
  const auto it = std::find_if(std::begin(kExpansions), std::end(kExpansions),
                               [&](const GoldenExpansion& e) { return e.name == name; });
  return it == std::end(kExpansions) ? nullptr : &*it;
}

}  // namespace ostrel::testing
