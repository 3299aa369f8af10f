// The runner of golden-trace scenarios (golden_scenario.h): a folder's binding table
// names the driver class and row of each binding, the runner opens the record's
// simulated camera with that driver (driver_test_support.h), performs the scenario's
// steps, cuts the camera's traffic into its sections and compares the text with the
// reviewed copy (golden_trace.h, with its difference report and OSTREL_UPDATE_GOLDEN).
//
// Steps are the operations of the shared driver frame, mapped once by name below; a
// driver class offers those its frame has. A family's own operation is added by that
// family: an `AddGoldenSteps(GoldenStepTable<Driver>&)` found beside its driver class
// (argument-dependent lookup) adds named steps to the table, so the runner never
// branches on a driver.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/sensor/cam.h"
#include "base/sensor/cio.h"
#include "base/sensor/cio_usb.h"
#include "base/usb/usb_requests.h"
#include "camsim/sim_camera.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_scenario.h"
#include "models/frame/golden_trace.h"
#include "pipeline/pipeline.h"

namespace ostrel::testing {

using GoldenArgs = std::span<const int64_t>;
// What a step answered; nullopt for an operation that answers nothing.
using GoldenResult = std::optional<int64_t>;

template <class Driver>
class GoldenStepTable {
 public:
  using Fn = GoldenResult (*)(Driver&, GoldenArgs);
  struct Entry {
    Fn fn;
    uint8_t min_args;
    uint8_t max_args;
  };
  // Adds step `name` taking `min_args` to `max_args` integers; a name is added once.
  void Add(std::string_view name, uint8_t min_args, uint8_t max_args, Fn fn) {
    const bool added = steps_.emplace(std::string(name), Entry{fn, min_args, max_args}).second;
    EXPECT_TRUE(added) << "golden step \"" << name << "\" is added twice";
  }
  void Add(std::string_view name, uint8_t args, Fn fn) { Add(name, args, args, fn); }
  const Entry* Find(std::string_view name) const {
    const auto it = steps_.find(name);
    return it == steps_.end() ? nullptr : &it->second;
  }

