// The options kept by the device part, the pipeline base and the pipeline, tested from
// their table against a simulated camera on the real pipeline base whose driver
// records what reaches it: feature gates on both sides, ranges, the value in force,
// parts that are missing; then the lists (sequencer, motors, timed trigger), the
// frame-rate and format options with the effects they must have.
#include "device/camera/camera_options_device.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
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

// Start() hands this in as the event callback. The tests look at option values, driver calls and
// trace text, so events are dropped here.
void IgnoreEvent(unsigned, void*) {}

// What the recording driver answers and what reached it.
struct DriverLog {
  // GetCaps() reads this at the moment of the call, so a test can open or shut a capability gate
  // on a camera that is already open.
  uint32_t caps = 0;
  // Option 45 takes its limits from these two, so with the defaults 9 and 201 are refused. Options
  // 44 and 50 read back 200 and 10.
  uint32_t min_rate = 10, max_rate = 200;
  // This holds the highest overclock value, not a yes or no. At 0 options 92 and 93 answer
  // E_NOTIMPL, and at 3 a put of 4 is out of range.
  uint8_t overclock_max = 0;
  // Readings the driver answers: chamber and ambient humidity/temperature, line time,
  // uptime, the 16-bit device word and the named value of network cameras.
  int32_t chamber = 0x00230140, ambient = 0x00320100;
  // The device word has a bit set above the low 16 on purpose: option 91 must answer 0x2345, which
  // shows that the upper part is cut off.
  uint32_t line_time = 0, uptime = 3600, device_word = 0x12345;
  int32_t named_value = 0;
  // Only the slots that go through Answer() return this. The ones that use Record() report S_OK
  // whatever is set here, so a refusal test must pick options whose slot uses Answer().
  HRESULT answer = S_OK;  // of the slots that write a setting
  std::vector<std::string> calls;
  // Two numbers are written even for a slot with one argument, so SetCDS with 40 becomes
  // "SetCDS(40, 0)". Expected strings in the tests must carry that second zero. Text beyond 95
  // characters is cut by snprintf.
  void Add(const char* what, long long a, long long b = 0) {
    char text[96];
    std::snprintf(text, sizeof text, "%s(%lld, %lld)", what, a, b);
    calls.push_back(text);
  }
  // The whole text must match, and the call may stand at any place since the list was last
  // cleared. A hit tells nothing about the order or the number of calls.
  bool Saw(const std::string& call) const {
    for (const std::string& c : calls)
      if (c == call) return true;
    return false;
  }
};
// The driver is created deep inside the camera and the tests hold no pointer to it, so both sides
// meet in this one static object. It lives as long as the process, which is why SetUp() must reset
// it for each test.
DriverLog& Log() {
  static DriverLog log;
  return log;
}

// Stands in for the device below the real pipeline base. Slots that write a setting add a line to
// Log(), slots that read answer from Log() or with a fixed number, and whatever is not overridden
// here behaves as in TestPlbDriver.
class RecordingDriver : public TestPlbDriver {
 public:
  using TestPlbDriver::TestPlbDriver;
  uint32_t GetCaps() override { return Log().caps; }
  uint32_t GetMinFrameRate() override { return Log().min_rate; }
  uint32_t GetMaxFrameRate() override { return Log().max_rate; }
  HRESULT SetFrameRate(uint32_t v) override { return Record("SetFrameRate", v); }
  // The second argument is not recorded, so the call reads as "SetBandwidth(n, 0)" for both of its
  // values.
  HRESULT SetBandwidth(uint8_t percent, bool) override { return Record("SetBandwidth", percent); }
  HRESULT EnableHwEvent(uint16_t event, uint8_t on) override {
    return Record("EnableHwEvent", event, on);
  }
  // Only event 0x4001 answers non-zero, and with 5 instead of 1, so the test can see that the
  // option turns the count into 0 or 1.
  int32_t GetHwEvent(uint16_t event) override { return event == 0x4001 ? 5 : 0; }
  HRESULT SetSequencerMode(uint8_t mode) override { return Record("SetSequencerMode", mode); }
  // Seven is neither 0 nor 1: option 51 must read as 1, which shows that the device's answer is
  // reduced to a flag.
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
  // The index sits in the high half and the position in the low half, so 0x000102BE is logged as
  // (1, 702). The cast to unsigned comes before the shift so that a set top bit would not be
  // spread over the index.
  HRESULT SetMotorPos(int32_t p) override { return Record("SetMotorPos", uint32_t(p) >> 16, p & 0xFFFF); }
  HRESULT SetTimedTriggerNum(uint32_t n) override { return Record("SetTimedTriggerNum", n); }
  // The 64-bit time is logged as a signed decimal number. The test's 0x1700000000001234 has its
  // top bit clear and so stays positive.
  HRESULT SetTimedTriggerHigh(uint32_t i, uint64_t t) override {
    return Record("SetTimedTriggerHigh", i, static_cast<long long>(t));
  }
  HRESULT SetDigitalGain(int32_t g) override { return Record("SetDigitalGain", g); }
  // The answer differs from the 40 that the test writes, so a read of 321 proves that option
  // 0x1001 asks the device and does not return a stored copy.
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
  HRESULT SetAntiShutter(int32_t v) override { return Record("SetAntiShutter", v); }
  // The slots that use Answer() from here on can be made to fail through Log().answer; their
  // neighbours that use Record() cannot.
  HRESULT SetExposurePreDelay(uint32_t v) override { return Answer("SetExposurePreDelay", v); }
  HRESULT SetExposurePostDelay(uint32_t v) override { return Answer("SetExposurePostDelay", v); }
  HRESULT SetLinePreDelay(uint32_t v) override { return Answer("SetLinePreDelay", v); }
  HRESULT SetLinePostDelay(uint32_t v) override { return Answer("SetLinePostDelay", v); }
  HRESULT GetChamberHT(int32_t* v) override { return Read(v, Log().chamber); }
  HRESULT GetEnvHT(int32_t* v) override { return Read(v, Log().ambient); }
  HRESULT SetHighFullwell(int32_t on) override { return Answer("SetHighFullwell", on); }
  HRESULT SetHdrKb(uint16_t k, uint16_t b) override { return Record("SetHdrKb", k, b); }
  HRESULT SetHdrThreshold(uint16_t t) override { return Record("SetHdrThreshold", t); }
  HRESULT ResetSensor() override { return Answer("ResetSensor", 0); }
  HRESULT ResetSeqTimestamp(int32_t v) override { return Answer("ResetSeqTimestamp", v); }
  HRESULT SetTaillight(int32_t on) override { return Answer("SetTaillight", on); }
  HRESULT SetZeroOffset(int32_t on) override { return Answer("SetZeroOffset", on); }
  HRESULT SetMechanicalShutter(uint8_t v) override { return Answer("SetMechanicalShutter", v); }
  HRESULT SetModeSeqTimestamp(int32_t v) override { return Answer("SetModeSeqTimestamp", v); }
  // At 0, the default, option 119 answers E_NOTIMPL on reading. A test that wants a value must set
  // line_time first.
  uint32_t GetLineTime() override { return Log().line_time; }
  HRESULT GetUptime(uint32_t* s) override {
    *s = Log().uptime;
    return S_OK;
  }
  uint32_t GetEepromSize() override { return Log().device_word; }
  // The name becomes part of the logged call, as in "WriteNamedValue.gvcpretry(4, 0)", and the
  // buffer argument is ignored. The joined string is a temporary that lives until the statement
  // ends, which is enough because Add() copies the text.
  HRESULT WriteNamedValue(const char* name, const void*, int32_t value) override {
    return Record((std::string("WriteNamedValue.") + name).c_str(), value);
  }
  // Four bytes are copied whatever size the caller passes, so the buffer must hold at least an
  // int32_t.
  HRESULT ReadNamedValue(const char* name, void* buffer, int32_t) override {
    Log().Add((std::string("ReadNamedValue.") + name).c_str(), 0);
    std::memcpy(buffer, &Log().named_value, sizeof(int32_t));
    return S_OK;
  }

