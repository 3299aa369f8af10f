// The options the camera object keeps, tested from the option table itself: accepted
// and refused values, the value in force, state rules, answers of the side that does
// not exist, the model gate and the trace line written before the check.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "catalogue/trace_capture.h"
#include "base/config/implcfg.h"
#include "base/sensor/capability.h"
#include "device/camera/camera_options.h"
#include "device/camera/impl_usb.h"
#include "device/camera/testing/camera_test_support.h"

namespace ostrel::testing {
namespace {

void IgnoreEvent(unsigned, void*) {}

class CameraOptionsTest : public CameraSimTest {
 protected:
  void TearDown() override {
    if (camera_ != nullptr) Ostrel_Close(reinterpret_cast<HOstrel>(static_cast<ICam*>(camera_)));
    CameraSimTest::TearDown();
  }
  void OpenCamera(uint64_t flags) { OpenRecord(MakeTestRecord(flags)); }
  void OpenRecord(const ModelRecord& record) {
    UseRecords({record});
    // Through ICam: the camera's handle class depends on the record's factory.
    ICam* camera = reinterpret_cast<ICam*>(Ostrel_Open(PlugStreaming().c_str()));
    ASSERT_NE(camera, nullptr);
    camera_ = dynamic_cast<BaseImpl*>(camera);
    device_ = dynamic_cast<Cam*>(camera);
    ASSERT_NE(device_, nullptr);
  }
  HRESULT Start() {
    return camera_->start(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &IgnoreEvent, nullptr, nullptr,
                          nullptr, 0);
  }
  int32_t Get(uint32_t id) {
    int32_t value = -12345;
    EXPECT_EQ(camera_->get_Option(id, &value), S_OK) << "option " << id;
    return value;
  }
  static std::string TraceOf(const OptionRow& row, int32_t value) {
    char line[256];
    if ((row.rules & kOptionIndexed) != 0)
      std::snprintf(line, sizeof line, row.trace, "putOption", 0u, value);
    else
      std::snprintf(line, sizeof line, row.trace, "putOption", value);
    return line;
  }

