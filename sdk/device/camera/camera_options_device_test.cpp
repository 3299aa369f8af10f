// The options kept by the device part, the pipeline base and the pipeline, tested from
// their table against a simulated camera on the real pipeline base whose driver
// records what reaches it: feature gates on both sides, ranges, the value in force,
// parts that are missing; then the lists (sequencer, motors, timed trigger), the
// frame-rate and format options with the effects they must have.
#include "device/camera/camera_options_device.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "base/config/implcfg.h"
#include "base/plbase/plbase.h"
#include "base/sensor/capability.h"
#include "catalogue/trace_capture.h"
#include "device/camera/testing/camera_test_support.h"
#include "device/camera/testing/test_plbase_camera.h"

namespace ostrel::testing {
namespace {

void IgnoreEvent(unsigned, void*) {}

// What the recording driver answers and what reached it.
struct DriverLog {
  uint32_t caps = 0;
  uint32_t min_rate = 10, max_rate = 200;
  uint8_t overclock_max = 0;
  std::vector<std::string> calls;
  void Add(const char* what, long long a, long long b = 0) {
    char text[96];
    std::snprintf(text, sizeof text, "%s(%lld, %lld)", what, a, b);
    calls.push_back(text);
  }
  bool Saw(const std::string& call) const {
    for (const std::string& c : calls)
      if (c == call) return true;
    return false;
  }
};
DriverLog& Log() {
  static DriverLog log;
  return log;
}

class RecordingDriver : public TestPlbDriver {
 public:
  using TestPlbDriver::TestPlbDriver;
  uint32_t GetCaps() override { return Log().caps; }
  uint32_t GetMinFrameRate() override { return Log().min_rate; }
  uint32_t GetMaxFrameRate() override { return Log().max_rate; }
  HRESULT SetFrameRate(uint32_t v) override { return Record("SetFrameRate", v); }
  HRESULT SetBandwidth(uint8_t percent, bool) override { return Record("SetBandwidth", percent); }
  HRESULT EnableHwEvent(uint16_t event, uint8_t on) override {
    return Record("EnableHwEvent", event, on);
  }
  int32_t GetHwEvent(uint16_t event) override { return event == 0x4001 ? 5 : 0; }
  HRESULT SetSequencerMode(uint8_t mode) override { return Record("SetSequencerMode", mode); }
  HRESULT GetSequencerMode(uint8_t* mode) override {
    *mode = 7;
    return S_OK;
  }
  HRESULT SetSequencerNumber(uint32_t n) override { return Record("SetSequencerNumber", n); }
  HRESULT SetSequencerExpoTime(uint32_t step, uint32_t t) override {
    return Record("SetSequencerExpoTime", step, t);
  }
  HRESULT SetSequencerGain(uint32_t step, uint32_t g) override {
    return Record("SetSequencerGain", step, g);
  }
  HRESULT SetMotorNumber(int32_t n) override { return Record("SetMotorNumber", n); }
  HRESULT SetMotorPos(int32_t p) override { return Record("SetMotorPos", p); }
  HRESULT SetTimedTriggerNum(uint32_t n) override { return Record("SetTimedTriggerNum", n); }
  HRESULT SetTimedTriggerHigh(uint32_t i, uint64_t t) override {
    return Record("SetTimedTriggerHigh", i, static_cast<long long>(t));
  }
  HRESULT SetDigitalGain(int32_t g) override { return Record("SetDigitalGain", g); }
  HRESULT GetDigitalGain(int32_t* g) override {
    *g = 321;
    return S_OK;
  }
  HRESULT SetFpncHw(int32_t v) override { return Record("SetFpncHw", v); }
  HRESULT SetHdrGain(uint16_t a, uint16_t b) override { return Record("SetHdrGain", a, b); }
  HRESULT SetDefectHW(int32_t on) override { return Record("SetDefectHW", on); }
  HRESULT SetConversionGain(int32_t g) override { return Record("SetConversionGain", g); }
  HRESULT SetDenoise(uint8_t v) override { return Record("SetDenoise", v); }
  HRESULT SetHwPercent(int32_t v) override { return Record("SetHwPercent", v); }
  HRESULT SetLowPower(int32_t v) override { return Record("SetLowPower", v); }
  HRESULT SetReadoutMode(uint8_t v) override { return Record("SetReadoutMode", v); }
  HRESULT SetTriggerCancelMode(uint8_t v) override { return Record("SetTriggerCancelMode", v); }
  HRESULT SetBitRange(int32_t v) override { return Record("SetBitRange", v); }
  HRESULT SetCDS(int32_t v) override { return Record("SetCDS", v); }
  HRESULT SetOverclock(int32_t v) override { return Record("SetOverclock", v); }
  HRESULT SetTestPattern(uint16_t v) override { return Record("SetTestPattern", v); }
  uint8_t HasOverClock() override { return Log().overclock_max; }