 private:
  HRESULT Record(const char* what, long long a, long long b = 0) {
    Log().Add(what, a, b);
    return S_OK;
  }
  // The call is logged before the answer is given, so a test can check that a refused write did
  // reach the device.
  HRESULT Answer(const char* what, long long a) {
    Log().Add(what, a);
    return Log().answer;
  }
  static HRESULT Read(int32_t* out, int32_t value) {
    *out = value;
    return S_OK;
  }
};

// ModelRecord::factory points here, so opening by a record from Record() builds the real USB
// camera class around the recording driver. The caller gets a raw pointer, and the camera ends
// with Ostrel_Close.
ICam* RecordingFactory(const char* camera_id, Implcfg* config, const ::ModelInfo* model) {
  return new ImplUsb<RecordingDriver>(model, config, FindCameraRecord(model), config,
                                      std::string(camera_id));
}

constexpr uint64_t kFlagPrecise = 1ULL << 38, kFlagEvents = 1ULL << 42;
// 0x8 (hardware region) also offers the DDR depth to the colour model.
constexpr uint64_t kEveryFlag = kFlagPrecise | kFlagEvents | kFlagBlackLevel | kFlagIsp | 0x8 | kFlagLowNoise;

// Builds a model whose camera talks to RecordingDriver. For a colour model it also changes the
// shared PlbSettings(), so it must run after SetUp(), which resets them, and before the camera is
// opened.
ModelRecord Record(bool deep, uint64_t flags, bool colour) {
  ModelRecord r = MakeTestPlbRecord(deep, flags);
  r.factory = &RecordingFactory;
  if (colour) {
    r.info.flag &= ~kFlagMono;
    PlbSettings().output_format = 0;  // a colour pipeline gives RGB24, never grey
  }
  return r;
}

// A row counts as gated if one of four conditions can shut it: a model flag bit, a capability, a
// test function or the need for a colour model. Bit 0 is a valid model bit, so the first
// comparison is with zero and a negative number stands for no bit.
bool Gated(const OptionRow& row) {
  return row.model_bit >= 0 || row.caps != 0 || row.has != nullptr ||
         (row.rules & kOptionColour) != 0;
}

class DeviceOptionsTest : public CameraSimTest {
 protected:
  // Capabilities, planned answers and recorded calls would otherwise carry over from the test
  // before. A record for a colour model also leaves a changed output format behind.
  void SetUp() override {
    PlbSettings() = TestPlbSettings{};
    Log() = DriverLog{};
  }
  // The camera is closed before the base class takes its simulation down. A test that closes the
  // camera itself must set camera_ to null, or it would be closed a second time here.
  void TearDown() override {
    // The handle was made from an ICam pointer with a reinterpret_cast, which adjusts no address.
    // The way back must therefore pass through ICam first, since a BaseImpl pointer to the same
    // object may hold another address.
    if (camera_ != nullptr) Ostrel_Close(reinterpret_cast<HOstrel>(static_cast<ICam*>(camera_)));
    CameraSimTest::TearDown();
  }
  // The model records are installed before the camera is opened, because the open looks the model
  // up in them. Extra parameters are appended to the open string as they stand, so they must bring
  // their own leading semicolon. The return type is void because ASSERT_NE leaves the function
  // with a plain return.
  void Open(const ModelRecord& record, camsim::PixelEncoding encoding = camsim::PixelEncoding::kRaw8,
            uint8_t bits = 8, const std::string& parameters = "") {
    UseRecords({record});
    ICam* camera = reinterpret_cast<ICam*>(Ostrel_Open((PlugStreaming(encoding, bits, 40) + parameters).c_str()));
    ASSERT_NE(camera, nullptr);
    camera_ = dynamic_cast<BaseImpl*>(camera);
    base_ = dynamic_cast<PlBase*>(camera);
  }
  // Starts streaming with the event callback as the only one given. Rows kept by the pipeline need
  // this call first, and rows marked kOptionStoppedOnly refuse a put after it.
  HRESULT Start() {
    return camera_->start(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &IgnoreEvent,
                          nullptr, nullptr, nullptr, 0);
  }
  // Use this where the read must succeed; a read that should be refused calls get_Option directly.
  // The unlikely start value makes a read that reports S_OK but writes nothing fail the comparison
  // in the test.
  int32_t Get(uint32_t id) {
    int32_t value = -12345;
    EXPECT_EQ(camera_->get_Option(id, &value), S_OK) << std::hex << "option 0x" << id;
    return value;
  }

