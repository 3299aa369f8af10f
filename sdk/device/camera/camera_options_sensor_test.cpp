// The curve, output-format, cooler-voltage, focus, low-noise, power, global-reset,
// defect-pixel, light-source, heartbeat, device-reset, open-result, flush, frame-count,
// configuration-dump and packet-count options, through Ostrel_put_Option and
// Ostrel_get_Option on a simulated camera on the real pipeline base. The driver answers
// the sensor slots the simulated camera has no request for (it knows neither the reset
// nor the heartbeat requests) and records what reached them.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/plbase/plbase.h"
#include "base/sensor/capability.h"
#include "device/camera/base_impl.h"
#include "device/camera/testing/camera_test_support.h"
#include "device/camera/testing/test_plbase_camera.h"
#include "pipeline/pipeline.h"
#include "win/clock.h"

namespace ostrel::testing {
namespace {

void IgnoreEvent(unsigned, void*) {}

// The driver's answers, and the writes that reached it as "Slot(value)".
struct SlotAnswers {
  uint32_t caps = kCapGlobalReset | kCapHwDefect;
  int32_t tec_voltage = 0;
  int32_t power = 0;
  HRESULT read_answer = S_OK;
  HRESULT write_answer = S_OK;
  int32_t focus = 0;
  uint16_t heartbeat = 0;
  HRESULT open_answer = S_OK;  // the device open's answer
  std::vector<std::string> writes;
};
SlotAnswers& Slots() {
  static SlotAnswers answers;
  return answers;
}

class SlotDriver : public TestPlbDriver {
 public:
  using TestPlbDriver::TestPlbDriver;
  uint32_t GetCaps() override { return Slots().caps; }
  HRESULT OpenUSB(const char* device) override {
    return SUCCEEDED(Slots().open_answer) ? TestPlbDriver::OpenUSB(device) : Slots().open_answer;
  }
  int32_t GetTecVoltage() override { return Slots().tec_voltage; }
  HRESULT SetTecVoltage(int32_t volts) override { return Write("SetTecVoltage", volts); }
  HRESULT SetFocusPos(int32_t position) override {
    Slots().focus = position;
    return Write("SetFocusPos", position);
  }
  HRESULT GetFocusPos(int32_t* position) override {
    *position = Slots().focus;
    return S_OK;
  }
  HRESULT GetPower(int32_t* power) override {
    *power = Slots().power;
    return Slots().read_answer;
  }
  HRESULT SetGlobalReset(int32_t on) override { return Write("SetGlobalReset", on); }
  HRESULT SetLowNoiseInternal(int32_t on) override { return Write("SetLowNoiseInternal", on); }
  HRESULT SetLightSource(int32_t level) override { return Write("SetLightSource", level); }
  HRESULT SetDefectHW(int32_t on) override { return Write("SetDefectHW", on); }
  HRESULT DeviceReset() override { return Write("DeviceReset", 0); }
  HRESULT SetHeartbeat(uint16_t ms) override {
    Slots().heartbeat = ms;
    return Write("SetHeartbeat", ms);
  }
  HRESULT GetHeartbeat(uint16_t* ms) override {
    *ms = Slots().heartbeat;
    return Slots().read_answer;
  }

 private:
  static HRESULT Write(const char* slot, int32_t value) {
    Slots().writes.push_back(std::string(slot) + "(" + std::to_string(value) + ")");
    return Slots().write_answer;
  }
};

ICam* SlotFactory(const char* camera_id, Implcfg* config, const ::ModelInfo* model) {
  return new ImplUsb<SlotDriver>(model, config, FindCameraRecord(model), config, std::string(camera_id));
}

constexpr uint64_t kFlagFocus = 1ULL << 37, kFlagHeartbeat = 1ULL << 42;

// A colour model with every feature of these options; `deep` makes it a 12-bit model.
ModelRecord FullRecord(bool deep = false, bool mono = false) {
  ModelRecord r = MakeTestPlbRecord(deep, kFlagTec | kFlagFocus | kFlagLowNoise | kFlagHeartbeat | kFlagLightSource);
  r.factory = &SlotFactory;
  if (!mono) r.info.flag &= ~kFlagMono;
  r.supportcurve = 1;
  r.tecvoltagemin = 10;
  r.tecvoltagemax = 200;
  r.deftecvoltage = 50;
  r.lightsourcemax = 20;
  return r;
}

constexpr int32_t kNotRead = INT32_MIN;

class SensorOptionsTest : public CameraSimTest {
 protected:
  void SetUp() override {
    PlbSettings() = TestPlbSettings{};
    Slots() = SlotAnswers{};
  }
  void TearDown() override {
    Close();
    CameraSimTest::TearDown();
  }
  void Open(const ModelRecord& record, const std::string& parameters = "") {
    UseRecords({record});
    // A colour pipeline gives RGB24, a monochrome one grey 8.
    PlbSettings().output_format = (record.info.flag & kFlagMono) != 0 ? 3 : 0;
    handle_ = Ostrel_Open((PlugStreaming(camsim::PixelEncoding::kRaw8, 8, 40) + parameters).c_str());
    ASSERT_NE(handle_, nullptr);
    camera_ = dynamic_cast<BaseImpl*>(reinterpret_cast<ICam*>(handle_));
    base_ = dynamic_cast<PlBase*>(reinterpret_cast<ICam*>(handle_));
  }
  void Close() {
    if (handle_ != nullptr) Ostrel_Close(handle_);
    handle_ = nullptr;
  }
  HRESULT Start() {
    return camera_->start(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &IgnoreEvent, nullptr, nullptr,
                          nullptr, 0);
  }
  HRESULT Put(uint32_t id, int32_t value) { return Ostrel_put_Option(handle_, id, value); }
  int32_t Get(uint32_t id) {
    int32_t value = kNotRead;
    EXPECT_EQ(Ostrel_get_Option(handle_, id, &value), S_OK) << "option " << id;
    return value;
  }