 private:
  HRESULT Record(const char* what, long long a, long long b = 0) {
    Log().Add(what, a, b);
    return S_OK;
  }
};

ICam* RecordingFactory(const char* camera_id, Implcfg* config, const ::ModelInfo* model) {
  return new ImplUsb<RecordingDriver>(model, config, FindCameraRecord(model), config,
                                      std::string(camera_id));
}

constexpr uint64_t kFlagPrecise = 1ULL << 38, kFlagEvents = 1ULL << 42;
// 0x8 (hardware region) also offers the DDR depth to the colour model.
constexpr uint64_t kEveryFlag = kFlagPrecise | kFlagEvents | kFlagBlackLevel | kFlagIsp | 0x8 | kFlagLowNoise;

ModelRecord Record(bool deep, uint64_t flags, bool colour) {
  ModelRecord r = MakeTestPlbRecord(deep, flags);
  r.factory = &RecordingFactory;
  if (colour) {
    r.info.flag &= ~kFlagMono;
    PlbSettings().output_format = 0;  // a colour pipeline gives RGB24, never grey
  }
  return r;
}

bool Gated(const OptionRow& row) {
  return row.model_bit >= 0 || row.caps != 0 || row.has != nullptr ||
         (row.rules & kOptionColour) != 0;
}

class DeviceOptionsTest : public CameraSimTest {
 protected:
  void SetUp() override {
    PlbSettings() = TestPlbSettings{};
    Log() = DriverLog{};
  }
  void TearDown() override {
    if (camera_ != nullptr) Ostrel_Close(reinterpret_cast<HOstrel>(static_cast<ICam*>(camera_)));
    CameraSimTest::TearDown();
  }
  void Open(const ModelRecord& record, camsim::PixelEncoding encoding = camsim::PixelEncoding::kRaw8,
            uint8_t bits = 8, const std::string& parameters = "") {
    UseRecords({record});
    ICam* camera = reinterpret_cast<ICam*>(Ostrel_Open((PlugStreaming(encoding, bits, 40) + parameters).c_str()));
    ASSERT_NE(camera, nullptr);
    camera_ = dynamic_cast<BaseImpl*>(camera);
    base_ = dynamic_cast<PlBase*>(camera);
  }
  HRESULT Start() {
    return camera_->start(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &IgnoreEvent,
                          nullptr, nullptr, nullptr, 0);
  }
  int32_t Get(uint32_t id) {
    int32_t value = -12345;
    EXPECT_EQ(camera_->get_Option(id, &value), S_OK) << std::hex << "option 0x" << id;
    return value;
  }