  // Both pointers are views of one object that lives until Ostrel_Close. After a close in the
  // middle of a test neither may be used until Open() has set them again.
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
    // The gate is expected before any other check, so the value 1 need not suit the row.
    EXPECT_EQ(camera_->put_Option(row.id, 1), E_NOTIMPL);
    EXPECT_EQ(camera_->get_Option(row.id, nullptr), E_NOTIMPL)
        << "the gate comes before the pointer test";
  }
  // The streamed text is evaluated only when the check fails. That is why front() may stand here:
  // on failure the list has at least one entry.
  EXPECT_TRUE(Log().calls.empty()) << Log().calls.front();
}

TEST_F(DeviceOptionsTest, RowsNeedingThePipelineBaseAnswerUnexpectedWithoutOne) {
  UseRecords({MakeTestRecord()});  // the plain test model has no pipeline base
  // This test keeps the camera in a local variable and closes it at its end, so camera_ stays null
  // and TearDown() has nothing to close.
  ICam* camera = reinterpret_cast<ICam*>(Ostrel_Open(PlugStreaming().c_str()));
  ASSERT_NE(camera, nullptr);
  for (const OptionRow& row : kDeviceOptions) {
    // Gated rows would answer E_NOTIMPL first, and rows with kPartNone need no part that could be
    // missing. What remains must report the absent pipeline base.
    if (Gated(row) || row.part == kPartNone) continue;
    SCOPED_TRACE(::testing::Message() << std::hex << "option 0x" << row.id);
    int32_t value = 77;
    EXPECT_EQ(camera->put_Option(row.id, 1), E_UNEXPECTED);
    EXPECT_EQ(camera->get_Option(row.id, &value), E_UNEXPECTED);
    // A failed read must leave the caller's variable alone, so the 77 is still there.
    EXPECT_EQ(value, 77);
  }
  Ostrel_Close(reinterpret_cast<HOstrel>(camera));
}

TEST_F(DeviceOptionsTest, PlainRangesSameValueTraceAndStoppedOnlyRules) {
  // With every capability bit and nearly every flag on, a refusal seen below comes from the range
  // check and not from a gate.
  Log().caps = 0xFFFFFFFF;
  ModelRecord record = Record(false, kEveryFlag, true);
  record.lowpowertime = 1000;  // offers the low-power exposure time
  Open(record);
  TraceCapture trace;
  g_private_flag = kFlagLevelNormal;
  // The pipeline exists while the camera streams: its rows are walked started.
  // Network rows cannot open here (NetworkSettingsReachTheNamedValues has them).
  auto walk = [&](bool pipeline_rows) {
    for (const OptionRow& row : kDeviceOptions) {
      // Left out are rows whose put has a fixed answer, rows that check the value themselves and
      // so have no range to test here, and rows without a lower limit, where min - 1 would
      // overflow.
      if (row.put_answer != S_OK || (row.rules & kOptionOwnCheck) != 0 || row.min == INT32_MIN ||
          row.has == option_ops::IsNetwork)
        continue;
      if ((row.part == kPartPipeline) != pipeline_rows) continue;
      SCOPED_TRACE(::testing::Message() << "option " << row.id);
      const bool readable = row.get_answer == S_OK && row.get != nullptr;
      if ((row.rules & kOptionFlag) != 0) {
        // Nine must read back as 1, since a flag row keeps only whether the value is non-zero. The
        // last 0 shows that the flag can be cleared and leaves it off for the rows that follow.
        for (int32_t value : {0, 9, 0}) {
          // S_OK and S_FALSE both count as success here, because the first value may be the one
          // already in force.
          EXPECT_GE(camera_->put_Option(row.id, value), 0) << value;
          if (readable) {
            EXPECT_EQ(Get(row.id), value != 0 ? 1 : 0) << value;
          }
        }
      } else {
        EXPECT_EQ(camera_->put_Option(row.id, row.min - 1), E_INVALIDARG);
        // This is the last value that was refused, whose trace line is looked up below. Without an
        // upper limit max + 1 would overflow, so the value below the minimum, put just before,
        // serves instead.
        const int32_t refused = row.max < INT32_MAX ? row.max + 1 : row.min - 1;
        if (row.max < INT32_MAX) {
          EXPECT_EQ(camera_->put_Option(row.id, refused), E_INVALIDARG);
        }
        char line[160];
        // The table's trace text is itself the printf format. It must take a string and then an
        // integer, or this call would read its arguments wrongly.
        std::snprintf(line, sizeof line, row.trace, "putOption", refused);
        EXPECT_TRUE(trace.Contains(line)) << line << ": refused values are logged";
        // Both limits belong to the range. The maximum goes first, so the row is left at its
        // minimum.
        for (int32_t value : {row.max, row.min}) {
          EXPECT_GE(camera_->put_Option(row.id, value), 0) << value;
          if (readable) {
            EXPECT_EQ(Get(row.id), value) << value;
          }
        }
      }
      if ((row.rules & kOptionSameIsFalse) != 0) {
        // Whatever the steps above left in force is read and put again. S_FALSE tells the caller
        // that nothing changed.
        EXPECT_EQ(camera_->put_Option(row.id, Get(row.id)), S_FALSE);
      }
      if (readable) {
        EXPECT_EQ(camera_->get_Option(row.id, nullptr), E_POINTER);
      }
    }
  };
  // Rows outside the pipeline are walked while the camera is stopped, which the stopped-only rows
  // among them need to accept a value. Swapping this with Start() would turn their puts into
  // E_UNEXPECTED.
  walk(false);
  ASSERT_EQ(Start(), S_OK);
  walk(true);
  for (const OptionRow& row : kDeviceOptions) {
    if ((row.rules & kOptionStoppedOnly) == 0) continue;
    const int32_t before = Get(row.id);
    // The value put differs from the one in force, so the answer for an unchanged value cannot
    // hide a missing refusal.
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
  // Option 124 holds the length of the list. The other two are bases to which an index is added:
  // 0x20000000 for the low 32 bits of an entry and 0x40000000 for the high 32 bits.
  for (uint32_t id : {124u, 0x20000000u, 0x40000000u}) {
    EXPECT_EQ(camera_->put_Option(id, 1), E_NOTIMPL) << std::hex << id;
    EXPECT_EQ(camera_->get_Option(id, &value), E_NOTIMPL) << std::hex << id;
  }
  Log().caps = kCapTimedTrigger;
  // A length of 2 makes indexes 0 and 1 valid, which is why the ids ending in 2 are refused below.
  ASSERT_EQ(camera_->put_Option(124, 2), S_OK);
  EXPECT_TRUE(Log().Saw("SetTimedTriggerNum(2, 0)"));
  EXPECT_EQ(Get(124), 2);
  EXPECT_EQ(camera_->put_Option(124, -1), E_INVALIDARG);
  EXPECT_EQ(camera_->put_Option(0x20000002, 5), E_INVALIDARG) << "beyond the list";
  EXPECT_EQ(camera_->get_Option(0x40000002, &value), E_INVALIDARG);

  ASSERT_EQ(camera_->put_Option(0x20000001, 0x1234), S_OK);
  ASSERT_EQ(camera_->put_Option(0x40000001, 0x18000000), S_OK);
  // The two high halves are chosen so that merging would show: 0x18000000 combined bit by bit with
  // 0x17000000 gives 0x1F000000, while replacing gives 0x17000000.
  ASSERT_EQ(camera_->put_Option(0x40000001, 0x17000000), S_OK);
  EXPECT_EQ(uint32_t(Get(0x40000001)), 0x17000000u) << "the second high half replaces the first";
  EXPECT_EQ(Get(0x20000001), 0x1234) << "the low half stays";
  EXPECT_EQ(base_->m_timed_trigger[1], 0x1700000000001234ull);
  EXPECT_TRUE(Log().Saw("SetTimedTriggerHigh(1, " + std::to_string(0x1700000000001234ll) + ")"));
  // Writing entry 1 must not touch its neighbour.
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
  // The event options carry the event number in their low 16 bits, so 0x0400F001 addresses 0xF001,
  // logged as 61441, and the value 9 reaches the driver as 1.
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
    // The capabilities change while the camera stays open, so the gate must ask the driver at each
    // call. The list is cleared each time because a case without a call expects it to be empty.
    Log().caps = c.caps;
    Log().calls.clear();
    EXPECT_EQ(camera_->put_Option(c.id, c.value), c.result) << std::hex << c.id;
    if (c.call != nullptr) {
      EXPECT_TRUE(Log().Saw(c.call)) << c.call;
    } else {
      EXPECT_TRUE(Log().calls.empty()) << std::hex << c.id;
    }
  }
  // Both capabilities are on for the reads. Without them options 0x1003 and 51 would stop at the
  // gate with E_NOTIMPL, and the missing read function of 0x1003 would not be seen.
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
  // A length of 3 allows steps 0 to 2. The low part of the id is the step, added to 0x01000000 for
  // exposure or 0x02000000 for gain.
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
  // The 50 refused after this step was set has not replaced the 5000. In the same way step 1 keeps
  // a gain of 0 after the refused 99.
  EXPECT_EQ(Get(0x01000001), 5000);
  EXPECT_EQ(Get(0x01000002), 6000);
  EXPECT_EQ(Get(0x02000002), 200);
  EXPECT_EQ(Get(0x02000001), 0);
  EXPECT_TRUE(Log().Saw("SetSequencerExpoTime(2, 6000)"));
  // Step 0 is not a list entry but leads to the camera's own exposure time, which need not hit the
  // requested number exactly, so anything from 1900 to 2100 passes.
  EXPECT_NEAR(Get(0x01000000), 2000, 100) << "the pipeline's exposure time";

  ASSERT_EQ(camera_->put_Option(98, 2), S_OK);
  EXPECT_TRUE(Log().Saw("SetMotorNumber(2, 0)"));
  EXPECT_EQ(Get(98), 2);
  EXPECT_EQ(camera_->put_Option(0x10000002, 5), E_INVALIDARG) << "index equal to the list size";
  // The limit lies between 702 and 703, and the next put shows that 702 is still accepted.
  EXPECT_EQ(camera_->put_Option(0x10000001, 703), E_INVALIDARG);
  ASSERT_EQ(camera_->put_Option(0x10000001, 702), S_OK);
  EXPECT_TRUE(Log().Saw("SetMotorPos(1, 702)")) << "motor index and position";
  EXPECT_EQ(Get(0x10000001), 702);
  int32_t value = 0;
  EXPECT_EQ(camera_->get_Option(0x10000002, &value), E_INVALIDARG);
}