 private:
  std::map<std::string, Entry, std::less<>> steps_;
};

namespace golden_detail {

// The answer of a driver call: its value, or nothing for a void one.
template <class F>
GoldenResult Answer(F call) {
  if constexpr (std::is_void_v<decltype(call())>) {
    call();
    return std::nullopt;
  } else {
    return int64_t(call());
  }
}

// The region an argument list describes ({left, top, right, bottom}).
inline RoiRect Region(GoldenArgs a, size_t at = 0) {
  return {int32_t(a[at]), int32_t(a[at + 1]), int32_t(a[at + 2]), int32_t(a[at + 3])};
}

// The regions of four integers each from argument `from` on, or nullopt with the case
// failed where `step`'s arguments do not come in fours.
inline std::optional<std::vector<RoiRect>> Regions(GoldenArgs a, size_t from, const char* step) {
  if (a.size() % 4 != 0) {
    ADD_FAILURE() << step << " takes four integers a rectangle, not " << a.size();
    return std::nullopt;
  }
  std::vector<RoiRect> list;
  for (size_t i = from; i < a.size(); i += 4) list.push_back(Region(a, i));
  return list;
}

}  // namespace golden_detail

// The steps of the shared frame that `Driver` has. Each is written once here; a step
// whose operation a driver lacks is left out of that driver's table, and a scenario
// naming it fails with its name.
template <class Driver>
void AddFrameGoldenSteps(GoldenStepTable<Driver>& t) {
  using golden_detail::Answer;
  using golden_detail::Region;
  // Driver state a following call reads, set without a call of its own.
  if constexpr (requires(Driver& d) { d.m_pixel_format = 0; }) {
    t.Add("set-pixel-format", 1, [](Driver& d, GoldenArgs a) -> GoldenResult {
      d.m_pixel_format = uint8_t(a[0]);
      return std::nullopt;
    });
  }
  if constexpr (requires(Driver& d) { d.m_trigger_mode = 0; }) {
    t.Add("set-trigger-mode", 1, [](Driver& d, GoldenArgs a) -> GoldenResult {
      d.m_trigger_mode = uint8_t(a[0]);
      return std::nullopt;
    });
  }
  if constexpr (requires(Driver& d) { d.m_mixed_trigger = 0; }) {
    t.Add("set-mixed-trigger", 1, [](Driver& d, GoldenArgs a) -> GoldenResult {
      d.m_mixed_trigger = uint8_t(a[0]);
      return std::nullopt;
    });
  }
  if constexpr (requires(Driver& d) { d.m_trigger_source = 0; }) {
    t.Add("set-trigger-source", 1, [](Driver& d, GoldenArgs a) -> GoldenResult {
      d.m_trigger_source = uint8_t(a[0]);
      return std::nullopt;
    });
  }
  if constexpr (requires(Driver& d) { d.m_precise = 0; }) {
    t.Add("set-precise", 1, [](Driver& d, GoldenArgs a) -> GoldenResult {
      d.m_precise = uint32_t(a[0]);
      return std::nullopt;
    });
  }
  if constexpr (requires(Driver& d) { d.m_precise = d.GetMaxFrameRate(); }) {
    // A precise value this far above the driver's bound.
    t.Add("set-precise-above-max", 1, [](Driver& d, GoldenArgs a) -> GoldenResult {
      d.m_precise = uint32_t(d.GetMaxFrameRate() + a[0]);
      return std::nullopt;
    });
  }
  if constexpr (requires(Driver& d) { d.m_bandwidth = 0; }) {
    t.Add("set-bandwidth", 1, [](Driver& d, GoldenArgs a) -> GoldenResult {
      d.m_bandwidth = uint8_t(a[0]);
      return std::nullopt;
    });
  }
  if constexpr (requires(Driver& d) { d.m_realtime = 0; }) {
    t.Add("set-realtime", 1, [](Driver& d, GoldenArgs a) -> GoldenResult {
      d.m_realtime = uint8_t(a[0]);
      return std::nullopt;
    });
  }
  if constexpr (requires(Driver& d) { d.m_skip = 0; }) {
    t.Add("set-skip", 1, [](Driver& d, GoldenArgs a) -> GoldenResult {
      d.m_skip = uint8_t(a[0]);
      return std::nullopt;
    });
  }
  // The camera-side processor as the camera options set it (1 on, -1 off, 0 unless raw).
  // The sensor interface's configuration, which the camera options change.
  if constexpr (requires(Driver& d) { static_cast<Cam&>(d).m_config->isp = 0; }) {
    t.Add("set-isp", 1, [](Driver& d, GoldenArgs a) -> GoldenResult {
      Implcfg* config = static_cast<Cam&>(d).m_config;
      if (config == nullptr) {
        ADD_FAILURE() << "set-isp: the driver holds no configuration";
      } else {
        config->isp = int32_t(a[0]);
      }
      return std::nullopt;
    });
  }
  // Whether the camera counts as opened, which some settings wait for.
  if constexpr (requires(Driver& d) { d.m_device_open = 0; }) {
    t.Add("set-device-open", 1, [](Driver& d, GoldenArgs a) -> GoldenResult {
      d.m_device_open = uint8_t(a[0]);
      return std::nullopt;
    });
  }
  // Which strobe-delay register pair of the I/O block is live.
  if constexpr (requires(Driver& d) { d.m_strobe_mode = true; }) {
    t.Add("set-strobe-mode", 1, [](Driver& d, GoldenArgs a) -> GoldenResult {
      d.m_strobe_mode = a[0] != 0;
      return std::nullopt;
    });
  }
  // The shortest exposure of the camera's range, which a still switch may start from.
  if constexpr (requires(Driver& d) { d.m_expo_min = 0; }) {
    t.Add("set-expo-min", 1, [](Driver& d, GoldenArgs a) -> GoldenResult {
      d.m_expo_min = uint32_t(a[0]);
      return std::nullopt;
    });
  }
  // The exposure the pipeline holds, which a still switch takes.
  if constexpr (requires(Driver& d) { d.pipeline(); }) {
    t.Add("set-pipeline-exposure", 1, [](Driver& d, GoldenArgs a) -> GoldenResult {
      if (const PipelineRef p = d.pipeline()) {
        PlSettingsWrite write(*p);
        p->Settings.ExposureTime = uint32_t(a[0]);
      }
      return std::nullopt;
    });
  }
  // Start, stop and the picture's form.
  if constexpr (requires(Driver& d) { d.StartCamera(uint8_t(0)); }) {
    t.Add("start", 1, [](Driver& d, GoldenArgs a) { return Answer([&] { return d.StartCamera(uint8_t(a[0])); }); });
  }
  if constexpr (requires(Driver& d) { d.StartSensor(); }) {
    t.Add("start-sensor", 0, [](Driver& d, GoldenArgs) { return Answer([&] { return d.StartSensor(); }); });
  }
  if constexpr (requires(Driver& d) { d.StopCamera(); }) {
    t.Add("stop", 0, [](Driver& d, GoldenArgs) { return Answer([&] { return d.StopCamera(); }); });
  }
  if constexpr (requires(Driver& d) { d.SetHighBitDepth(true); }) {
    t.Add("depth", 1, [](Driver& d, GoldenArgs a) { return Answer([&] { return d.SetHighBitDepth(a[0] != 0); }); });
  }
  if constexpr (requires(Driver& d) { d.SetHighBitDepth(d.PlbIsHighDepth()); }) {
    // The depth the pixel format set asks for.
    t.Add("depth-of-format", 0, [](Driver& d, GoldenArgs) { return Answer([&] { return d.SetHighBitDepth(d.PlbIsHighDepth()); }); });
  }
  if constexpr (requires(Driver& d) { d.SwitchStill(uint8_t(0), uint8_t(0), uint8_t(0)); }) {
    t.Add("still", 3, [](Driver& d, GoldenArgs a) {
      return Answer([&] { return d.SwitchStill(uint8_t(a[0]), uint8_t(a[1]), uint8_t(a[2])); });
    });
  }
  if constexpr (requires(Driver& d) { d.SetBinSkipMode(0); }) {
    t.Add("bin-skip", 1, [](Driver& d, GoldenArgs a) { return Answer([&] { return d.SetBinSkipMode(int32_t(a[0])); }); });
  }
  // Exposure, gain, speed and frame rate.
  if constexpr (requires(Driver& d) { d.SetExpoTimeInternal(0u); }) {
    t.Add("exposure", 1, [](Driver& d, GoldenArgs a) { return Answer([&] { return d.SetExpoTimeInternal(uint32_t(a[0])); }); });
  }
  if constexpr (requires(Driver& d) { d.SetExpoTime(0u); }) {
    t.Add("exposure-time", 1, [](Driver& d, GoldenArgs a) { return Answer([&] { return d.SetExpoTime(uint32_t(a[0])); }); });
  }
  if constexpr (requires(Driver& d) { d.SetExpoGainInternal(uint16_t(0)); }) {
    t.Add("gain", 1, [](Driver& d, GoldenArgs a) { return Answer([&] { return d.SetExpoGainInternal(uint16_t(a[0])); }); });
  }
  if constexpr (requires(Driver& d) { d.SetExpoGain(uint16_t(0)); }) {
    t.Add("gain-value", 1, [](Driver& d, GoldenArgs a) { return Answer([&] { return d.SetExpoGain(uint16_t(a[0])); }); });
  }
  if constexpr (requires(Driver& d) { d.SetSpeed(uint16_t(0), true); }) {
    // The level, forced unless a second argument says 0.
    t.Add("speed", 1, 2, [](Driver& d, GoldenArgs a) {
      return Answer([&] { return d.SetSpeed(uint16_t(a[0]), a.size() < 2 || a[1] != 0); });
    });
  }
  if constexpr (requires(Driver& d) { d.SetSpeedInternal(uint16_t(0), true); }) {
    t.Add("speed-internal", 2, [](Driver& d, GoldenArgs a) {
      return Answer([&] { return d.SetSpeedInternal(uint16_t(a[0]), a[1] != 0); });
    });
  }
  if constexpr (requires(Driver& d) { d.SetBandwidth(uint8_t(0), true); }) {
    t.Add("bandwidth", 2, [](Driver& d, GoldenArgs a) { return Answer([&] { return d.SetBandwidth(uint8_t(a[0]), a[1] != 0); }); });
  }
  if constexpr (requires(Driver& d) { d.SetPrecise(0u); }) {
    t.Add("precise", 1, [](Driver& d, GoldenArgs a) { return Answer([&] { return d.SetPrecise(uint32_t(a[0])); }); });
  }
  if constexpr (requires(Driver& d) { d.SetFrameRate(0u); }) {
    t.Add("frame-rate", 1, [](Driver& d, GoldenArgs a) { return Answer([&] { return d.SetFrameRate(uint32_t(a[0])); }); });
  }
  if constexpr (requires(Driver& d) { d.SetRealtime(uint8_t(0)); }) {
    t.Add("realtime", 1, [](Driver& d, GoldenArgs a) { return Answer([&] { return d.SetRealtime(uint8_t(a[0])); }); });
  }
  // Region: as the driver aligns it, as given, a list, the whole frame.
  if constexpr (requires(Driver& d, const RoiRect& r) { d.WriteRoiRegisters(d.AlignRoi(r)); }) {
    t.Add("region", 4, [](Driver& d, GoldenArgs a) { return Answer([&] { return d.WriteRoiRegisters(d.AlignRoi(Region(a))); }); });
  }
  if constexpr (requires(Driver& d, const RoiRect& r) { d.WriteRoiRegisters(r); }) {
    t.Add("region-unaligned", 4, [](Driver& d, GoldenArgs a) { return Answer([&] { return d.WriteRoiRegisters(Region(a)); }); });
    t.Add("full-frame", 0, [](Driver& d, GoldenArgs) { return Answer([&] { return d.WriteRoiRegisters(RoiRect{}); }); });
  }
  if constexpr (requires(Driver& d, const RoiRect& r) { d.ApplyRoi(d.AlignRoi(r)); }) {
    // The model's own region restart, as the driver aligns the region.
    t.Add("apply-region", 4, [](Driver& d, GoldenArgs a) { return Answer([&] { return d.ApplyRoi(d.AlignRoi(Region(a))); }); });
    t.Add("apply-region-unaligned", 4, [](Driver& d, GoldenArgs a) { return Answer([&] { return d.ApplyRoi(Region(a)); }); });
  }
  if constexpr (requires(Driver& d) { UpdateRoiSize(d, 0u, 0u); }) {
    // The region size request of the USB base (0 x 0: the driver's own region again).
    t.Add("roi-size", 2, [](Driver& d, GoldenArgs a) {
      return Answer([&] { return UpdateRoiSize(d, uint32_t(a[0]), uint32_t(a[1])); });
    });
  }
  if constexpr (requires(Driver& d, RoiRect* b, const RoiRect* r) { d.CheckRoiList(b, r, 0u); }) {
    // Up to four regions of four integers each.
    t.Add("region-list", 4, 16, [](Driver& d, GoldenArgs a) -> GoldenResult {
      const auto list = golden_detail::Regions(a, 0, "region-list");
      if (!list) return std::nullopt;
      RoiRect bounding{};
      return Answer([&] { return d.CheckRoiList(&bounding, list->data(), uint32_t(list->size())); });
    });
  }
  if constexpr (requires(Driver& d, RoiRect* b, const RoiRect* r) {
                  d.CheckRoiList(b, r, 0u);
                  d.WriteRoiListRegisters(r, 0u, *b);
                }) {
    // Up to four regions checked, then written with the bounding the check gave, as a
    // caller's list goes; none writes the empty list unchecked.
    t.Add("checked-region-list-registers", 0, 16, [](Driver& d, GoldenArgs a) -> GoldenResult {
      const auto list = golden_detail::Regions(a, 0, "checked-region-list-registers");
      if (!list) return std::nullopt;
      RoiRect bounding{};
      if (!list->empty()) (void)d.CheckRoiList(&bounding, list->data(), uint32_t(list->size()));
      d.WriteRoiListRegisters(list->empty() ? nullptr : list->data(), uint32_t(list->size()), bounding);
      return std::nullopt;
    });
  }
  // Sensor settings.
  if constexpr (requires(Driver& d) { d.SetBlackLevel(0); }) {
    t.Add("black-level", 1, [](Driver& d, GoldenArgs a) { return Answer([&] { return d.SetBlackLevel(int32_t(a[0])); }); });
  }
  if constexpr (requires(Driver& d) { d.SetConversionGain(0); }) {
    t.Add("conversion-gain", 1, [](Driver& d, GoldenArgs a) { return Answer([&] { return d.SetConversionGain(int32_t(a[0])); }); });
  }
  if constexpr (requires(Driver& d) { d.SetLowNoiseInternal(0); }) {
    t.Add("low-noise", 1, [](Driver& d, GoldenArgs a) { return Answer([&] { return d.SetLowNoiseInternal(int32_t(a[0])); }); });
  }
  if constexpr (requires(Driver& d) { d.SetHighFullwell(0); }) {
    t.Add("high-fullwell", 1, [](Driver& d, GoldenArgs a) { return Answer([&] { return d.SetHighFullwell(int32_t(a[0])); }); });
  }
  if constexpr (requires(Driver& d) { d.SetLowNoise(true); }) {
    t.Add("low-noise-switch", 1, [](Driver& d, GoldenArgs a) { return Answer([&] { return d.SetLowNoise(a[0] != 0); }); });
  }
  if constexpr (requires(Driver& d) { d.SetGlobalReset(0); }) {
    t.Add("global-reset", 1, [](Driver& d, GoldenArgs a) { return Answer([&] { return d.SetGlobalReset(int32_t(a[0])); }); });
  }
  if constexpr (requires(Driver& d) { d.PutPixelFormat(uint8_t(0), true); }) {
    // The format and whether the camera is started.
    t.Add("put-pixel-format", 2, [](Driver& d, GoldenArgs a) {
      return Answer([&] { return d.PutPixelFormat(uint8_t(a[0]), a[1] != 0); });
    });
  }
  if constexpr (requires(Driver& d) { d.SetPixelFormat(uint8_t(0)); }) {
    t.Add("pixel-format", 1, [](Driver& d, GoldenArgs a) { return Answer([&] { return d.SetPixelFormat(uint8_t(a[0])); }); });
  }
  if constexpr (requires(Driver& d) { d.SetCG(uint8_t(0)); }) {
    t.Add("cg", 1, [](Driver& d, GoldenArgs a) { return Answer([&] { return d.SetCG(uint8_t(a[0])); }); });
  }
  if constexpr (requires(Driver& d) { d.ResetSensor(); }) {
    t.Add("reset-sensor", 0, [](Driver& d, GoldenArgs) { return Answer([&] { return d.ResetSensor(); }); });
  }
  if constexpr (requires(Driver& d) { d.ReloadSensor(); }) {
    t.Add("reload-sensor", 0, [](Driver& d, GoldenArgs) { return Answer([&] { return d.ReloadSensor(); }); });
  }
  if constexpr (requires(Driver& d) { d.SetLowPower(0); }) {
    t.Add("low-power", 1, [](Driver& d, GoldenArgs a) { return Answer([&] { return d.SetLowPower(int32_t(a[0])); }); });
  }
  if constexpr (requires(Driver& d) { d.Pause(0); }) {
    t.Add("pause", 1, [](Driver& d, GoldenArgs a) { return Answer([&] { return d.Pause(int32_t(a[0])); }); });
  }
  // The high dynamic range's threshold (its line and gains are further down).
  if constexpr (requires(Driver& d) { d.SetHdrThreshold(uint16_t(0)); }) {
    t.Add("hdr-threshold", 1, [](Driver& d, GoldenArgs a) { return Answer([&] { return d.SetHdrThreshold(uint16_t(a[0])); }); });
  }
  // Picture processing on the camera, and the frame memory.
  if constexpr (requires(Driver& d) { d.SetSharpen(0); }) {
    t.Add("sharpen", 1, [](Driver& d, GoldenArgs a) { return Answer([&] { return d.SetSharpen(int32_t(a[0])); }); });
  }
  if constexpr (requires(Driver& d) { d.SetDenoise(uint8_t(0)); }) {
    t.Add("denoise", 1, [](Driver& d, GoldenArgs a) { return Answer([&] { return d.SetDenoise(uint8_t(a[0])); }); });
  }
  if constexpr (requires(Driver& d) { d.DdrFlush(); }) {
    t.Add("flush", 0, [](Driver& d, GoldenArgs) { return Answer([&] { return d.DdrFlush(); }); });
  }
  if constexpr (requires(Driver& d, uint16_t* v) { d.ReadFpgaVersion(v); }) {
    t.Add("fpga-version", 0, [](Driver& d, GoldenArgs) {
      uint16_t version = 0;
      return Answer([&] { return d.ReadFpgaVersion(&version); });
    });
  }
  // Trigger, strobe and sequencer.
  if constexpr (requires(Driver& d) { d.SetTriggerMode(uint8_t(0)); }) {
    t.Add("trigger-mode", 1, [](Driver& d, GoldenArgs a) { return Answer([&] { return d.SetTriggerMode(uint8_t(a[0])); }); });
  }
  if constexpr (requires(Driver& d) { d.SoftwareTrigger(uint16_t(0)); }) {
    t.Add("trigger", 1, [](Driver& d, GoldenArgs a) { return Answer([&] { return d.SoftwareTrigger(uint16_t(a[0])); }); });
  }
  if constexpr (requires(Driver& d, const uint8_t* r) { d.SetSelfTrigger(r); }) {
    // The 34-byte record: seven 32-bit words, then three 16-bit ones.
    t.Add("self-trigger", 10, [](Driver& d, GoldenArgs a) {
      uint8_t record[34] = {};
      for (size_t i = 0; i < 7; ++i) {
        const uint32_t word = uint32_t(a[i]);
        std::memcpy(record + 4 * i, &word, sizeof word);
      }
      for (size_t i = 0; i < 3; ++i) {
        const uint16_t half = uint16_t(a[7 + i]);
        std::memcpy(record + 28 + 2 * i, &half, sizeof half);
      }
      return Answer([&] { return d.SetSelfTrigger(record); });
    });
  }
  if constexpr (requires(Driver& d) { d.SetBurstCount(uint16_t(0)); }) {
    t.Add("burst-count", 1, [](Driver& d, GoldenArgs a) { return Answer([&] { return d.SetBurstCount(uint16_t(a[0])); }); });
  }
  if constexpr (requires(Driver& d) { d.SetStrobeDelayTime(0); }) {
    t.Add("strobe-delay", 1, [](Driver& d, GoldenArgs a) { return Answer([&] { return d.SetStrobeDelayTime(int32_t(a[0])); }); });
  }
  if constexpr (requires(Driver& d) { d.SetStrobeDuration(0); }) {
    t.Add("strobe-duration", 1, [](Driver& d, GoldenArgs a) { return Answer([&] { return d.SetStrobeDuration(int32_t(a[0])); }); });
  }
  if constexpr (requires(Driver& d) { d.SetSequencerMode(uint8_t(0)); }) {
    t.Add("sequencer-mode", 1, [](Driver& d, GoldenArgs a) { return Answer([&] { return d.SetSequencerMode(uint8_t(a[0])); }); });
  }
  if constexpr (requires(Driver& d) { d.SetSequencerNumber(0u); }) {
    t.Add("sequencer-number", 1, [](Driver& d, GoldenArgs a) { return Answer([&] { return d.SetSequencerNumber(uint32_t(a[0])); }); });
  }
  if constexpr (requires(Driver& d) { d.SetSequencerExpoTime(0u, 0u); }) {
    t.Add("sequencer-exposure", 2, [](Driver& d, GoldenArgs a) {
      return Answer([&] { return d.SetSequencerExpoTime(uint32_t(a[0]), uint32_t(a[1])); });
    });
  }
  if constexpr (requires(Driver& d) { d.SetSequencerGain(0u, 0u); }) {
    t.Add("sequencer-gain", 2, [](Driver& d, GoldenArgs a) { return Answer([&] { return d.SetSequencerGain(uint32_t(a[0]), uint32_t(a[1])); }); });
  }
  // Guide port and LED.
  if constexpr (requires(Driver& d) { d.St4PlusGuide(0u, 0u); }) {
    t.Add("guide", 2, [](Driver& d, GoldenArgs a) { return Answer([&] { return d.St4PlusGuide(uint32_t(a[0]), uint32_t(a[1])); }); });
  }
  if constexpr (requires(Driver& d) { d.SetLedState(uint8_t(0), uint16_t(0), uint16_t(0)); }) {
    t.Add("led", 3, [](Driver& d, GoldenArgs a) {
      return Answer([&] { return d.SetLedState(uint8_t(a[0]), uint16_t(a[1]), uint16_t(a[2])); });
    });
  }
  // The I/O block's own trigger source, stored and applied past a driver's override.
  if constexpr (std::is_base_of_v<CIoUsb, Driver>) {
    t.Add("io-trigger-source", 1, [](Driver& d, GoldenArgs a) {
      return Answer([&] { return d.CIoUsb::SetTriggerSource(uint8_t(a[0])); });
    });
  }
  // Light source and focus.
  if constexpr (requires(Driver& d) { d.SetLightSource(0); }) {
    t.Add("light-source", 1, [](Driver& d, GoldenArgs a) { return Answer([&] { return d.SetLightSource(int32_t(a[0])); }); });
  }
  if constexpr (requires(Driver& d) { d.SetFocusPos(0); }) {
    t.Add("focus", 1, [](Driver& d, GoldenArgs a) { return Answer([&] { return d.SetFocusPos(int32_t(a[0])); }); });
  }
  if constexpr (requires(Driver& d, int32_t* p) { d.GetFocusPos(p); }) {
    t.Add("focus-position", 0, [](Driver& d, GoldenArgs) {
      int32_t position = 0;
      return Answer([&] { return d.GetFocusPos(&position); });
    });
  }
  if constexpr (requires(Driver& d) { d.SetMotorNumber(0); }) {
    t.Add("motor-count", 1, [](Driver& d, GoldenArgs a) { return Answer([&] { return d.SetMotorNumber(int32_t(a[0])); }); });
  }
  if constexpr (requires(Driver& d) { d.SetMotorPos(0); }) {
    // The motor in the high 16 bits, its position in the low.
    t.Add("motor-position", 1, [](Driver& d, GoldenArgs a) { return Answer([&] { return d.SetMotorPos(int32_t(a[0])); }); });
  }
  // Fan, cooler, heater and thermometer.
  if constexpr (requires(Driver& d) { d.SetFanSpeed(0); }) {
    t.Add("fan", 1, [](Driver& d, GoldenArgs a) { return Answer([&] { return d.SetFanSpeed(int32_t(a[0])); }); });
  }
  if constexpr (requires(Driver& d) { d.SetTecEnable(0); }) {
    t.Add("cooler", 1, [](Driver& d, GoldenArgs a) { return Answer([&] { return d.SetTecEnable(int32_t(a[0])); }); });
  }
  if constexpr (requires(Driver& d) { d.SetTECTarget(int16_t(0)); }) {
    t.Add("cooler-target", 1, [](Driver& d, GoldenArgs a) { return Answer([&] { return d.SetTECTarget(int16_t(a[0])); }); });
  }
  if constexpr (requires(Driver& d) { d.SetHeat(0); }) {
    t.Add("heater", 1, [](Driver& d, GoldenArgs a) { return Answer([&] { return d.SetHeat(int32_t(a[0])); }); });
  }
  if constexpr (requires(Driver& d, int32_t* out) { static_cast<CIo&>(d).IoControl(0u, 0u, 0, out); }) {
    // An I/O control of the camera's I/O block: the line, the control and its value.
    t.Add("io-control", 3, [](Driver& d, GoldenArgs a) {
      int32_t out = 0;
      return Answer([&] { return static_cast<CIo&>(d).IoControl(uint32_t(a[0]), uint32_t(a[1]), int32_t(a[2]), &out); });
    });
  }
  if constexpr (requires(Driver& d, int16_t* v) { d.GetTemperature(v); }) {
    t.Add("temperature", 0, [](Driver& d, GoldenArgs) {
      int16_t tenths = 0;
      return Answer([&] { return d.GetTemperature(&tenths); });
    });
  }
  // The level a following call reads.
  if constexpr (requires(Driver& d) { d.m_speed = 0; }) {
    t.Add("set-speed", 1, [](Driver& d, GoldenArgs a) -> GoldenResult {
      d.m_speed = uint16_t(a[0]);
      return std::nullopt;
    });
  }
  if constexpr (requires(Driver& d, const RoiRect* r, const RoiRect& b) { d.WriteRoiListRegisters(r, 0u, b); }) {
    // The bounding rectangle as given, then up to four regions.
    t.Add("region-list-registers", 8, 20, [](Driver& d, GoldenArgs a) -> GoldenResult {
      const auto list = golden_detail::Regions(a, 4, "region-list-registers");
      if (!list) return std::nullopt;
      return Answer([&] { d.WriteRoiListRegisters(list->data(), uint32_t(list->size()), golden_detail::Region(a)); });
    });
  }
  // Sensor corrections and the timed trigger of the boards that have them.
  if constexpr (requires(Driver& d) { d.SetCDS(0); }) {
    t.Add("cds", 1, [](Driver& d, GoldenArgs a) { return Answer([&] { return d.SetCDS(int32_t(a[0])); }); });
  }
  if constexpr (requires(Driver& d) { d.SetFpncHw(0); }) {
    t.Add("fixed-pattern", 1, [](Driver& d, GoldenArgs a) { return Answer([&] { return d.SetFpncHw(int32_t(a[0])); }); });
  }
  if constexpr (requires(Driver& d) { d.SetAntiShutter(int32_t(0)); }) {
    t.Add("anti-shutter", 1, [](Driver& d, GoldenArgs a) { return Answer([&] { return d.SetAntiShutter(int32_t(a[0])); }); });
  }
  if constexpr (requires(Driver& d) { d.SetDefectHW(0); }) {
    t.Add("defect-correction", 1, [](Driver& d, GoldenArgs a) { return Answer([&] { return d.SetDefectHW(int32_t(a[0])); }); });
  }
  if constexpr (requires(Driver& d) { d.SetTimedTriggerNum(0u); }) {
    t.Add("timed-trigger-count", 1, [](Driver& d, GoldenArgs a) {
      return Answer([&] { return d.SetTimedTriggerNum(uint32_t(a[0])); });
    });
  }
  if constexpr (requires(Driver& d) { d.SetTimedTriggerHigh(0u, uint64_t(0)); }) {
    t.Add("timed-trigger-time", 2, [](Driver& d, GoldenArgs a) {
      return Answer([&] { return d.SetTimedTriggerHigh(uint32_t(a[0]), uint64_t(a[1])); });
    });
  }
  // Settings taken from what the pipeline base holds: the largest precise value, the low
  // noise switched over, a pixel format offered beyond the record's flags.
  if constexpr (requires(Driver& d) { d.SetPrecise(d.PlbGetMaxPrecise()); }) {
    t.Add("max-precise", 0, [](Driver& d, GoldenArgs) { return Answer([&] { return d.SetPrecise(d.PlbGetMaxPrecise()); }); });
  }
  if constexpr (requires(Driver& d) { d.SetLowNoise(!d.PlbIsLowNoise()); }) {
    t.Add("switch-low-noise", 0, [](Driver& d, GoldenArgs) { return Answer([&] { return d.SetLowNoise(!d.PlbIsLowNoise()); }); });
  }
  if constexpr (requires(Driver& d) { d.m_supported[0] = 1; }) {
    t.Add("set-supported", 1, [](Driver& d, GoldenArgs a) -> GoldenResult {
      if (a[0] < 0 || size_t(a[0]) >= std::size(d.m_supported)) {
        ADD_FAILURE() << "set-supported: no pixel format " << a[0];
        return std::nullopt;
      }
      d.m_supported[size_t(a[0])] = 1;
      return std::nullopt;
    });
  }
  // The pipeline's first open, on a camera marked open as the library marks it first.
  if constexpr (requires(Driver& d) {
                  d.m_status = S_OK;
                  d.PlbFirstOpen2();
                }) {
    t.Add("pipeline-first-open", 0, [](Driver& d, GoldenArgs) -> GoldenResult {
      d.m_status = S_OK;
      d.PlbFirstOpen2();
      return std::nullopt;
    });
  }
  // The cooled boards' readings and limits, and their exposure and line delays.
  if constexpr (requires(Driver& d, int32_t* v) { d.GetChamberHT(v); }) {
    t.Add("chamber-humidity", 0, [](Driver& d, GoldenArgs) {
      int32_t value = 0;
      return Answer([&] { return d.GetChamberHT(&value); });
    });
  }
  if constexpr (requires(Driver& d, int32_t* v) { d.GetEnvHT(v); }) {
    t.Add("ambient-humidity", 0, [](Driver& d, GoldenArgs) {
      int32_t value = 0;
      return Answer([&] { return d.GetEnvHT(&value); });
    });
  }
  if constexpr (requires(Driver& d, uint32_t* v) { d.GetUptime(v); }) {
    t.Add("uptime", 0, [](Driver& d, GoldenArgs) {
      uint32_t seconds = 0;
      return Answer([&] { return d.GetUptime(&seconds); });
    });
  }
  if constexpr (requires(Driver& d, int16_t* v) { d.GetTECTarget(v); }) {
    t.Add("read-cooler-target", 0, [](Driver& d, GoldenArgs) {
      int16_t target = 0;
      return Answer([&] { return d.GetTECTarget(&target); });
    });
  }
  if constexpr (requires(Driver& d) { d.GetTecVoltage(); }) {
    t.Add("read-cooler-voltage", 0, [](Driver& d, GoldenArgs) { return Answer([&] { return d.GetTecVoltage(); }); });
  }
  if constexpr (requires(Driver& d) { d.SetTecVoltage(0); }) {
    t.Add("cooler-voltage", 1, [](Driver& d, GoldenArgs a) { return Answer([&] { return d.SetTecVoltage(int32_t(a[0])); }); });
  }
  if constexpr (requires(Driver& d) { d.SetDigitalGain(0); }) {
    t.Add("digital-gain", 1, [](Driver& d, GoldenArgs a) { return Answer([&] { return d.SetDigitalGain(int32_t(a[0])); }); });
  }
  if constexpr (requires(Driver& d) { d.SetHdrGain(uint16_t(0), uint16_t(0)); }) {
    t.Add("hdr-gain", 2, [](Driver& d, GoldenArgs a) {
      return Answer([&] { return d.SetHdrGain(uint16_t(a[0]), uint16_t(a[1])); });
    });
  }
  if constexpr (requires(Driver& d) { d.SetHwPercent(0); }) {
    t.Add("hardware-percent", 1, [](Driver& d, GoldenArgs a) { return Answer([&] { return d.SetHwPercent(int32_t(a[0])); }); });
  }
  if constexpr (requires(Driver& d) { d.SetExposurePreDelay(0u); }) {
    t.Add("exposure-pre-delay", 1, [](Driver& d, GoldenArgs a) { return Answer([&] { return d.SetExposurePreDelay(uint32_t(a[0])); }); });
  }
  if constexpr (requires(Driver& d) { d.SetExposurePostDelay(0u); }) {
    t.Add("exposure-post-delay", 1, [](Driver& d, GoldenArgs a) { return Answer([&] { return d.SetExposurePostDelay(uint32_t(a[0])); }); });
  }
  if constexpr (requires(Driver& d) { d.SetLinePreDelay(0u); }) {
    t.Add("line-pre-delay", 1, [](Driver& d, GoldenArgs a) { return Answer([&] { return d.SetLinePreDelay(uint32_t(a[0])); }); });
  }
  if constexpr (requires(Driver& d) { d.SetLinePostDelay(0u); }) {
    t.Add("line-post-delay", 1, [](Driver& d, GoldenArgs a) { return Answer([&] { return d.SetLinePostDelay(uint32_t(a[0])); }); });
  }
  // The pipeline base's stored switches, which the call after them reads (PlBase's own,
  // where a driver hides the name with one of its own).
  if constexpr (requires(Driver& d) { d.PlBase::m_global_reset = 0; }) {
    t.Add("set-global-reset", 1, [](Driver& d, GoldenArgs a) -> GoldenResult {
      d.PlBase::m_global_reset = uint8_t(a[0]);
      return std::nullopt;
    });
  }
  if constexpr (requires(Driver& d) { d.PlBase::m_high_fullwell = 0; }) {
    t.Add("set-high-fullwell", 1, [](Driver& d, GoldenArgs a) -> GoldenResult {
      d.PlBase::m_high_fullwell = uint8_t(a[0]);
      return std::nullopt;
    });
  }
  if constexpr (requires(Driver& d) { d.PlBase::m_overclock = 0; }) {
    t.Add("set-overclock", 1, [](Driver& d, GoldenArgs a) -> GoldenResult {
      d.PlBase::m_overclock = uint8_t(a[0]);
      return std::nullopt;
    });
  }
  // Slots of the camera table a family's board answers.
  if constexpr (requires(Driver& d) { d.SetOverclock(0); }) {
    t.Add("overclock", 1, [](Driver& d, GoldenArgs a) { return Answer([&] { return d.SetOverclock(int32_t(a[0])); }); });
  }
  if constexpr (requires(Driver& d) { d.SetHdrKb(uint16_t(0), uint16_t(0)); }) {
    t.Add("hdr-kb", 2, [](Driver& d, GoldenArgs a) {
      return Answer([&] { return d.SetHdrKb(uint16_t(a[0]), uint16_t(a[1])); });
    });
  }
  if constexpr (requires(Driver& d) { d.SetMechanicalShutter(uint8_t(0)); }) {
    t.Add("mechanical-shutter", 1, [](Driver& d, GoldenArgs a) {
      return Answer([&] { return d.SetMechanicalShutter(uint8_t(a[0])); });
    });
  }
  if constexpr (requires(Driver& d) { d.SetTriggerSource(uint8_t(0)); }) {
    t.Add("trigger-source", 1, [](Driver& d, GoldenArgs a) { return Answer([&] { return d.SetTriggerSource(uint8_t(a[0])); }); });
  }
  if constexpr (requires(Driver& d, const uint16_t* c) { d.IspSetGamma(c, uint8_t(0)); }) {
    // A constant curve: every one of the 2^bits entries holds the value.
    t.Add("constant-gamma", 2, [](Driver& d, GoldenArgs a) -> GoldenResult {
      if (a[1] < 1 || a[1] > 16) {
        ADD_FAILURE() << "constant-gamma takes 1 to 16 bits, not " << a[1];
        return std::nullopt;
      }
      const std::vector<uint16_t> curve(size_t(1) << a[1], uint16_t(a[0]));
      return Answer([&] { return d.IspSetGamma(curve.data(), uint8_t(a[1])); });
    });
  }
  if constexpr (requires(Driver& d, RoiRect* b, const RoiRect* r) {
                  d.CheckRoiList(b, r, 0u);
                  d.bWriteRoiList(r, 0u, *b);
                }) {
    // Up to four regions written as the driver bounds them; none empties the list.
    t.Add("write-region-list", 0, 16, [](Driver& d, GoldenArgs a) -> GoldenResult {
      const auto list = golden_detail::Regions(a, 0, "write-region-list");
      if (!list) return std::nullopt;
      if (list->empty()) return Answer([&] { return d.bWriteRoiList(nullptr, 0, RoiRect{}); });
      RoiRect bounding{};
      (void)d.CheckRoiList(&bounding, list->data(), uint32_t(list->size()));
      return Answer([&] { return d.bWriteRoiList(list->data(), uint32_t(list->size()), bounding); });
    });
  }
}

// The steps of `Driver`: the shared frame's, then its family's own.
template <class Driver>
const GoldenStepTable<Driver>& GoldenSteps() {
  static const GoldenStepTable<Driver> table = [] {
    GoldenStepTable<Driver> t;
    AddFrameGoldenSteps(t);
    if constexpr (requires { AddGoldenSteps(t); }) AddGoldenSteps(t);
    return t;
  }();
  return table;
}

// The traffic the camera saw, cut into titled sections: the one form of a golden trace's
// sections, which scenario steps close.
class GoldenSectionText {
 public:
  explicit GoldenSectionText(camsim::SimCamera& cam) : cam_(cam) {}
  void Section(const std::string& title) {
    out_ << "# " << title << '\n' << RenderGolden(cam_.trace().Since(mark_));
    Skip();
  }
  void Skip() { mark_ = cam_.trace().Mark(); }
  std::string Text() const { return out_.str(); }