  BaseImpl* camera_ = nullptr;
  Cam* device_ = nullptr;  // the device part of the same object
};

TEST_F(CameraOptionsTest, EveryRowAcceptsItsRangeAndRefusesTheRest) {
  OpenCamera(kFlagHardwareEvents);
  TraceCapture trace;
  g_private_flag = kFlagLevelNormal;
  for (const OptionRow& row : kObjectOptions) {
    const uint32_t id = row.id;
    SCOPED_TRACE("option " + std::to_string(id));
    if (row.put_answer != S_OK) {
      EXPECT_EQ(camera_->put_Option(id, 0), row.put_answer);
    } else if ((row.rules & kOptionOwnCheck) != 0) {
      // Rows with rules of their own have their tables below.
    } else if ((row.rules & kOptionFlag) != 0) {
      EXPECT_GE(camera_->put_Option(id, 7), 0);
      EXPECT_EQ(Get(id), 1) << "a flag keeps 0 or 1";
      EXPECT_EQ(camera_->put_Option(id, 0), S_OK);
      EXPECT_EQ(Get(id), 0);
    } else {
      if (row.min > INT32_MIN) {
        EXPECT_EQ(camera_->put_Option(id, row.min - 1), E_INVALIDARG);
      }
      if (row.max < kMaxInt) {
        EXPECT_EQ(camera_->put_Option(id, row.max + 1), E_INVALIDARG);
      }
      for (int32_t value : {row.max, row.min}) {
        EXPECT_GE(camera_->put_Option(id, value), 0) << value;
        EXPECT_EQ(Get(id), value);
      }
    }
    if ((row.rules & kOptionSameIsFalse) != 0) {
      const int32_t now = Get(id);
      EXPECT_EQ(camera_->put_Option(id, now), S_FALSE) << "the value in force";
    }
    if (row.get_answer != S_OK) {
      int32_t value = 0;
      EXPECT_EQ(camera_->get_Option(id, &value), row.get_answer);
    } else {
      EXPECT_EQ(camera_->get_Option(id, nullptr), E_POINTER);
    }
    if (row.trace != nullptr && row.put_answer == S_OK && (row.rules & kOptionOwnCheck) == 0) {
      const int32_t refused = (row.rules & kOptionFlag) != 0 ? 0 : row.min - 1;
      camera_->put_Option(id, refused);
      EXPECT_TRUE(trace.Contains(TraceOf(row, refused))) << TraceOf(row, refused) << ": refused values are logged";
    }
  }
}

TEST_F(CameraOptionsTest, StoppedOnlyOptionsAreRefusedWhileStarted) {
  OpenCamera(kFlagHardwareEvents);
  ASSERT_EQ(Start(), S_OK);
  TraceCapture trace;
  g_private_flag = kFlagLevelNormal;
  for (const OptionRow& row : kObjectOptions) {
    if (row.put_answer != S_OK || (row.rules & kOptionOwnCheck) != 0) continue;
    const int32_t before = Get(row.id);
    const int32_t other = (row.rules & kOptionFlag) != 0 ? 1 - before : (before == row.min ? row.max : row.min);
    const HRESULT hr = camera_->put_Option(row.id, other);
    if ((row.rules & kOptionStoppedOnly) != 0) {
      EXPECT_EQ(hr, E_UNEXPECTED) << "option " << row.id;
      EXPECT_EQ(Get(row.id), before) << "option " << row.id;
      if (row.started_trace != nullptr) {
        char line[128];
        std::snprintf(line, sizeof line, row.started_trace, "putOption");
        EXPECT_TRUE(trace.Contains(line)) << line;
      }
    } else {
      EXPECT_EQ(hr, S_OK) << "option " << row.id;
      EXPECT_EQ(Get(row.id), other) << "option " << row.id;
    }
  }
  EXPECT_EQ(camera_->Stop(), S_OK);  // before the capture goes: the worker threads log
}

TEST_F(CameraOptionsTest, SpecialValuesGatesAndUnknownIdentifiers) {
  OpenCamera(0);
  struct Case {
    uint32_t id;
    int32_t value;
    HRESULT put;
  };
  const Case cases[] = {
      {1, 300, E_INVALIDARG},        // between automatic and the 500 ms minimum
      {1, 2, E_INVALIDARG},          //
      {1, 1, S_OK},                  // automatic
      {1, 500, S_OK},                //
      {49, 1, E_INVALIDARG},         // a queue needs two buffers
      {49, 1025, E_INVALIDARG},      //
      {0x04000000, 1, E_NOTIMPL},    // model without hardware events
      {0x04000001, 1, E_NOTIMPL},    //
      {7, 1, E_NOTIMPL},             // known, kept by parts not reached yet
      {0x1001, 1, E_NOTIMPL},        //
      {0x20000003, 1, E_NOTIMPL},    //
      {125, 1, E_INVALIDARG},        // unknown
      {0x1009, 1, E_INVALIDARG},     //
      {0x08000000, 1, E_INVALIDARG}, //
      {0, 1, E_INVALIDARG},          //
  };
  for (const Case& c : cases) EXPECT_EQ(camera_->put_Option(c.id, c.value), c.put) << std::hex << c.id << " " << c.value;
  int32_t value = 0;
  EXPECT_EQ(camera_->get_Option(0x04000000, nullptr), E_NOTIMPL) << "the gate comes before the pointer test";
  EXPECT_EQ(camera_->get_Option(125, &value), E_INVALIDARG);
}

TEST_F(CameraOptionsTest, HardwareEventTypesOtherThanTheSwitch) {
  OpenCamera(kFlagHardwareEvents);
  EXPECT_EQ(camera_->put_Option(0x04000000 + 0x1234, 1), E_INVALIDARG) << "no such source";
  EXPECT_EQ(camera_->put_Option(0x04000000, 1), S_OK);
  EXPECT_EQ(Get(0x04000000), 1);
}

// The test driver with the device capability of mixed external and software triggering.
class MixedTriggerDriver : public TestCameraDriver {
 public:
  using TestCameraDriver::TestCameraDriver;
  uint32_t GetCaps() override { return kCapMixedTrigger; }
};

ICam* MixedTriggerFactory(const char* camera_id, Implcfg* config, const ::ModelInfo* model) {
  return new ImplUsb<MixedTriggerDriver>(model, config, FindCameraRecord(model), config, std::string(camera_id));
}

constexpr uint64_t kTrigSoftware = 0x80000, kTrigExternal = 0x100000, kTrigMode4 = 1ULL << 54;

TEST_F(CameraOptionsTest, TriggerModesFollowTheModelsTriggers) {
  struct Step {
    int32_t value;
    HRESULT result;
    int32_t after;      // option 11 read back
    const char* trace;  // a line the step logs; null: none checked
  };
  struct Model {
    const char* what;
    uint64_t flags;
    uint32_t io_lines;
    bool mixed_capability;
    std::vector<Step> steps;
  };
  const Model models[] = {
      {"emulated triggers", 0, 0, false,
       {{0, S_FALSE, 0, "putOption: trigger, sfalse"},
        {1, S_OK, 1, "putOption: simulated trigger"},
        {2, E_NOTIMPL, 1, "putOption: trigger, external not support"},
        {3, E_NOTIMPL, 1, "putOption: trigger, mix not support"},
        {4, E_INVALIDARG, 1, nullptr},
        {5, E_INVALIDARG, 1, "putOption: trigger, invalidarg, 5"},
        {-1, E_INVALIDARG, 1, "putOption: trigger, invalidarg, -1"},
        {0, S_OK, 0, "putOption: trigger, ok"}}},
      {"external only", kTrigExternal, 2, false,
       {{1, E_NOTIMPL, 0, "putOption: trigger, software not support"},
        {2, S_OK, 2, nullptr},
        {3, E_NOTIMPL, 2, "putOption: trigger, mix not support"}}},
      {"both and mode 4", kTrigSoftware | kTrigExternal | kTrigMode4, 0, true,
       {{4, S_OK, 4, nullptr}, {1, S_OK, 1, nullptr}, {3, E_NOTIMPL, 1, "mix not support"}}},
      {"mixed", kTrigSoftware | kTrigExternal, 2, true,
       {{3, S_OK, 3, nullptr},
        {3, S_FALSE, 3, nullptr},
        {2, S_OK, 2, "putOption: trigger, ok"},
        {2, S_FALSE, 2, nullptr}}},
  };
  for (const Model& m : models) {
    SCOPED_TRACE(m.what);
    ModelRecord record = MakeTestRecord(m.flags);
    record.info.ioctrol = m.io_lines;
    if (m.mixed_capability) record.factory = &MixedTriggerFactory;
    OpenRecord(record);
    for (const Step& step : m.steps) {
      TraceCapture trace;
      g_private_flag = kFlagLevelNormal;
      EXPECT_EQ(camera_->put_Option(11, step.value), step.result) << step.value;
      EXPECT_EQ(Get(11), step.after) << step.value;
      if (step.trace != nullptr) {
        EXPECT_TRUE(trace.Contains(step.trace)) << step.trace;
      }
    }
    // Mode 3 is stored as external with the mix flag; any other mode clears it.
    EXPECT_EQ(device_->m_mixed_trigger.load(), Get(11) == 3 ? 1 : 0);
    Ostrel_Close(reinterpret_cast<HOstrel>(static_cast<ICam*>(camera_)));
    camera_ = nullptr;
  }
}

TEST_F(CameraOptionsTest, BinningValuesByFactorAndMethod) {
  OpenCamera(0);
  struct Case {
    int32_t value;
    HRESULT result;
    int32_t stored;  // the bin byte afterwards
  };
  const Case cases[] = {
      {0x12, E_INVALIDARG, 1},  // method 0x10 does not exist
      {0x02, S_OK, 2},          //
      {0x02, S_FALSE, 2},       // the value in force
      {0x42, E_NOTIMPL, 2},     // the raw-only method outside raw mode
      {0x21, S_OK, 1},          // factor 1 whatever the method
      {0x09, E_INVALIDARG, 1},  // factors stop at 8
      {0x00, E_INVALIDARG, 1},  //
      {0x84, S_OK, 0x84},       // averaging keeps its method bit
      {0x104, S_OK, 4},         // only the low byte counts
  };
  for (const Case& c : cases) {
    EXPECT_EQ(camera_->put_Option(23, c.value), c.result) << std::hex << c.value;
    EXPECT_EQ(Get(23), c.stored) << std::hex << c.value;
    // Software binning: the sensor's own bin factors (the frame it sends) stay.
    EXPECT_EQ(device_->m_bin_y.load(), 1) << std::hex << c.value;
  }
  ASSERT_EQ(camera_->put_Option(4, 1), S_OK);
  EXPECT_EQ(camera_->put_Option(23, 0x42), S_OK) << "the raw-only method in raw mode";
  EXPECT_EQ(Get(23), 0x42);
}

TEST_F(CameraOptionsTest, RestartOptionsRestartAStartedStream) {
  OpenCamera(0);
  // Outlives the worker threads, which log too.
  TraceCapture trace;
  g_private_flag = kFlagLevelNormal;
  ASSERT_EQ(Start(), S_OK);
  std::vector<uint8_t> image(64 * 48);
  ASSERT_EQ(camera_->PullImageWait(2000, image.data(), 8, 0, nullptr), S_OK);
  EXPECT_EQ(camera_->Trigger(1), E_UNEXPECTED) << "video mode takes no trigger";
  for (int32_t mode : {1, 0}) {
    SCOPED_TRACE("trigger mode " + std::to_string(mode));
    ASSERT_EQ(camera_->put_Option(11, mode), S_OK);
    EXPECT_TRUE(camera_->started());
    // The restarted stream serves the new mode without a new start call.
    EXPECT_EQ(camera_->Trigger(1), mode == 1 ? S_OK : E_UNEXPECTED);
  }
  EXPECT_TRUE(trace.Contains("stopStep: -->")) << "the stream was stopped for the change";
  EXPECT_TRUE(trace.Contains("startStep: startcamera = 0")) << "and started again without the camera";
  EXPECT_TRUE(trace.Contains("putOption: trigger, ok"));
  // Back in video mode the restarted stream delivers whole frames again.
  FrameInfo info{};
  ASSERT_EQ(camera_->PullImageWait(2000, image.data(), 8, 0, &info), S_OK);
  EXPECT_EQ(info.width, 64u);
  EXPECT_EQ(info.height, 48u);
  EXPECT_EQ(camera_->Stop(), S_OK);
}

struct CallbackProbe {
  BaseImpl* camera = nullptr;
  std::atomic<bool> done{false};
  HRESULT restart = S_OK, plain = S_OK;
  win::Event finished{win::Event::ResetMode::kManual};
};

void ChangeOptionsFromCallback(unsigned, void* context) {
  auto* probe = static_cast<CallbackProbe*>(context);
  if (probe->done.exchange(true)) return;
  probe->restart = probe->camera->put_Option(23, 2);
  probe->plain = probe->camera->put_Option(17, 5);
  probe->finished.Set();
}

TEST_F(CameraOptionsTest, RestartOptionsRefuseTheCamerasOwnThreads) {
  OpenCamera(0);
  CallbackProbe probe;
  probe.camera = camera_;
  TraceCapture trace;
  g_private_flag = kFlagLevelNormal;
  ASSERT_EQ(camera_->start(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &ChangeOptionsFromCallback, nullptr,
                           &probe, nullptr, 0),
            S_OK);
  ASSERT_EQ(probe.finished.Wait(5000), WAIT_OBJECT_0);
  EXPECT_EQ(probe.restart, kWrongThread) << "stopping would join the calling thread";
  EXPECT_TRUE(trace.Contains("CheckWrongThread: wrong thread"));
  EXPECT_EQ(probe.plain, S_OK) << "options that do not restart work from a callback";
  EXPECT_EQ(camera_->Stop(), S_OK);
  EXPECT_EQ(Get(23), 1);
  EXPECT_EQ(Get(17), 5);
}

}  // namespace
}  // namespace ostrel::testing