TEST_F(DeviceOptionsTest, PreciseFrameRateIsBoundedAndStoredUnderOneKeyOrder) {
  const std::filesystem::path file = std::filesystem::path(::testing::TempDir()) / "precise_stored.json";
  // A file left by an earlier run would give the first open a stored rate, and the first put of
  // 150 could then answer S_FALSE.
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
  // If the second open fails, TearDown() must not find the pointer to the camera closed here.
  camera_ = nullptr;
  Open(Record(false, kFlagPrecise, false), camsim::PixelEncoding::kRaw8, 8, parameters);
  // The camera is new and nothing has been put into it, so 150 can come only from the file.
  EXPECT_EQ(Get(45), 150);
  std::filesystem::remove(file);
}

TEST_F(DeviceOptionsTest, BitDepthAndPixelFormatSwitchTheFormat) {
  // The list is filled before Open(), so the camera finds both formats when it is built.
  PlbSettings().device_formats = {0, 2};  // RAW8 and RAW12
  Open(Record(true, 0, false), camsim::PixelEncoding::kRaw16, 12);
  // Starts from a known format, so that the first case below is a real change and not an S_FALSE.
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
  // The cases build on each other: each starts from the format the one before it left. A refused
  // put is followed by the same check, which shows that the format did not move.
  for (const Case& c : cases) {
    EXPECT_EQ(camera_->put_Option(c.id, c.value), c.result) << c.id << " " << c.value;
    EXPECT_EQ(Get(26), c.format) << c.id << " " << c.value;
  }
  // Option 6 only tells whether the format is deep, so it reads 1 while option 26 reads 2.
  EXPECT_EQ(Get(6), 1);
}