 private:
  camsim::SimCamera& cam_;
  std::ostringstream out_;
  size_t mark_ = 0;
};

// A scenario file of a folder, expanded and parsed when the first of its cases runs
// (golden_runner.cpp).
class GoldenScenarioFile;

// A simulated camera of a folder's own, which no catalogue camera's profile is (another
// board of a catalogue camera, say): registered beside the folder's bindings, a record
// names it as its simulated model. Its name is no simulator model's.
struct GoldenProfile {
  std::string_view name;
  const camsim::Profile& (*profile)();
};

// What a scenario case runs, whatever its driver: the scenario's folder, its file, the
// record's trace and the folder's own simulated cameras.
struct GoldenCaseData {
  std::string folder;  // from the top of the source tree
  const GoldenScenarioFile* file;
  std::string trace;
  std::span<const GoldenProfile> profiles;
};

// The scenario of `data`'s file that holds its record, and the record; nullptrs, with the
// case failed saying why, where the file does not parse or no longer holds the record.
struct GoldenCase {
  const GoldenScenario* scenario;
  const GoldenScenarioRecord* record;
};
GoldenCase FindGoldenCase(const GoldenCaseData& data);

// The simulated camera `model` names: one of the folder's own `profiles` or one the
// simulator knows; nullptr, with the case failed saying why, where it is neither or both.
const camsim::Profile* FindGoldenProfile(std::span<const GoldenProfile> profiles, std::string_view model);

// Moves the case's virtual clock `ms` on; false, with the case failed, where the case
// runs on no virtual clock.
bool AdvanceGoldenClock(uint32_t ms);

// Performs `scenario`'s steps on the opened driver `owner` of camera `cam` and answers
// the sections' text; `where` names the record in failures. A step the driver lacks, a
// wrong argument count or an answer other than the one checked fails the case.
template <class Driver>
std::string RunGoldenSteps(std::unique_ptr<Driver>& owner, camsim::SimCamera& cam, const GoldenScenario& scenario,
                           const std::string& where) {
  GoldenSectionText g(cam);
  const GoldenStepTable<Driver>& steps = GoldenSteps<Driver>();
  for (const GoldenStep& step : scenario.steps) {
    const std::string at =
        where + (step.fragment.empty() ? "" : " (" + step.fragment + ")") + ", line " + std::to_string(step.line);
    if (step.op == "skip") {
      g.Skip();
    } else if (step.op == "close") {
      owner.reset();
    } else if (step.op == "unknown-requests") {
      if (!step.args.empty() || !step.expect) {
        ADD_FAILURE() << at << ": unknown-requests takes no arguments and checks a count (== 0)";
        return g.Text();
      }
      EXPECT_EQ(int32_t(cam.UnknownRequests()), *step.expect) << at << ": requests the camera did not know";
    } else if (!step.op.empty()) {
      const auto* entry = steps.Find(step.op);
      if (entry == nullptr) {
        ADD_FAILURE() << at << ": \"" << step.op << "\" is no operation of this driver";
        return g.Text();
      }
      if (owner == nullptr) {
        ADD_FAILURE() << at << ": " << step.op << " after close";
        return g.Text();
      }
      if (step.args.size() < entry->min_args || step.args.size() > entry->max_args) {
        ADD_FAILURE() << at << ": " << step.op << " takes " << int(entry->min_args) << " to " << int(entry->max_args)
                      << " arguments, not " << step.args.size();
        return g.Text();
      }
      const GoldenResult answer = entry->fn(*owner, step.args);
      if (step.expect) {
        if (!answer) {
          ADD_FAILURE() << at << ": " << step.op << " answers nothing to check";
          return g.Text();
        }
        EXPECT_EQ(int32_t(*answer), *step.expect) << at << ": what " << step.op << " answered";
      }
    }
    if (step.section) g.Section(*step.section);
  }
  return g.Text();
}

// One record of a scenario on `Driver` over `row`.
template <class Driver, class Row>
class GoldenScenarioCase : public DriverSimTest<Driver, Row> {
 public:
  GoldenScenarioCase(GoldenCaseData data, const Row& row) : data_(std::move(data)), row_(row) {}

