// Loading a preset or the model's defaults into a camera on the real pipeline base,
// stopped and streaming (how much of the stream stops depends on what changes), the
// factory option that loads the defaults, and IInternal's mode times and pipeline mode.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>

#include "base/config/implcfg.h"
#include "base/plbase/plbase.h"
#include "catalogue/trace_capture.h"
#include "base/sensor/roi.h"
#include "device/camera/base_impl.h"
#include "device/camera/testing/camera_test_support.h"
#include "device/camera/testing/test_plbase_camera.h"

namespace ostrel::testing {
namespace {

std::atomic<int> g_defaults_events{0};
void CountEvents(unsigned code, void*) {
  if (code == kEventPresetDefaults) ++g_defaults_events;
}

class PresetLoadTest : public CameraSimTest {
 protected:
  void SetUp() override {
    PlbSettings() = TestPlbSettings{};
    g_defaults_events = 0;
  }
  void TearDown() override {
    if (camera_ != nullptr) Ostrel_Close(reinterpret_cast<HOstrel>(static_cast<ICam*>(camera_)));
    CameraSimTest::TearDown();
  }
  void Open(uint64_t flags = 0, const std::string& parameters = "") {
    UseRecords({MakeTestPlbRecord(false, flags | kModelFlagEvenRoi)});
    ICam* camera = reinterpret_cast<ICam*>(
        Ostrel_Open((PlugStreaming(camsim::PixelEncoding::kRaw8, 8, 40) + parameters).c_str()));
    ASSERT_NE(camera, nullptr);
    camera_ = dynamic_cast<BaseImpl*>(camera);
    base_ = dynamic_cast<PlBase*>(camera);
    default_time_ = Exposure();
  }
  HRESULT Start() {
    return camera_->start(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &CountEvents, nullptr, nullptr,
                          nullptr, 0);
  }
  uint32_t Exposure() {
    uint32_t time = 0;
    EXPECT_EQ(camera_->get_ExpoTime(&time), S_OK);
    return time;
  }

  RoiRect device_roi() { return dynamic_cast<Cam*>(camera_)->Roi(); }