  BaseImpl* camera_ = nullptr;
  PlBase* base_ = nullptr;
};

TEST_F(DeviceOptionsTest, EveryGatedRowAnswersNotImplementedOnBothSidesWithoutItsFeature) {
  Log().caps = 0;
  Open(Record(false, 0, false));  // monochrome, 8-bit, no optional flags or capabilities
  for (const OptionRow& row : kDeviceOptions) {
    // The DDR depth is offered by model flag bits 2-4, monochrome (bit 4) among them;
    // realtime_slots_test closes it on a model without them.
    if (!Gated(row) || row.has == option_ops::HasDdrDepth) continue;
    SCOPED_TRACE(::testing::Message() << std::hex << "option 0x" << row.id);
    EXPECT_EQ(camera_->put_Option(row.id, 1), E_NOTIMPL);
    EXPECT_EQ(camera_->get_Option(row.id, nullptr), E_NOTIMPL)
        << "the gate comes before the pointer test";
  }
  EXPECT_TRUE(Log().calls.empty()) << Log().calls.front();
}

TEST_F(DeviceOptionsTest, RowsNeedingThePipelineBaseAnswerUnexpectedWithoutOne) {
  UseRecords({MakeTestRecord()});  // the plain test model has no pipeline base
  ICam* camera = reinterpret_cast<ICam*>(Ostrel_Open(PlugStreaming().c_str()));
  ASSERT_NE(camera, nullptr);
  for (const OptionRow& row : kDeviceOptions) {
    if (Gated(row) || row.part == kPartNone) continue;
    SCOPED_TRACE(::testing::Message() << std::hex << "option 0x" << row.id);
    int32_t value = 77;
    EXPECT_EQ(camera->put_Option(row.id, 1), E_UNEXPECTED);
    EXPECT_EQ(camera->get_Option(row.id, &value), E_UNEXPECTED);
    EXPECT_EQ(value, 77);
  }
  Ostrel_Close(reinterpret_cast<HOstrel>(camera));
}

TEST_F(DeviceOptionsTest, PlainRangesSameValueTraceAndStoppedOnlyRules) {
  Log().caps = 0xFFFFFFFF;
  Open(Record(false, kEveryFlag, true));
  TraceCapture trace;
  g_private_flag = kFlagLevelNormal;
  // The pipeline exists while the camera streams: its rows are walked started.
  auto walk = [&](bool pipeline_rows) {
    for (const OptionRow& row : kDeviceOptions) {
      if (row.put_answer != S_OK || (row.rules & kOptionOwnCheck) != 0 || row.min == INT32_MIN)
        continue;
      if ((row.part == kPartPipeline) != pipeline_rows) continue;
      SCOPED_TRACE(::testing::Message() << "option " << row.id);
      const bool readable = row.get_answer == S_OK && row.get != nullptr;
      if ((row.rules & kOptionFlag) != 0) {
        for (int32_t value : {0, 9, 0}) {
          EXPECT_GE(camera_->put_Option(row.id, value), 0) << value;
          if (readable) {
            EXPECT_EQ(Get(row.id), value != 0 ? 1 : 0) << value;
          }
        }
      } else {
        EXPECT_EQ(camera_->put_Option(row.id, row.min - 1), E_INVALIDARG);
        const int32_t refused = row.max < INT32_MAX ? row.max + 1 : row.min - 1;
        if (row.max < INT32_MAX) {
          EXPECT_EQ(camera_->put_Option(row.id, refused), E_INVALIDARG);
        }
        char line[160];
        std::snprintf(line, sizeof line, row.trace, "putOption", refused);
        EXPECT_TRUE(trace.Contains(line)) << line << ": refused values are logged";
        for (int32_t value : {row.max, row.min}) {
          EXPECT_GE(camera_->put_Option(row.id, value), 0) << value;
          if (readable) {
            EXPECT_EQ(Get(row.id), value) << value;
          }
        }
      }
      if ((row.rules & kOptionSameIsFalse) != 0) {
        EXPECT_EQ(camera_->put_Option(row.id, Get(row.id)), S_FALSE);
      }
      if (readable) {
        EXPECT_EQ(camera_->get_Option(row.id, nullptr), E_POINTER);
      }
    }
  };
  walk(false);
  ASSERT_EQ(Start(), S_OK);
  walk(true);
  for (const OptionRow& row : kDeviceOptions) {
    if ((row.rules & kOptionStoppedOnly) == 0) continue;
    const int32_t before = Get(row.id);
    EXPECT_EQ(camera_->put_Option(row.id, before == 1 ? 0 : 1), E_UNEXPECTED)
        << "option " << row.id;
    EXPECT_EQ(Get(row.id), before) << "option " << row.id;
  }
  EXPECT_EQ(camera_->Stop(), S_OK);
}

// 124, 0x20000000 and 0x40000000 are one feature: the same capability on every side.
TEST_F(DeviceOptionsTest, TimedTriggerListHighHalfReplacesAndOneCapabilityGatesEverySide) {
  Log().caps = kCapSeqTimestampMode;  // the capability the read side once tested
  Open(Record(false, 0, false));
  int32_t value = 0;
  for (uint32_t id : {124u, 0x20000000u, 0x40000000u}) {
    EXPECT_EQ(camera_->put_Option(id, 1), E_NOTIMPL) << std::hex << id;
    EXPECT_EQ(camera_->get_Option(id, &value), E_NOTIMPL) << std::hex << id;
  }
  Log().caps = kCapTimedTrigger;
  ASSERT_EQ(camera_->put_Option(124, 2), S_OK);
  EXPECT_TRUE(Log().Saw("SetTimedTriggerNum(2, 0)"));
  EXPECT_EQ(Get(124), 2);
  EXPECT_EQ(camera_->put_Option(124, -1), E_INVALIDARG);
  EXPECT_EQ(camera_->put_Option(0x20000002, 5), E_INVALIDARG) << "beyond the list";
  EXPECT_EQ(camera_->get_Option(0x40000002, &value), E_INVALIDARG);

  ASSERT_EQ(camera_->put_Option(0x20000001, 0x1234), S_OK);
  ASSERT_EQ(camera_->put_Option(0x40000001, 0x18000000), S_OK);
  ASSERT_EQ(camera_->put_Option(0x40000001, 0x17000000), S_OK);
  EXPECT_EQ(uint32_t(Get(0x40000001)), 0x17000000u) << "the second high half replaces the first";
  EXPECT_EQ(Get(0x20000001), 0x1234) << "the low half stays";
  EXPECT_EQ(base_->m_timed_trigger[1], 0x1700000000001234ull);
  EXPECT_TRUE(Log().Saw("SetTimedTriggerHigh(1, " + std::to_string(0x1700000000001234ll) + ")"));
  EXPECT_EQ(base_->m_timed_trigger[0], 0u);
}

TEST_F(DeviceOptionsTest, DeviceFeatureOptionsReachTheirSlots) {
  struct Case {
    uint32_t caps;
    uint32_t id;
    int32_t value;
    HRESULT result;
    const char* call;  // what the driver got; null: nothing
  };
  const Case cases[] = {
      {0, 0x1001, 40, S_OK, "SetDigitalGain(40, 0)"},
      {kCapFpncHw, 0x1003, 1, S_OK, "SetFpncHw(1, 0)"},
      {0x80000000, 0x1003, 1, E_NOTIMPL, nullptr},  // the hardware correction's own bit only
      {0, 0x1004, 0x00030002, S_OK, "SetHdrGain(3, 2)"},
      {kCapHwDefect, 0x1005, 1, S_OK, "SetDefectHW(1, 0)"},
      {0, 0x1005, 1, E_NOTIMPL, nullptr},
      {0, 0x04004000, 1, S_OK, "EnableHwEvent(16384, 1)"},
      {0, 0x0400F001, 9, S_OK, "EnableHwEvent(61441, 1)"},
      {0, 0x04001234, 1, E_INVALIDARG, nullptr},
      {kCapSequencer, 51, 1, S_OK, "SetSequencerMode(1, 0)"},
      {0, 51, 1, E_NOTIMPL, nullptr},
  };
  Open(Record(false, kFlagEvents, false));
  for (const Case& c : cases) {
    Log().caps = c.caps;
    Log().calls.clear();
    EXPECT_EQ(camera_->put_Option(c.id, c.value), c.result) << std::hex << c.id;
    if (c.call != nullptr) {
      EXPECT_TRUE(Log().Saw(c.call)) << c.call;
    } else {
      EXPECT_TRUE(Log().calls.empty()) << std::hex << c.id;
    }
  }
  Log().caps = kCapFpncHw | kCapSequencer;
  int32_t value = 0;
  EXPECT_EQ(camera_->get_Option(0x1003, &value), E_INVALIDARG) << "no value to read";
  EXPECT_EQ(Get(0x1001), 321);
  EXPECT_EQ(Get(51), 1) << "the device's mode as 0 or 1";
  EXPECT_EQ(Get(0x04004001), 1);
  EXPECT_EQ(Get(0x04004002), 0);
}

TEST_F(DeviceOptionsTest, SequencerAndMotorLists) {
  Log().caps = kCapSequencer;
  Open(Record(false, 0, false));
  ASSERT_EQ(camera_->put_Option(52, 3), S_OK);
  EXPECT_TRUE(Log().Saw("SetSequencerNumber(3, 0)"));
  EXPECT_EQ(Get(52), 3);
  struct Case {
    uint32_t id;
    int32_t value;
    HRESULT result;
  };
  const Case cases[] = {
      {0x01000001, 5000, S_OK},          // step 1 of 2
      {0x01000002, 6000, S_OK},          //
      {0x01000003, 6000, E_INVALIDARG},  // beyond the list
      {0x01000100, 6000, E_INVALIDARG},  // above step 255
      {0x01000001, 50, E_INVALIDARG},    // below the model's shortest exposure
      {0x02000002, 200, S_OK},           // gain of step 2
      {0x02000001, 99, E_INVALIDARG},    // below the model's gain range
      {0x01000000, 2000, S_OK},          // step 0 is the exposure in force
  };
  for (const Case& c : cases)
    EXPECT_EQ(camera_->put_Option(c.id, c.value), c.result) << std::hex << c.id;
  EXPECT_EQ(Get(0x01000001), 5000);
  EXPECT_EQ(Get(0x01000002), 6000);
  EXPECT_EQ(Get(0x02000002), 200);
  EXPECT_EQ(Get(0x02000001), 0);
  EXPECT_TRUE(Log().Saw("SetSequencerExpoTime(2, 6000)"));
  EXPECT_NEAR(Get(0x01000000), 2000, 100) << "the pipeline's exposure time";

  ASSERT_EQ(camera_->put_Option(98, 2), S_OK);
  EXPECT_TRUE(Log().Saw("SetMotorNumber(2, 0)"));
  EXPECT_EQ(Get(98), 2);
  EXPECT_EQ(camera_->put_Option(0x10000002, 5), E_INVALIDARG) << "index equal to the list size";
  EXPECT_EQ(camera_->put_Option(0x10000001, 703), E_INVALIDARG);
  ASSERT_EQ(camera_->put_Option(0x10000001, 702), S_OK);
  EXPECT_TRUE(Log().Saw("SetMotorPos(702, 0)"));
  EXPECT_EQ(Get(0x10000001), 702);
  int32_t value = 0;
  EXPECT_EQ(camera_->get_Option(0x10000002, &value), E_INVALIDARG);
}

TEST_F(DeviceOptionsTest, PreciseFrameRateIsBoundedAndStoredUnderOneKeyOrder) {
  const std::filesystem::path file = std::filesystem::path(::testing::TempDir()) / "precise_stored.json";
  std::filesystem::remove(file);
  const std::string parameters = ";json=" + file.string();
  Open(Record(false, kFlagPrecise, false), camsim::PixelEncoding::kRaw8, 8, parameters);
  TraceCapture trace;
  g_private_flag = kFlagLevelNormal;
  int32_t value = 0;
  EXPECT_EQ(camera_->get_Option(44, &value), E_UNEXPECTED) << "the bounds are read while started";
  EXPECT_EQ(camera_->put_Option(45, 9), E_INVALIDARG);
  EXPECT_TRUE(trace.Contains("putOption: 9, out of range [10, 200]"));
  EXPECT_EQ(camera_->put_Option(45, 201), E_INVALIDARG);
  ASSERT_EQ(camera_->put_Option(45, 150), S_OK);
  EXPECT_EQ(base_->m_precise, 150u);
  EXPECT_EQ(Get(45), 150);
  EXPECT_EQ(camera_->put_Option(45, 150), S_FALSE);
  ASSERT_EQ(Start(), S_OK);
  EXPECT_EQ(Get(44), 200);
  EXPECT_EQ(Get(50), 10);
  EXPECT_EQ(camera_->Stop(), S_OK);
  // The next open reads the value back from where the option stored it.
  ASSERT_EQ(camera_->config().dump_to_file(file.string()), S_OK);
  Ostrel_Close(reinterpret_cast<HOstrel>(static_cast<ICam*>(camera_)));
  camera_ = nullptr;
  Open(Record(false, kFlagPrecise, false), camsim::PixelEncoding::kRaw8, 8, parameters);
  EXPECT_EQ(Get(45), 150);
  std::filesystem::remove(file);
}

TEST_F(DeviceOptionsTest, BitDepthAndPixelFormatSwitchTheFormat) {
  PlbSettings().device_formats = {0, 2};  // RAW8 and RAW12
  Open(Record(true, 0, false), camsim::PixelEncoding::kRaw16, 12);
  ASSERT_EQ(camera_->put_Option(26, 0), S_OK);
  EXPECT_EQ(Get(26), 0);
  EXPECT_EQ(Get(6), 0);
  struct Case {
    uint32_t id;
    int32_t value;
    HRESULT result;
    int32_t format;  // option 26 afterwards
  };
  const Case cases[] = {
      {6, 1, S_OK, 2},        // the first deep format the model offers: RAW12
      {6, 5, S_FALSE, 2},     // already deep
      {6, 0, S_OK, 0},        // RAW8
      {26, 1, E_NOTIMPL, 0},  // RAW10 is not offered
      {26, 19, E_INVALIDARG, 0}, {26, 2, S_OK, 2}, {26, 2, S_FALSE, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(camera_->put_Option(c.id, c.value), c.result) << c.id << " " << c.value;
    EXPECT_EQ(Get(26), c.format) << c.id << " " << c.value;
  }
  EXPECT_EQ(Get(6), 1);
}

TEST_F(DeviceOptionsTest, BlackLevelInEightBitUnitsOnADeepModelRunningEightBits) {
  PlbSettings().device_formats = {0, 2};
  Open(Record(true, kFlagBlackLevel, false), camsim::PixelEncoding::kRaw16, 12);
  ASSERT_EQ(camera_->put_Option(26, 0), S_OK);  // RAW8 on a 12-bit model
  ASSERT_GE(camera_->put_Option(21, 3), 0);
  EXPECT_EQ(Get(0x80000015), 3 << 4) << "stored in the sensor's units";
  EXPECT_EQ(Get(21), 3);
  EXPECT_EQ(camera_->put_Option(21, 3), S_FALSE);
  ASSERT_GE(camera_->put_Option(0x80000015, 100), 0);
  EXPECT_EQ(Get(0x80000015), 100);
  EXPECT_EQ(camera_->put_Option(0x80000015, -1), E_INVALIDARG);
}

TEST_F(DeviceOptionsTest, RotationRestartsOnlyWhenWidthAndHeightSwap) {
  Open(Record(false, 0, false));
  ASSERT_EQ(Start(), S_OK);
  TraceCapture trace;
  g_private_flag = kFlagLevelNormal;
  EXPECT_EQ(camera_->put_Option(24, 45), E_INVALIDARG);
  ASSERT_EQ(camera_->put_Option(24, 180), S_OK);
  EXPECT_FALSE(trace.Contains("startStep: startcamera = 0")) << "180 keeps the frame's shape";
  EXPECT_EQ(Get(24), 180);
  ASSERT_EQ(camera_->put_Option(24, 90), S_OK);
  EXPECT_TRUE(trace.Contains("startStep: startcamera = 0"));
  EXPECT_TRUE(trace.Contains("putOption: rotate, ok"));
  EXPECT_EQ(Get(24), 90);
  EXPECT_EQ(camera_->Stop(), S_OK);
}

TEST_F(DeviceOptionsTest, DemosaicMethodsOfAModelWithStills) {
  ModelRecord record = Record(false, 0, true);
  ASSERT_GT(record.info.still, 0u) << "the test model offers still resolutions";
  Open(record);
  ASSERT_EQ(camera_->put_Option(18, 2), S_OK);
  EXPECT_EQ(Get(19), 2);
  EXPECT_EQ(Get(20), 2);
  EXPECT_EQ(Get(18), 2);
  ASSERT_EQ(camera_->put_Option(20, 3), S_OK);
  int32_t value = 0;
  EXPECT_EQ(camera_->get_Option(18, &value), E_INVALIDARG) << "video and still differ";
  EXPECT_EQ(Get(19), 2);
}

TEST_F(DeviceOptionsTest, SensorModesWithRulesOfTheirOwn) {
  Log().caps = kCapCds | kCapReadoutMode;
  Log().overclock_max = 3;
  ModelRecord record = Record(false, kFlagCg | 1ULL << 35, false);
  record.defCDS = 40;
  Open(record);
  ASSERT_EQ(Start(), S_OK);  // the sensor takes the modes while it is open
  TraceCapture trace;
  g_private_flag = kFlagLevelNormal;
  struct Case {
    uint32_t id;
    int32_t value;
    HRESULT result;
    int32_t after;  // read back
  };
  const Case cases[] = {
      {25, 2, S_OK, 2},            // HDR gain: the model offers it
      {25, 3, E_INVALIDARG, 2},    //
      {25, 2, S_FALSE, 2},         //
      {110, 10, S_OK, 10},         //
      {110, -1, S_OK, 40},         // the model's default
      {110, 101, E_INVALIDARG, 40},
      {110, 40, S_FALSE, 40},      //
      {105, 0x101, S_OK, 1},       // the low byte
      {105, 1, S_FALSE, 1},        //
      {93, 4, E_INVALIDARG, 0},    // above the device's maximum
      {93, 3, S_OK, 3},            //
      {93, 3, S_FALSE, 3},         //
      {40, 5, S_OK, 5},            // written to the open device
      {40, 5, S_FALSE, 5},         //
      {43, 499, E_INVALIDARG, 0},  // no-packet time-out: 500 ms at least
      {43, 800, S_OK, 800},        //
  };
  for (const Case& c : cases) {
    EXPECT_EQ(camera_->put_Option(c.id, c.value), c.result) << c.id << " " << c.value;
    EXPECT_EQ(Get(c.id), c.after) << c.id << " " << c.value;
  }
  EXPECT_TRUE(trace.Contains("putOption: cds, sfalse, 40"));
  EXPECT_TRUE(trace.Contains("putOption: overclock, sfalse, 3"));
  EXPECT_EQ(Get(92), 3);
  Log().overclock_max = 0;
  EXPECT_EQ(camera_->put_Option(93, 0), E_NOTIMPL) << "a device without overclock";
  int32_t value = 0;
  EXPECT_EQ(camera_->get_Option(92, &value), E_NOTIMPL);
  EXPECT_TRUE(Log().Saw("SetCDS(40, 0)"));
  EXPECT_TRUE(Log().Saw("SetOverclock(3, 0)"));
  EXPECT_TRUE(Log().Saw("SetTestPattern(5, 0)"));
  EXPECT_EQ(camera_->Stop(), S_OK);
}

}  // namespace
}  // namespace ostrel::testing