  void TestBody() override {
    const GoldenCase found = FindGoldenCase(data_);
    if (found.record == nullptr) return;
    const GoldenScenarioRecord& r = *found.record;
    const camsim::Profile* model = FindGoldenProfile(data_.profiles, r.model);
    if (model == nullptr) return;
    if (r.opens_at_ms && !AdvanceGoldenClock(*r.opens_at_ms)) return;
    if (r.answers.empty() && !r.product_id && !r.device_flag && !r.feature_level) {
      this->OpenOnProfile(r.record, *model, row_);
    } else {
      OpenChanged(r, *model);
    }
    if (::testing::Test::HasFailure()) return;
    const std::string text = RunGoldenSteps(this->driver, *this->cam, *found.scenario, data_.folder + "/" + r.trace);
    if (::testing::Test::HasFailure()) return;
    ExpectGolden(data_.folder, r.same_as.empty() ? r.trace : r.same_as, text);
  }

 private:
  // The record's camera as its options change it: registers answering the record's
  // constants, another product id, board flag or feature level.
  void OpenChanged(const GoldenScenarioRecord& r, const camsim::Profile& model) {
    profile_ = model;
    responders_.clear();
    for (const camsim::Responder& own : profile_.responders) {
      const bool replaced = std::any_of(r.answers.begin(), r.answers.end(), [&](const GoldenAnswer& a) {
        return a.space == own.space && a.address == own.address;
      });
      if (!replaced) responders_.push_back(own);
    }
    for (const GoldenAnswer& a : r.answers) {
      responders_.push_back({a.space, a.address, camsim::ResponderKind::kConstant, a.value});
    }
    profile_.responders = responders_;
    if (r.product_id) profile_.product_id = *r.product_id;
    if (r.device_flag) profile_.device_flag = *r.device_flag;
    if (r.feature_level) profile_.feature_level = *r.feature_level;
    this->OpenOnProfile(r.record, profile_, row_);
  }