TEST_F(DeviceOptionsTest, BlackLevelInEightBitUnitsOnADeepModelRunningEightBits) {
  PlbSettings().device_formats = {0, 2};
  Open(Record(true, kFlagBlackLevel, false), camsim::PixelEncoding::kRaw16, 12);
  // Running eight bits on a deeper sensor is what makes the two black level options differ: 21
  // counts in 8-bit units, and 0x80000015, which is 21 with the top bit set, counts in the
  // sensor's.
  ASSERT_EQ(camera_->put_Option(26, 0), S_OK);  // RAW8 on a 12-bit model
  ASSERT_GE(camera_->put_Option(21, 3), 0);
  // Twelve bits are four more than eight, so 3 is kept as 3 times 16, which is 48. Reading option
  // 21 turns the 48 back into 3.
  EXPECT_EQ(Get(0x80000015), 3 << 4) << "stored in the sensor's units";
  EXPECT_EQ(Get(21), 3);
  EXPECT_EQ(camera_->put_Option(21, 3), S_FALSE);
  ASSERT_GE(camera_->put_Option(0x80000015, 100), 0);
  EXPECT_EQ(Get(0x80000015), 100);
  EXPECT_EQ(camera_->put_Option(0x80000015, -1), E_INVALIDARG);
}

TEST_F(DeviceOptionsTest, RotationRestartsOnlyWhenWidthAndHeightSwap) {
  Open(Record(false, 0, false));
  // A restart can be seen only on a camera that streams, so this comes before the rotations.
  ASSERT_EQ(Start(), S_OK);
  TraceCapture trace;
  g_private_flag = kFlagLevelNormal;
  EXPECT_EQ(camera_->put_Option(24, 45), E_INVALIDARG);
  ASSERT_EQ(camera_->put_Option(24, 180), S_OK);
  // This check must stand before the turn to 90, because the trace keeps all lines and the restart
  // that follows would make it fail.
  EXPECT_FALSE(trace.Contains("startStep: startcamera = 0")) << "180 keeps the frame's shape";
  EXPECT_EQ(Get(24), 180);
  // Going from 180 to 90 exchanges width and height, which the running stream cannot take over, so
  // the camera is stopped and started again.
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
  // Option 18 writes both 19 and 20 at once. It has one value to read only while these two agree,
  // so changing 20 alone makes the read fail and leaves 19 at 2.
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
  // A put of -1 to option 110 selects this value, so it must read back as 40, and a later put of
  // 40 counts as unchanged.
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
    // The value is read after refused and unchanged puts as well. After 101 is refused for option
    // 110, for example, it must still be 40.
    EXPECT_EQ(Get(c.id), c.after) << c.id << " " << c.value;
  }
  EXPECT_TRUE(trace.Contains("putOption: cds, sfalse, 40"));
  EXPECT_TRUE(trace.Contains("putOption: overclock, sfalse, 3"));
  EXPECT_EQ(Get(92), 3);
  // The maximum is asked from the device at each call, so taking it away on the open camera shuts
  // both overclock options at once.
  Log().overclock_max = 0;
  EXPECT_EQ(camera_->put_Option(93, 0), E_NOTIMPL) << "a device without overclock";
  int32_t value = 0;
  EXPECT_EQ(camera_->get_Option(92, &value), E_NOTIMPL);
  // Nothing was cleared since the start of the test, so calls from all cases are still listed. The
  // 40 shows that -1 was replaced by the model's default before the driver got it.
  EXPECT_TRUE(Log().Saw("SetCDS(40, 0)"));
  EXPECT_TRUE(Log().Saw("SetOverclock(3, 0)"));
  EXPECT_TRUE(Log().Saw("SetTestPattern(5, 0)"));
  EXPECT_EQ(camera_->Stop(), S_OK);
}

// ---- Rows from 75 on, through the exported option functions --------------------------------

class ExportedOptionsTest : public DeviceOptionsTest {
 public:
  // Takes the same route through ICam as TearDown(), so that the exported functions get the
  // address that Ostrel_Open returned.
  HOstrel Handle() { return reinterpret_cast<HOstrel>(static_cast<ICam*>(camera_)); }
  // Put and Read go through the exported functions instead of the class methods, so the handle's
  // way to the option code is tested too. They are public because RunSettingCases is a free
  // function.
  HRESULT Put(uint32_t id, int32_t value) { return Ostrel_put_Option(Handle(), id, value); }
  HRESULT Read(uint32_t id, int32_t* value) { return Ostrel_get_Option(Handle(), id, value); }
};

// A setting, what the device got for it, and what the read answers afterwards.
struct SettingCase {
  // Set before the put and left in place for the read, so one case can check the gate on both
  // sides.
  uint32_t caps;
  uint32_t id;
  int32_t value;
  HRESULT result;
  const char* call;  // what the driver got; null: nothing
  HRESULT read_result;
  int32_t read;  // when read_result is S_OK
};

// Runs the cases in order on one open camera, so a case may rely on what the previous one stored.
// The driver's calls are checked before the read, which keeps calls made by reading out of the
// result. The planned answer stays in Log() afterwards.
void RunSettingCases(ExportedOptionsTest& t, const SettingCase* cases, size_t count, HRESULT device_answer = S_OK) {
  for (size_t i = 0; i < count; ++i) {
    const SettingCase& c = cases[i];
    SCOPED_TRACE(::testing::Message() << "option " << c.id << " = 0x" << std::hex << c.value);
    Log().caps = c.caps;
    Log().answer = device_answer;
    Log().calls.clear();
    EXPECT_EQ(t.Put(c.id, c.value), c.result);
    if (c.call != nullptr) {
      EXPECT_TRUE(Log().Saw(c.call)) << c.call << (Log().calls.empty() ? "" : ", got " + Log().calls.front());
    } else {
      EXPECT_TRUE(Log().calls.empty()) << Log().calls.front();
    }
    int32_t value = -12345;
    // The read is checked after a refused put too, which is how a case states which value must
    // survive.
    EXPECT_EQ(t.Read(c.id, &value), c.read_result);
    if (c.read_result == S_OK) {
      EXPECT_EQ(value, c.read);
    }
  }
}