  HOstrel handle_ = nullptr;
  BaseImpl* camera_ = nullptr;
  PlBase* base_ = nullptr;
};

// One option step: the answer, the value read back afterwards (kNotRead: not read) and
// the write the driver got (null: none).
struct Step {
  bool started;
  uint32_t id;
  int32_t value;
  HRESULT result;
  int32_t read;
  const char* write;
};

TEST_F(SensorOptionsTest, SettingsOfAFullModelStoppedAndStarted) {
  Open(FullRecord());
  const Step steps[] = {
      {false, 10, 3, E_INVALIDARG, 2, nullptr},   // curves 0-2; the pipeline starts with 2
      {false, 10, 1, S_OK, 1, nullptr},           //
      {false, 10, 1, S_FALSE, 1, nullptr},        //
      {false, 10, 0, S_OK, 0, nullptr},           //
      {false, 12, 6, E_INVALIDARG, 0, nullptr},   // no such output format
      {false, 12, 1, E_NOTIMPL, 0, nullptr},      // 8 bits: no RGB48
      {false, 12, 5, E_NOTIMPL, 0, nullptr},      // nor RGB64
      {false, 12, 3, E_NOTIMPL, 0, nullptr},      // colour: no grey
      {false, 12, 2, S_OK, 2, nullptr},           // RGB32
      {false, 12, 2, S_FALSE, 2, nullptr},        //
      {false, 33, 9, E_INVALIDARG, 50, nullptr},  // below the model's range
      {false, 33, 201, E_INVALIDARG, 50, nullptr},
      {false, 33, 50, S_FALSE, 50, nullptr},      // the default in force
      {false, 33, 120, S_OK, 120, "SetTecVoltage(120)"},
      {false, 36, 777, S_OK, 777, "SetFocusPos(777)"},
      {false, 67, 21, E_INVALIDARG, 10, nullptr},  // above the model's maximum (20)
      {false, 67, -1, E_INVALIDARG, 10, nullptr},
      {false, 68, 99, E_INVALIDARG, 0, nullptr},  // 0 or 100-10000 ms
      {false, 68, 10001, E_INVALIDARG, 0, nullptr},
      {false, 68, 100, S_OK, 100, "SetHeartbeat(100)"},
      {false, 68, 10000, S_OK, 10000, "SetHeartbeat(10000)"},
      {false, 68, 0, S_OK, 0, "SetHeartbeat(0)"},  // off
      {false, 34, 0, S_OK, kNotRead, "DeviceReset(0)"},
      {true, 12, 0, E_UNEXPECTED, 2, nullptr},  // a running pipeline keeps its format
      {true, 12, 2, S_FALSE, 2, nullptr},       //
      {true, 56, 9, S_OK, 1, "SetLowNoiseInternal(1)"},
      {true, 56, 1, S_FALSE, 1, nullptr},
      {true, 56, 0, S_OK, 0, "SetLowNoiseInternal(0)"},
      {true, 58, 1, S_OK, 1, "SetGlobalReset(1)"},
      {true, 58, 5, S_FALSE, 1, nullptr},       // the pipeline base's own "unchanged"
      {true, 64, 1, S_OK, 1, "SetDefectHW(1)"},
      {true, 64, 0, S_OK, 0, "SetDefectHW(0)"},
      {true, 67, 20, S_OK, 20, "SetLightSource(20)"},
      {true, 67, 20, S_FALSE, 20, nullptr},     // started and unchanged
  };
  bool started = false;
  for (const Step& s : steps) {
    SCOPED_TRACE(::testing::Message() << "option " << s.id << " = " << s.value << (s.started ? ", started" : ""));
    if (s.started && !started) {
      ASSERT_EQ(Start(), S_OK);
      started = true;
    }
    Slots().writes.clear();
    EXPECT_EQ(Put(s.id, s.value), s.result);
    if (s.read != kNotRead) {
      EXPECT_EQ(Get(s.id), s.read);
    }
    if (s.write != nullptr) {
      ASSERT_EQ(Slots().writes.size(), 1u);
      EXPECT_EQ(Slots().writes.front(), s.write);
    } else {
      EXPECT_TRUE(Slots().writes.empty()) << Slots().writes.front();
    }
  }
  ASSERT_NE(base_->pipeline(), nullptr);
  EXPECT_EQ(base_->pipeline()->RgbMode, 2u) << "the started pipeline was built for RGB32";
  EXPECT_EQ(Get(66), 20) << "the model's light-source maximum";
  EXPECT_EQ(camera_->Stop(), S_OK);
}

TEST_F(SensorOptionsTest, CurveAndOutputFormatFollowTheModel) {
  struct Case {
    bool deep, mono, curve;
    uint32_t id;
    int32_t value;
    HRESULT result;
  };
  const Case cases[] = {
      {false, false, false, 10, 1, E_INVALIDARG},  // no curve: the value is refused
      {true, true, true, 12, 4, S_OK},             // grey 16 on a deep monochrome model
      {true, true, true, 12, 1, S_OK},             // RGB48 on a deep model
      {true, true, true, 12, 3, S_FALSE},          // grey 8, a monochrome model's start
      {false, true, true, 12, 0, S_OK},            // RGB24 from a monochrome model
      {false, true, true, 12, 4, E_NOTIMPL},       // 8 bits: no grey 16
      {true, false, true, 12, 4, E_NOTIMPL},       // colour: no grey even when deep
      {true, false, true, 12, 5, S_OK},            // RGB64
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "option " << c.id << " = " << c.value << (c.deep ? ", deep" : "")
                                      << (c.mono ? ", mono" : "") << (c.curve ? "" : ", no curve"));
    ModelRecord record = FullRecord(c.deep, c.mono);
    if (!c.curve) record.supportcurve = 0;
    Open(record);
    int32_t before = 0;
    const HRESULT readable = Ostrel_get_Option(handle_, c.id, &before);
    EXPECT_EQ(Put(c.id, c.value), c.result);
    int32_t after = 0;
    EXPECT_EQ(Ostrel_get_Option(handle_, c.id, &after), readable);
    if (readable == S_OK) {
      EXPECT_EQ(after, SUCCEEDED(c.result) ? c.value : before);
    }
    Close();
  }
  ModelRecord record = FullRecord();
  record.supportcurve = 0;
  Open(record);
  int32_t value = 5;
  EXPECT_EQ(Ostrel_get_Option(handle_, 10, &value), E_NOTIMPL) << "nothing to read without a curve";
  EXPECT_EQ(value, 5);
}

TEST_F(SensorOptionsTest, DeviceReadingsAndTheirRefusals) {
  struct Case {
    uint32_t id;
    int32_t device;  // the driver's reading
    HRESULT device_answer;
    HRESULT result;
    int32_t value;  // answered when the result is S_OK
  };
  const Case cases[] = {
      {32, 55, S_OK, S_OK, 55},                // cooler voltage
      {32, E_NOTIMPL, S_OK, E_NOTIMPL, 0},     // the device has no reading: passed through
      {32, -1, S_OK, E_FAIL, 0},               // the reading failed
      {57, 1234, S_OK, S_OK, 1234},            // power
      {57, 0, E_NOTIMPL, E_NOTIMPL, 0},        // the device's refusal unchanged
      {57, 0, E_FAIL, E_FAIL, 0},              //
  };
  Open(FullRecord());
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "option " << c.id << ", device " << c.device);
    Slots().tec_voltage = c.device;
    Slots().power = c.device;
    Slots().read_answer = c.device_answer;
    int32_t value = -7;
    EXPECT_EQ(Ostrel_get_Option(handle_, c.id, &value), c.result);
    EXPECT_EQ(value, c.result == S_OK ? c.value : -7);
    EXPECT_EQ(Put(c.id, 1), E_NOTIMPL) << "readings only";
  }
  Slots().read_answer = E_FAIL;
  int32_t heartbeat = -7;
  EXPECT_EQ(Ostrel_get_Option(handle_, 68, &heartbeat), E_FAIL) << "the heartbeat read's refusal";
  EXPECT_EQ(heartbeat, -7);
  EXPECT_EQ(Get(59), S_OK) << "the device opened";
  EXPECT_EQ(Ostrel_get_Option(handle_, 59, nullptr), E_POINTER);
  EXPECT_EQ(Put(59, 0), E_INVALIDARG);
}