  GoldenCaseData data_;
  const Row& row_;
  camsim::Profile profile_;
  std::vector<camsim::Responder> responders_;
};

// A row of a folder's binding table: the key scenarios name and the maker of its case.
struct GoldenBinding {
  std::string_view key;
  ::testing::Test* (*make)(GoldenCaseData data);
};

namespace golden_detail {

// A row as a binding names it: a constant object, or a function that answers it.
template <auto& RowRef>
decltype(auto) RowOf() {
  if constexpr (std::is_function_v<std::remove_reference_t<decltype(RowRef)>>) {
    return RowRef();
  } else {
    return (RowRef);
  }
}

template <class Driver, auto& RowRef>
::testing::Test* MakeCase(GoldenCaseData data) {
  using Row = std::remove_cvref_t<decltype(RowOf<RowRef>())>;
  return new GoldenScenarioCase<Driver, Row>(std::move(data), RowOf<RowRef>());
}

}  // namespace golden_detail

// A label as a template argument ("CcdA01"), for rows a family finds by label.
template <size_t N>
struct GoldenLabel {
  char text[N];
  constexpr GoldenLabel(const char (&label)[N]) { std::copy_n(label, N, text); }
};

// The row `Lookup` answers for `Label` (a pointer, null for no row): the row of a binding
// whose family finds its rows by label. A label without a row is a fault of the binding
// table, which no scenario can run past.
template <auto Lookup, GoldenLabel Label>
const auto& RowLabelled() {
  static const auto* const row = Lookup(std::string_view(Label.text));
  if (row == nullptr) {
    std::fprintf(stderr, "golden bindings: no row labelled %s\n", Label.text);
    std::abort();
  }
  return *row;
}

// The binding `key` of `Driver` over the row `RowRef` (an object or a function answering
// one).
template <class Driver, auto& RowRef>
constexpr GoldenBinding BindGolden(std::string_view key) {
  return {key, &golden_detail::MakeCase<Driver, RowRef>};
}

// Registers a case per record of every scenario under `folder` (golden/*.scenario, the
// folder named from the top of the source tree, found through OSTREL_SOURCE_DIR), each
// with its scenario file as its file, so that the file's CTest entry selects it. The
// cases come from the files' record lines; a file is expanded and parsed when one of its
// cases runs, so that a program started for one entry does not expand its whole folder.
// A record line that lacks a word, or names no binding of `bindings`, registers a case
// that fails saying so; a file whose steps do not parse fails each of its cases.
void RegisterGoldenScenarios(std::span<const GoldenBinding> bindings, const char* folder);

// As above, with simulated cameras of the folder's own that its records may name.
void RegisterGoldenScenarios(std::span<const GoldenBinding> bindings, std::span<const GoldenProfile> profiles,
                             const char* folder);

}  // namespace ostrel::testing

// The cases of a folder's scenarios over its binding table, registered when the program
// starts; OSTREL_GOLDEN_SCENARIO_DIR is the folder's golden/, which the folder's
// ostrel_add_golden_scenarios() names once.
#define OSTREL_GOLDEN_SCENARIOS(bindings)                                                      \
  [[maybe_unused]] static const bool ostrel_golden_scenarios_registered = [] {                 \
    ::ostrel::testing::RegisterGoldenScenarios(bindings, OSTREL_GOLDEN_SCENARIO_DIR);          \
    return true;                                                                               \
  }()

// As above, with the folder's own simulated cameras (GoldenProfile) that its records name.
#define OSTREL_GOLDEN_SCENARIOS_AND_PROFILES(bindings, profiles)                               \
  [[maybe_unused]] static const bool ostrel_golden_scenarios_registered = [] {                 \
    ::ostrel::testing::RegisterGoldenScenarios(bindings, profiles, OSTREL_GOLDEN_SCENARIO_DIR); \
    return true;                                                                               \
  }()