  BaseImpl* camera_ = nullptr;
  PlBase* base_ = nullptr;
  uint32_t default_time_ = 0;
};

TEST_F(PresetLoadTest, StoppedCameraTakesTheRecordOrTheDefaults) {
  Open();
  ASSERT_NE(default_time_, 5000u);
  ASSERT_EQ(camera_->put_ExpoTime(5000), S_OK);
  ASSERT_EQ(camera_->add_Preset("five"), 0);
  const int32_t index = int32_t(camera_->get_PresetCount()) - 1;
  ASSERT_EQ(camera_->put_ExpoTime(9000), S_OK);

  EXPECT_EQ(camera_->load_Preset(index + 1), -1) << "beyond the list";
  EXPECT_EQ(Exposure(), 9000u) << "a refused load changes nothing";
  EXPECT_EQ(camera_->load_Preset(index), S_OK);
  EXPECT_EQ(Exposure(), 5000u);
  EXPECT_EQ(camera_->load_Preset(-1), S_OK);
  EXPECT_EQ(Exposure(), default_time_);
}

TEST_F(PresetLoadTest, FactoryOptionLoadsTheDefaults) {
  Open();
  ASSERT_EQ(camera_->put_ExpoTime(5000), S_OK);
  EXPECT_EQ(camera_->put_Option(31, 1), E_INVALIDARG);
  EXPECT_EQ(Exposure(), 5000u);
  EXPECT_EQ(camera_->put_Option(31, 0), S_OK);
  EXPECT_EQ(Exposure(), default_time_);
  int32_t value = 0;
  EXPECT_EQ(camera_->get_Option(31, &value), E_INVALIDARG);
}

// How much of a running stream stops: nothing at the defaults' own shape, the stop
// step for a region of interest, a full stop for another binning.
TEST_F(PresetLoadTest, StreamingCameraStopsOnlyAsMuchAsTheChangeNeeds) {
  struct Case {
    const char* what;
    uint32_t binning;  // option 23 before the load
    bool region;       // a region of interest before the load
    const char* logged;      // a line the load must write; null: none
    const char* not_logged;  // a line it must not write
  };
  const Case cases[] = {
      {"defaults' shape", 1, false, nullptr, "startStep: startcamera"},
      {"region of interest", 1, true, "PresetPixelFormat: oldformat = 0(RAW8)", "stop: <--"},
      {"2 x 2 binning", 2, false, "stop: <--", "PresetPixelFormat"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Open();
    ASSERT_EQ(Start(), S_OK);
    if (c.binning != 1) {
      ASSERT_EQ(camera_->put_Option(23, int32_t(c.binning)), S_OK);
    }
    if (c.region) {
      ASSERT_EQ(camera_->put_Roi(8, 4, 32, 16), S_OK);
    }
    // The test sensor does not take exposure times while it streams; the pipeline keeps it.
    camera_->put_ExpoTime(5000);
    ASSERT_EQ(Exposure(), 5000u);
    {
      TraceCapture trace;
      g_private_flag = kFlagLevelNormal;
      EXPECT_EQ(camera_->load_Preset(-1), S_OK);
      if (c.logged != nullptr) {
        EXPECT_TRUE(trace.Contains(c.logged)) << c.logged;
      }
      EXPECT_FALSE(trace.Contains(c.not_logged)) << c.not_logged;
      EXPECT_TRUE(camera_->started()) << "the stream runs again";
      EXPECT_EQ(Exposure(), default_time_);
      int32_t binning = 0;
      EXPECT_EQ(camera_->get_Option(23, &binning), S_OK);
      EXPECT_EQ(binning, 1);
      EXPECT_EQ(device_roi(), RoiRect{}) << "the defaults have no region";
      EXPECT_EQ(camera_->Stop(), S_OK);  // before the capture goes: the worker threads log
    }
    EXPECT_GE(g_defaults_events.load(), 1) << "the defaults are announced";
    g_defaults_events = 0;
    Ostrel_Close(reinterpret_cast<HOstrel>(static_cast<ICam*>(camera_)));
    camera_ = nullptr;
  }
}

// The defaults of a stopped camera: the model's default resolution (switched through
// the resolution slot, which rebuilds the pipeline) and no software binning, also on
// a model that lists no binning modes of its own.
TEST_F(PresetLoadTest, DefaultsRestoreResolutionAndSoftwareBinning) {
  struct Case {
    const char* what;
    uint32_t resolution;  // selected before the load
    int32_t binning;      // option 23 before the load
  };
  const Case cases[] = {
      {"other resolution", 1, 1},
      {"software binning", 0, 2},
      {"averaging binning", 0, 0x83},
      {"both", 1, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Open();
    ASSERT_EQ(dynamic_cast<Cam*>(camera_)->GetBinningList().count, 0) << "a model without binning modes";
    const uint32_t default_resolution = camera_->record()->defres;
    int32_t width = 0, height = 0;
    ASSERT_EQ(camera_->get_Size(&width, &height), S_OK);
    ASSERT_EQ(camera_->put_eSize(c.resolution), S_OK);
    ASSERT_EQ(camera_->put_Option(23, c.binning), c.binning == 1 ? S_FALSE : S_OK);
    {
      TraceCapture trace;
      g_private_flag = kFlagLevelNormal;
      EXPECT_EQ(camera_->load_Preset(-1), S_OK);
      EXPECT_EQ(trace.Contains("SetRes: res = " + std::to_string(default_resolution)),
                c.resolution != default_resolution)
          << "the resolution slot switches back only when needed";
    }
    uint32_t index = 99;
    EXPECT_EQ(camera_->get_eSize(&index), S_OK);
    EXPECT_EQ(index, default_resolution);
    EXPECT_EQ(base_->m_resolution, default_resolution);
    int32_t binning = 0;
    EXPECT_EQ(camera_->get_Option(23, &binning), S_OK);
    EXPECT_EQ(binning, 1);
    int32_t w = 0, h = 0;
    EXPECT_EQ(camera_->get_FinalSize(&w, &h), S_OK);
    EXPECT_EQ(w, width) << "the full, unbinned frame";
    EXPECT_EQ(h, height);
    Ostrel_Close(reinterpret_cast<HOstrel>(static_cast<ICam*>(camera_)));
    camera_ = nullptr;
  }
}

TEST_F(PresetLoadTest, ModeTimesPerTriggerMode) {
  Open();
  int32_t time = 0;
  EXPECT_EQ(camera_->put_ModeTime(0, 3000), E_NOTIMPL) << "a model without triggers";
  EXPECT_EQ(camera_->get_ModeTime(0, &time), E_NOTIMPL);
  Ostrel_Close(reinterpret_cast<HOstrel>(static_cast<ICam*>(camera_)));

  const std::filesystem::path file = std::filesystem::path(::testing::TempDir()) / "mode_times.json";
  std::filesystem::remove(file);
  Open(kFlagTriggerModes, ";json=" + file.string());
  EXPECT_EQ(camera_->get_ModeTime(0, nullptr), E_POINTER);
  ASSERT_EQ(camera_->put_ModeTime(0, 3000), S_OK);
  EXPECT_EQ(Exposure(), 3000u) << "video mode is in force: applied";
  ASSERT_EQ(camera_->put_ModeTime(1, 7000), S_OK);
  EXPECT_EQ(Exposure(), 3000u) << "trigger mode is not in force: kept for it";
  ASSERT_EQ(camera_->get_ModeTime(1, &time), S_OK);
  EXPECT_EQ(time, 7000);
  ASSERT_EQ(camera_->get_ModeTime(0, &time), S_OK);
  EXPECT_EQ(time, 3000);
  EXPECT_EQ(camera_->config().CfgGetUInt("TriggerModeTime", 0), 7000u);
  EXPECT_EQ(camera_->config().CfgGetUInt("VideoModeTime", 0), 3000u);
  std::filesystem::remove(file);
}

TEST_F(PresetLoadTest, PipelineModeKeepsItsLowByte) {
  Open();
  int32_t mode = -1;
  EXPECT_EQ(camera_->get_PipelineMode(nullptr), E_POINTER);
  ASSERT_EQ(camera_->put_PipelineMode(0x104), S_OK);
  ASSERT_EQ(camera_->get_PipelineMode(&mode), S_OK);
  EXPECT_EQ(mode, 4);
  // The linear option is bit 2 of that mode; the other bits stay.
  const struct {
    int32_t mode_before, linear, mode_after;
  } cases[] = {{0x03, 7, 0x07}, {0x07, 0, 0x03}, {0x00, 1, 0x04}, {0x04, 0, 0x00}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.linear);
    ASSERT_EQ(camera_->put_PipelineMode(c.mode_before), S_OK);
    EXPECT_EQ(camera_->put_Option(9, c.linear), S_OK);
    ASSERT_EQ(camera_->get_PipelineMode(&mode), S_OK);
    EXPECT_EQ(mode, c.mode_after);
    int32_t linear = -1;
    EXPECT_EQ(camera_->get_Option(9, &linear), S_OK);
    EXPECT_EQ(linear, c.mode_after >> 2 & 1);
  }
}

}  // namespace
}  // namespace ostrel::testing