TEST_F(ExportedOptionsTest, SensorSettingsReachTheOpenDeviceAndReadBack) {
  Open(Record(false, 0, false));
  ASSERT_EQ(Start(), S_OK);  // the device is open and the pipeline exists
  // For option 106 the first 0 still goes to the driver although nothing was set before, and only
  // the second 0 is S_FALSE; an unset value is not taken for 0. Options 94 and 116 trigger an
  // action and have nothing to read. Option 118 accepts one byte, so 256 is refused without a
  // call.
  const SettingCase cases[] = {
      {kCapAntiShutter, 75, 0x101, S_OK, "SetAntiShutter(1, 0)", S_OK, 1},  // the low byte
      {kCapDelays, 78, 250, S_OK, "SetExposurePreDelay(250, 0)", S_OK, 250},
      {kCapDelays, 79, 251, S_OK, "SetExposurePostDelay(251, 0)", S_OK, 251},
      {kCapDelays, 82, 252, S_OK, "SetLinePreDelay(252, 0)", S_OK, 252},
      {kCapDelays, 83, 253, S_OK, "SetLinePostDelay(253, 0)", S_OK, 253},
      {0, 94, 0, S_OK, "ResetSensor(0, 0)", E_INVALIDARG, 0},
      {kCapSeqTimestampReset, 116, 7, S_OK, "ResetSeqTimestamp(7, 0)", E_INVALIDARG, 0},
      {kCapTailLight, 106, 0, S_OK, "SetTaillight(0, 0)", S_OK, 0},
      {kCapTailLight, 106, 0, S_FALSE, nullptr, S_OK, 0},  // unchanged
      {kCapTailLight, 106, 5, S_OK, "SetTaillight(1, 0)", S_OK, 1},
      {kCapMechanicalShutter, 118, 2, S_OK, "SetMechanicalShutter(2, 0)", S_OK, 2},
      {kCapMechanicalShutter, 118, 256, E_INVALIDARG, nullptr, S_OK, 2},
      {0x40000000, 123, 1, S_OK, "SetModeSeqTimestamp(1, 0)", S_OK, 1},  // either bit
      {0x00800000, 123, 1, S_FALSE, nullptr, S_OK, 1},
      {kCapZeroOffset, 112, 5, S_OK, "SetZeroOffset(1, 0)", S_OK, 1},
      {0, 112, 0, E_NOTIMPL, nullptr, S_OK, 1},  // no device setting, no software pedestal
  };
  TraceCapture trace;
  g_private_flag = kFlagLevelNormal;
  RunSettingCases(*this, cases, std::size(cases));
  EXPECT_TRUE(trace.Contains("putOption: mode seq timestamp, sfalse, 1"));
  EXPECT_TRUE(trace.Contains("putOption: exposure pre delay = 250"));
  EXPECT_TRUE(trace.Contains("SetTaillight: 1"));
  EXPECT_EQ(Ostrel_Stop(Handle()), S_OK);
}

TEST_F(ExportedOptionsTest, RefusedDeviceWritesAreAnsweredAndNotKept) {
  Open(Record(false, 0, false));
  ASSERT_EQ(Start(), S_OK);
  // Stores 250 while the device still accepts writes, so that the refused 99 below has an earlier
  // value to fall back to.
  const SettingCase accepted[] = {{kCapDelays, 78, 250, S_OK, "SetExposurePreDelay(250, 0)", S_OK, 250}};
  RunSettingCases(*this, accepted, std::size(accepted));
  // In each case the driver must see the call and its E_FAIL must reach the caller. The read
  // differs by row: option 78 still gives the earlier 250, while 118 and 112 give the value just
  // put.
  const SettingCase refused[] = {
      {kCapDelays, 78, 99, E_FAIL, "SetExposurePreDelay(99, 0)", S_OK, 250},  // the old delay stays
      {kCapMechanicalShutter, 118, 3, E_FAIL, "SetMechanicalShutter(3, 0)", S_OK, 3},
      {kCapZeroOffset, 112, 1, E_FAIL, "SetZeroOffset(1, 0)", S_OK, 1},
  };
  RunSettingCases(*this, refused, std::size(refused), E_FAIL);
  EXPECT_EQ(Ostrel_Stop(Handle()), S_OK);
}

// A pedestal taken off in software needs no device setting: the flag is kept as applied.
TEST_F(ExportedOptionsTest, SoftwareZeroOffsetIsKeptAsApplied) {
  ModelRecord record = Record(false, 0, false);
  // With a pedestal in the model record option 112 works without the device's capability. With
  // neither, as in the sensor settings test, the put is E_NOTIMPL.
  record.zerooffset = 16;
  Open(record);
  const SettingCase cases[] = {
      {0, 112, 1, S_OK, nullptr, S_OK, 1},
      {0, 112, 0, S_OK, nullptr, S_OK, 0},
      {0, 112, 9, S_OK, nullptr, S_OK, 1},
  };
  RunSettingCases(*this, cases, std::size(cases));
  // The flag ends as 1 after a put of 9, and it is the applied state that is checked here, not
  // only what the option reads.
  EXPECT_EQ(camera_->device_values_.zero_offset_applied.load(), 1);
}

TEST_F(ExportedOptionsTest, DeviceReadingsAndFixedAnswers) {
  ModelRecord record = Record(false, kFlagTec, false);
  record.tecvoltagemin = 50;
  record.tecvoltagemax = 240;
  // Both limits share one 32-bit answer with the maximum in the high half: 300 is 0x012C and -400
  // in 16 bits is 0xFE70, which gives 0x012CFE70. Without a cut to 16 bits the sign of the minimum
  // would fill the high half with ones.
  record.tectargetmin = -400;
  record.tectargetmax = 300;
  Open(record);
  Log().caps = kCapUptime;
  struct Case {
    uint32_t id;
    HRESULT put;     // put with 1
    HRESULT result;  // of the read
    int32_t value;   // read, when it writes one
  };
  const Case cases[] = {
      {76, E_NOTIMPL, S_OK, 0x00230140},
      {77, E_NOTIMPL, S_OK, 0x00320100},
      {84, E_INVALIDARG, S_OK, 240 << 16 | 50},
      // The negative minimum keeps to the low half, the maximum is not covered.
      {109, E_INVALIDARG, S_OK, int32_t(0x012CFE70)},
      {119, E_NOTIMPL, E_NOTIMPL, 0},  // the device answers no timing
      {121, E_INVALIDARG, S_OK, 3600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "option " << c.id);
    EXPECT_EQ(Put(c.id, 1), c.put);
    int32_t value = -12345;
    EXPECT_EQ(Read(c.id, &value), c.result);
    if (c.result == S_OK) {
      EXPECT_EQ(value, c.value);
    }
  }
  // The same row that just answered E_NOTIMPL gives a value as soon as the device reports a line
  // time.
  Log().line_time = 37;
  int32_t value = -12345;
  EXPECT_EQ(Read(119, &value), S_OK);
  EXPECT_EQ(value, 37);
  EXPECT_EQ(Read(121, nullptr), E_POINTER);
  // The device word is the answer itself; nothing is written.
  value = -12345;
  // The result code itself carries the reading, so it must not be tested as a usual status, and a
  // null pointer does no harm because nothing is written through it.
  EXPECT_EQ(Read(91, &value), HRESULT(0x2345));
  EXPECT_EQ(value, -12345);
  EXPECT_EQ(Read(91, nullptr), HRESULT(0x2345));
  // The processor-origin byte of the pipeline base: no value, only the answer.
  EXPECT_EQ(Read(0x1002, nullptr), E_NOTIMPL);
  // The member is set directly because the option cannot be written, as the last check shows.
  base_->m_isp_origin = 1;
  EXPECT_EQ(Read(0x1002, nullptr), S_OK);
  EXPECT_EQ(Put(0x1002, 1), E_INVALIDARG);
}