// The handle comes back when the device did not open; the pipeline base then has no
// pipeline.
TEST_F(SensorOptionsTest, ADeviceThatDidNotOpen) {
  Slots().open_answer = E_ACCESSDENIED;
  Open(FullRecord());
  ASSERT_EQ(base_->pipeline(), nullptr);
  EXPECT_EQ(Get(59), E_ACCESSDENIED) << "the open's answer";
  EXPECT_EQ(Put(56, 1), E_UNEXPECTED) << "no pipeline keeps the low-noise mode";
  EXPECT_EQ(Get(64), 1) << "defect correction reads as on without a pipeline";
  EXPECT_EQ(Put(64, 0), S_OK);
  int32_t value = 0;
  EXPECT_EQ(Ostrel_get_Option(handle_, 32, &value), E_ACCESSDENIED) << "the voltage read opens the device";
  EXPECT_EQ(Put(34, 0), E_ACCESSDENIED);
  EXPECT_TRUE(Slots().writes.empty()) << Slots().writes.front();
}

TEST_F(SensorOptionsTest, ACoolerVoltageTheDeviceRefusesIsNotKept) {
  Open(FullRecord());
  Slots().write_answer = E_FAIL;
  EXPECT_EQ(Put(33, 100), E_FAIL);
  EXPECT_EQ(Get(33), 50);
  Slots().write_answer = S_OK;
  EXPECT_EQ(Put(33, 100), S_OK);
  EXPECT_EQ(Get(33), 100);
}

