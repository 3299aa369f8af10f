// Test support for step lists on a simulated camera: a CMOS device whose model
// routines (named bodies, trigger, frame-memory flush) only record that they ran, and
// a renderer that lists what the camera saw and what the device ran, in order, with
// the host's waits between them on the virtual clock (the wait after the last one too).
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <span>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "base/sensor_bases/csony.h"
#include "base/usb/usb_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/frame/step_list.h"
#include "win/clock.h"

namespace ostrel::testing {

// Expected sequences put together from shared pieces (append, not operator+: GCC 12
// at -O2 reports a false out-of-bounds copy in chained operator+ on strings).
inline std::string Join(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (std::string_view part : parts) out.append(part);
  return out;
}

// A camera with no sensor window: window and page writes show as the registers they go to.
inline const camsim::Profile kStepListProfile = [] {
  camsim::Profile p;
  p.model = "SIM-STEPS";
  p.product_id = 0x5F01;
  p.bcd_device = 0x0100;
  p.base = camsim::SensorBase::kCmos;
  return p;
}();

inline const char* StepBodyName(uint16_t id) {
  switch (id) {
    case step_body::kSetResolution: return "set resolution";
    case step_body::kResolutionRoutine: return "resolution routine";
    case step_body::kStartup: return "start-up";
    case step_body::kExpoGain: return "expo gain";
    case step_body::kExpoBoth: return "expo both";
    case step_body::kWindowOfIndex: return "window of index";
    case step_body::kBandwidthKeep: return "bandwidth keep";
    case step_body::kBandwidthStill: return "bandwidth still";
    case step_body::kExposureKeeping: return "exposure keeping";
    case step_body::kStillRoutine: return "still routine";
    case step_body::kSetupStep: return "set-up step";
    case step_body::kTableStep: return "table step";
    case step_body::kTableStep2: return "table step 2";
    case step_body::kFrameTiming1: return "frame timing 1";
    case step_body::kFrameTiming2: return "frame timing 2";
    case step_body::kFrameTimingOwn: return "own frame timing";
    case step_body::kIspEnNotOn: return "isp off while still";
    case step_body::kTriggerCount: return "trigger count";
  }
  return "body";
}

// What ran, in order: the camera's operations and the device's recorded routines.
class RunLog {
 public:
  void Add(uint64_t ns, std::string line) { events_.push_back({ns, std::move(line)}); }
  void Start() {
    events_.clear();
    start_ns_ = win::SteadyNs();
  }
  // One line per event; "+N ms" where the virtual clock moved, also at the end.
  std::string Render() const {
    std::string out;
    uint64_t last = start_ns_;
    auto gap = [&](uint64_t at) {
      const uint64_t ms = (at - last) / 1000000;
      if (ms != 0) out += "+" + std::to_string(ms) + " ms\n";
      last = at;
    };
    for (const auto& [ns, line] : events_) {
      gap(ns);
      out += line + "\n";
    }
    gap(win::SteadyNs());
    return out;
  }

 private:
  uint64_t start_ns_ = 0;
  std::vector<std::pair<uint64_t, std::string>> events_;
};

// The device: routines by role record their run and answer `body_result`.
class StepDevice : public CSonyCmos, public StepHooks {
 public:
  StepDevice(int* resolution, const ModelRecord* record, const std::string& path, RunLog& log)
      : CSonyCmos(resolution, 1, record, nullptr, path, 4, 0), log_(log), resolution_(resolution) {
    m_resolution_index = resolution;
  }
  HRESULT SoftwareTrigger(uint16_t count) override {
    Note("trigger " + std::to_string(count));
    return trigger_result;
  }
  HRESULT DdrFlush() override {
    Note("ddr flush");
    return flush_result;
  }
  uint32_t Source(uint8_t src) override {
    if (src == step_src::kVersion) return version;
    if (src == step_src::kDepth) return deep ? 1 : 0;
    if (src == step_src::kConversionGain) return conversion_gain;
    if (src == step_src::kStillOn) return still_on ? 1 : 0;
    return 0;
  }
  HRESULT Body(const Step& step) override {
    std::string line = std::string("body ") + StepBodyName(step.id);
    if (step.value != 0) line += " " + std::to_string(step.value);
    Note(line);
    if (step.id == step_body::kSetResolution) *resolution_ = switch_index;
    return body_result;
  }
  uint16_t* Member(uint16_t id) override { return id < members.size() ? &members[id] : nullptr; }

  uint16_t version = 0;
  bool deep = false;
  bool still_on = false;
  uint32_t conversion_gain = 0;
  int switch_index = 1;  // what the switch's "set resolution" stores
  HRESULT body_result = S_OK;
  HRESULT trigger_result = S_OK;
  HRESULT flush_result = S_OK;
  std::array<uint16_t, 4> members{};

 private:
  void Note(std::string line) { log_.Add(win::SteadyNs(), std::move(line)); }
  RunLog& log_;
  int* resolution_;
};

// The camera's operations as the log shows them: decoded writes, reads and bulk lists,
// and the stream and legacy requests, which carry no register.
inline void LogCameraOps(camsim::SimCamera& cam, RunLog& log) {
  cam.SetOpObserver([&log](const camsim::Op& op) {
    using camsim::OpKind;
    switch (op.kind) {
      case OpKind::kRegisterWrite: case OpKind::kRegisterRead: case OpKind::kCameraWait:
      case OpKind::kBulkListBegin: case OpKind::kBulkListEnd:
        log.Add(win::SteadyNs(), GoldenOpLine(op));
        break;
      case OpKind::kVendorRequest:
        if (op.request == 0x01 || op.request == 0x2A || op.request == 0x89) {
          char line[64];
          std::snprintf(line, sizeof line, "request 0x%02X value %u", op.request, op.wire_value);
          log.Add(win::SteadyNs(), line);
        }
        break;
      default: break;
    }
  });
}

// A form by number and what running it shows.
struct FormCase {
  uint8_t form;
  const char* ran;
};

class StepListSimTest : public CUsbSimTest {
 protected:
  void SetUp() override {
    cam = &sim.Plug(kStepListProfile);
    LogCameraOps(*cam, log);
    device = std::make_unique<StepDevice>(&resolution, &record, sim.Path(*cam), log);
    ASSERT_EQ(device->bOpenUSB(true, false), S_OK);
    log.Start();
  }
  void TearDown() override {
    device.reset();
    CUsbSimTest::TearDown();
  }
  HRESULT Run(const StepList& list) { return RunSteps(*device, *device, list); }
  std::string Ran(const StepList& list) {
    log.Start();
    (void)Run(list);
    return log.Render();
  }

  // Runs each case's form of `forms` (a number-to-list function) and compares.
  template <class Forms>
  void ExpectForms(std::span<const FormCase> cases, Forms forms) {
    for (const FormCase& c : cases) {
      SCOPED_TRACE(int(c.form));
      EXPECT_EQ(Ran(forms(c.form)), c.ran);
    }
  }

  camsim::SimCamera* cam = nullptr;
  RunLog log;
  std::unique_ptr<StepDevice> device;
};

}  // namespace ostrel::testing