TEST_F(ExportedOptionsTest, AutoExposureStateIsMinusOneUntilAutoExposureRan) {
  Open(Record(false, 0, false));
  int32_t value = 0;
  ASSERT_EQ(Read(80, &value), S_OK);
  // The camera is not started yet, and the expected value follows whether a pipeline already
  // exists at this point.
  EXPECT_EQ(value, base_->pipeline() != nullptr ? -1 : 0) << "0 without a pipeline";
  EXPECT_EQ(Put(80, 1), E_NOTIMPL);
  ASSERT_EQ(Start(), S_OK);
  ASSERT_NE(base_->pipeline(), nullptr);
  {
    // The camera is streaming, so the state is changed under the lock that guards the settings.
    // The inner block releases it before the next read, which could otherwise wait for ever if it
    // takes the same mutex.
    std::lock_guard<std::mutex> lock(base_->pipeline()->SettingsMutex);
    base_->pipeline()->AeStable = 1;
  }
  ASSERT_EQ(Read(80, &value), S_OK);
  EXPECT_EQ(value, 1);
  EXPECT_EQ(Ostrel_Stop(Handle()), S_OK);
}

TEST_F(ExportedOptionsTest, HighFullwellNeedsBothModelBitsToChange) {
  constexpr uint64_t kFlagLowNoiseBit = 1ULL << 40;
  struct Case {
    uint64_t flags;
    int32_t value;
    HRESULT put;
    HRESULT read;
    int32_t after;
  };
  const Case cases[] = {
      {0, 1, E_NOTIMPL, E_NOTIMPL, 0},
      {kFlagHighFullwell, 1, E_NOTIMPL, S_OK, 0},  // readable, not settable
      {kFlagHighFullwell | kFlagLowNoiseBit, 7, S_OK, S_OK, 1},
  };
  // The flags belong to the model and are fixed when the camera opens, so each case needs a camera
  // of its own.
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::hex << "flags 0x" << c.flags);
    Open(Record(false, c.flags, false));
    ASSERT_EQ(Start(), S_OK);
    // Drops what starting the camera may have sent, so the check below sees only the calls of this
    // option.
    Log().calls.clear();
    EXPECT_EQ(Put(85, c.value), c.put);
    int32_t value = -1;
    EXPECT_EQ(Read(85, &value), c.read);
    if (c.read == S_OK) {
      EXPECT_EQ(value, c.after);
    }
    if (c.put == S_OK) {
      EXPECT_TRUE(Log().Saw("SetHighFullwell(1, 0)"));
      // The 7 was kept as 1, so putting 1 is no change.
      EXPECT_EQ(Put(85, 1), S_FALSE) << "unchanged";
    }
    EXPECT_EQ(Ostrel_Stop(Handle()), S_OK);
    Ostrel_Close(Handle());
    // The next Open() overwrites the pointer without closing anything, so the camera must be
    // closed and forgotten within the loop.
    camera_ = nullptr;
  }
}

TEST_F(ExportedOptionsTest, HdrBlendingAndThreshold) {
  Log().caps = kCapHdr;
  Open(Record(false, kFlagCgHdr, false));
  ASSERT_EQ(Start(), S_OK);
  // Option 87 packs K into the high half and B into the low half, so 10 << 16 | 5 reaches the
  // driver as (10, 5). A put of -1 sends the stored value again for both options. It cannot be
  // mistaken for a pair, because its K would be 65535, far above the limit.
  const SettingCase cases[] = {
      {kCapHdr, 87, 10 << 16 | 5, S_OK, "SetHdrKb(10, 5)", S_OK, 10 << 16 | 5},
      {kCapHdr, 87, 0 << 16 | 5, E_INVALIDARG, nullptr, S_OK, 10 << 16 | 5},  // K 1-25500
      {kCapHdr, 87, 25501 << 16, E_INVALIDARG, nullptr, S_OK, 10 << 16 | 5},
      {kCapHdr, 87, 25500 << 16 | 1, S_OK, "SetHdrKb(25500, 1)", S_OK, 25500 << 16 | 1},
      {kCapHdr, 87, -1, S_OK, "SetHdrKb(25500, 1)", S_OK, 25500 << 16 | 1},  // the stored pair again
      {kCapHdr, 88, 4094, S_OK, "SetHdrThreshold(4094, 0)", S_OK, 4094},
      {kCapHdr, 88, 4095, E_INVALIDARG, nullptr, S_OK, 4094},
      {kCapHdr, 88, -2, E_INVALIDARG, nullptr, S_OK, 4094},
      {kCapHdr, 88, -1, S_OK, "SetHdrThreshold(4094, 0)", S_OK, 4094},
      {0, 88, 1, E_NOTIMPL, nullptr, E_NOTIMPL, 0},  // the device's capability on both sides
  };
  RunSettingCases(*this, cases, std::size(cases));
  EXPECT_EQ(Ostrel_Stop(Handle()), S_OK);
}

TEST_F(ExportedOptionsTest, HdrBlendingNeedsAnHdrModelToChange) {
  Log().caps = kCapHdr;
  Open(Record(false, 0, false));  // neither the HDR flag nor an HDR format
  int32_t value = -1;
  // Changing needs an HDR model as well as the device's capability, while reading asks for the
  // capability alone. The same model therefore refuses the put and answers the read.
  EXPECT_EQ(Put(87, 10 << 16), E_NOTIMPL);
  EXPECT_EQ(Put(88, 100), E_NOTIMPL);
  EXPECT_EQ(Read(88, &value), S_OK) << "read by the capability alone";
  EXPECT_TRUE(Log().calls.empty());
}