TEST_F(SensorOptionsTest, QueuedFramesAreCountedAndFlushed) {
  Open(FullRecord());
  EXPECT_EQ(Get(71), 0) << "no block read yet";
  ASSERT_EQ(Start(), S_OK);
  win::SleepMs(2000);  // 50 frame periods without a pull: back and front buffers fill up
  const int32_t live = Get(70), waiting = Get(69);
  EXPECT_EQ(live, 3) << "the back count";
  EXPECT_GT(waiting, 0);
  EXPECT_GT(Get(62), 0) << "frames were grabbed that nobody took";
  EXPECT_EQ(Put(61, 1), S_OK) << "no frame memory on this model: nothing to drop";
  // The queues stay full without a pull; a frame may still reach a free front buffer.
  const HRESULT dropped = Put(61, 2);
  EXPECT_GE(dropped, live + waiting) << "the queued frames, front and back";
  EXPECT_LE(dropped, live + int32_t(camera_->front_count));
  EXPECT_EQ(Ostrel_get_Option(handle_, 61, nullptr), E_INVALIDARG);
  EXPECT_EQ(Put(69, 0), E_NOTIMPL);
  EXPECT_EQ(Put(62, 0), E_INVALIDARG);
  EXPECT_EQ(camera_->Stop(), S_OK);
  uint32_t frames = 0, ms = 0, total = 0, delivered = 0, delivered_total = 0;
  ASSERT_EQ(camera_->get_FrameRateV2(&frames, &ms, &total, &delivered, &delivered_total), S_OK);
  EXPECT_EQ(Get(62), int32_t(total - delivered_total)) << "grabbed minus delivered";
  EXPECT_GT(Get(71), int32_t(total)) << "each frame is several blocks";
}

TEST_F(SensorOptionsTest, ConfigurationIsWrittenNowOrAtStopAsSwitched) {
  const std::filesystem::path file = std::filesystem::path(::testing::TempDir()) / "dump_cfg_option.json";
  std::filesystem::remove(file);
  Open(FullRecord(), ";json=" + file.string());
  EXPECT_EQ(Get(63), 1) << "written at stop unless switched off";
  EXPECT_EQ(Put(63, 1), S_FALSE);
  EXPECT_EQ(Put(63, 2), E_INVALIDARG);
  EXPECT_EQ(Put(63, -2), E_INVALIDARG);
  ASSERT_EQ(Put(63, 0), S_OK);
  EXPECT_EQ(Get(63), 0);
  ASSERT_EQ(Start(), S_OK);
  ASSERT_EQ(camera_->Stop(), S_OK);
  EXPECT_FALSE(std::filesystem::exists(file)) << "switched off";

  ASSERT_EQ(Put(63, -1), S_OK);
  ASSERT_TRUE(std::filesystem::exists(file)) << "written now";
  std::ifstream in(file);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("PreviewSize"), std::string::npos) << "the sizes are stored first";
  EXPECT_EQ(Get(63), 0) << "writing now leaves the switch alone";

  std::filesystem::remove(file);
  ASSERT_EQ(Put(63, 1), S_OK);
  ASSERT_EQ(Start(), S_OK);
  ASSERT_EQ(camera_->Stop(), S_OK);
  EXPECT_TRUE(std::filesystem::exists(file)) << "written at stop";
  std::filesystem::remove(file);
}

}  // namespace
}  // namespace ostrel::testing