TEST_F(ExportedOptionsTest, PipelineSettingsFromSeventyFiveOn) {
  Open(Record(false, 0, true));  // colour, RGB24 output
  ASSERT_EQ(Start(), S_OK);
  // No case expects a driver call, because these settings are held by the pipeline. Option 86
  // packs two limits of at most 100 each, so 101 is refused in either half. Option 99 cannot be
  // read until a colour has been put.
  const SettingCase cases[] = {
      {0, 86, 30 << 16 | 40, S_OK, nullptr, S_OK, 30 << 16 | 40},
      {0, 86, 30 << 16 | 40, S_FALSE, nullptr, S_OK, 30 << 16 | 40},
      {0, 86, 101 << 16, E_INVALIDARG, nullptr, S_OK, 30 << 16 | 40},
      {0, 86, 101, E_INVALIDARG, nullptr, S_OK, 30 << 16 | 40},
      {0, 99, 0x01000000, E_INVALIDARG, nullptr, E_NOTIMPL, 0},  // not a colour; none set yet
      {0, 99, 0x00FF8000, S_OK, nullptr, S_OK, 0x00FF8000},
      {0, 99, 0x00FF8000, S_FALSE, nullptr, S_OK, 0x00FF8000},
      {0, 100, 0x000000FF, S_OK, nullptr, S_OK, 0x000000FF},
      {0, 101, 27, E_INVALIDARG, nullptr, S_OK, 0},
      {0, 101, 0x1FF, S_OK, nullptr, S_OK, 255},  // the low byte: the ramp
      {0, 101, 26, S_OK, nullptr, S_OK, 26},
      {0, 108, 500, S_OK, nullptr, S_OK, 500},
      {0, 108, 500, S_FALSE, nullptr, S_OK, 500},
      {0, 108, -3, S_OK, nullptr, S_OK, -3},
  };
  TraceCapture trace;
  g_private_flag = kFlagLevelNormal;
  RunSettingCases(*this, cases, std::size(cases));
  // The line shows the two halves apart: 101 << 16 is logged as 101 and 0.
  EXPECT_TRUE(trace.Contains("putOption: dynamic defect = 101, 0")) << "refused values are logged";
  EXPECT_TRUE(trace.Contains("SetPseudoEnable: 26"));
  const PlSettings s = PL_SettingsSnapshot(*base_->pipeline());
  EXPECT_EQ(s.DefectT1, 30);
  EXPECT_EQ(s.DefectT2, 40);
  // The top bit marks a colour as set, so 0x00FF8000 is kept as 0x80FF8000 and black can be told
  // from no colour at all. The option's read removes the bit again.
  EXPECT_EQ(s.PseudoStart, 0x80FF8000u) << "stored with its defined bit";
  EXPECT_EQ(s.PseudoEnd, 0x800000FFu);
  EXPECT_EQ(s.PseudoEnable, 26);
  EXPECT_EQ(Ostrel_Stop(Handle()), S_OK);
}

TEST_F(ExportedOptionsTest, PseudoColourNeedsMoreThanOneBytePerPixel) {
  Open(Record(false, 0, false));  // monochrome, grey 8-bit output
  ASSERT_EQ(Start(), S_OK);
  EXPECT_EQ(Put(99, 0x00FF0000), E_NOTIMPL);
  EXPECT_EQ(Put(101, 1), E_NOTIMPL);
  // Thirty is outside the allowed values and 1 is inside, so the two different answers show which
  // check runs first.
  EXPECT_EQ(Put(101, 30), E_INVALIDARG) << "the value is checked first";
  EXPECT_EQ(Put(108, 100), E_NOTIMPL) << "a monochrome model has no white balance";
  EXPECT_EQ(Ostrel_Stop(Handle()), S_OK);
}

// No network transport opens here, so the network rows' operations are driven directly
// on a USB camera's device part: what they write and read there.
TEST_F(ExportedOptionsTest, NetworkSettingsReachTheNamedValues) {
  Open(Record(false, 0, false));
  Cam* device = dynamic_cast<Cam*>(static_cast<ICam*>(camera_));
  ASSERT_NE(device, nullptr);
  // Built by hand in place of the one the option code would pass, which skips the gate that shuts
  // these rows on a USB camera. The values are given by position and must follow the order of the
  // fields in OptionContext.
  const OptionContext ctx{*camera_, *device, base_, camera_->config(), nullptr, false, 0};
  struct Case {
    OptionPut put;
    int32_t value;
    const char* call;
  };
  // The heartbeat mode is sent one lower than the option's value, so 1 becomes 0 and 2 becomes 1.
  // The other settings pass unchanged, and the template argument selects the name they are written
  // under.
  const Case cases[] = {
      {option_ops::PutHeartbeatMode, 1, "WriteNamedValue.heartbeattimeout(0, 0)"},
      {option_ops::PutHeartbeatMode, 2, "WriteNamedValue.heartbeattimeout(1, 0)"},
      {option_ops::PutNetworkValue<0>, 30, "WriteNamedValue.gvcptimeout(30, 0)"},
      {option_ops::PutNetworkValue<1>, 4, "WriteNamedValue.gvcpretry(4, 0)"},
      {option_ops::PutNetworkValue<2>, 80, "WriteNamedValue.gvspwaitpercent(80, 0)"},
  };
  for (const Case& c : cases) {
    Log().calls.clear();
    EXPECT_EQ(c.put(ctx, c.value), S_OK) << c.call;
    EXPECT_TRUE(Log().Saw(c.call)) << c.call;
  }
  int32_t value = -1;
  EXPECT_EQ(option_ops::GetHeartbeatMode(ctx, value), S_OK);
  // The driver's named value is still 0 here, so the 2 is the mode kept from the last put and not
  // a reading from the device.
  EXPECT_EQ(value, 2);
  // The other network values are fetched from the device, so changing the driver's answer changes
  // what the option reads.
  Log().named_value = 6;
  EXPECT_EQ(option_ops::GetNetworkValue<1>(ctx, value), S_OK);
  EXPECT_EQ(value, 6);
  EXPECT_TRUE(Log().Saw("ReadNamedValue.gvcpretry(0, 0)"));
  // Through the exports a USB model has none of them.
  for (uint32_t id : {90u, 113u, 114u, 115u}) {
    EXPECT_EQ(Put(id, 3), E_NOTIMPL) << id;
    EXPECT_EQ(Read(id, &value), E_NOTIMPL) << id;
  }
}

}  // namespace
}  // namespace ostrel::testing
