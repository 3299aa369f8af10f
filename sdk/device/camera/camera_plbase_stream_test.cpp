// The camera object streaming a simulated camera through the real pipeline base and
// image pipeline: a test-only model on CCmos and PlBase, served by PlBasePipeline.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <optional>
#include <utility>
#include <vector>

#include "base/log/global_options.h"
#include "base/sensor/roi.h"
#include "camsim/frame_pattern.h"
#include "catalogue/trace_capture.h"
#include "device/camera/testing/camera_test_support.h"
#include "device/camera/testing/test_plbase_camera.h"
#include "pipeline/pipeline.h"
#include "win/clock.h"
#include "win/scaled_clock.h"

namespace ostrel::testing {
namespace {

using camsim::PixelEncoding;

void IgnoreEvent(unsigned, void*) {}

class PlBaseStreamTest : public CameraSimTest {
 protected:
  void SetUp() override {
    saved_processors_ = g_logical_processors;
    PlbSettings() = TestPlbSettings{};
  }
  void TearDown() override {
    if (camera_ != nullptr) Ostrel_Close(reinterpret_cast<HOstrel>(static_cast<ICam*>(camera_)));
    camera_ = nullptr;
    g_logical_processors = saved_processors_;
    CameraSimTest::TearDown();
  }
  TestPlbCamera* OpenPlb(const ModelRecord& record, PixelEncoding encoding, uint8_t bits) {
    UseRecords({record});
    camera_ = static_cast<TestPlbCamera*>(
        reinterpret_cast<ICam*>(Ostrel_Open(PlugStreaming(encoding, bits, 40).c_str())));
    return camera_;
  }
  HRESULT StartPull() {
    return camera_->start(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &IgnoreEvent, nullptr, nullptr,
                          nullptr, 0);
  }
  void Close() {
    Ostrel_Close(reinterpret_cast<HOstrel>(static_cast<ICam*>(camera_)));
    camera_ = nullptr;
  }

  camsim::FrameStream& stream() { return *streams_.back(); }
  TestPlbCamera* camera_ = nullptr;
  uint32_t saved_processors_ = 1;
};

// Each row: a model, its stream and output, and the machine's processor count.
struct StreamCase {
  const char* name;
  bool deep;    // RAW12 on a 12-bit model
  bool colour;  // else monochrome
  uint8_t output_format;
  uint32_t processors;
  PixelEncoding encoding;
  uint8_t bits;
  uint32_t pull_bits;
  uint32_t helpers;  // pipeline helper threads while streaming
};

TEST_F(PlBaseStreamTest, StreamsConsecutiveFramesThroughThePipelineBase) {
  const StreamCase cases[] = {
      {"mono RAW8 to grey 8", false, false, 3, 2, PixelEncoding::kRaw8, 8, 8, 0},
      {"mono RAW12 to grey 16", true, false, 4, 2, PixelEncoding::kRaw16, 12, 16, 0},
      {"colour RAW8 to RGB24 on 8 processors", false, true, 0, 8, PixelEncoding::kRaw8, 8, 24, 3},
  };
  for (const StreamCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The pipeline's helpers are plain threads the virtual clock cannot count: while
    // they work it would see every participant waiting and let the pulls time out.
    // Those rows run on real time.
    std::optional<win::ScaledClockScope> real_time;
    if (c.helpers != 0) real_time.emplace(1.0);
    g_logical_processors = c.processors;
    PlbSettings().output_format = c.output_format;
    ModelRecord record = MakeTestPlbRecord(c.deep);
    if (c.colour) {
      record.info.flag &= ~kFlagMono;
      record.bayer = 1;
      record.wbgain = {256, 256, 256};
      record.colormatrix = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    }
    ASSERT_NE(OpenPlb(record, c.encoding, c.bits), nullptr);
    PlBase& base = *camera_;
    EXPECT_EQ(base.m_cpu_count, c.processors);
    ASSERT_NE(base.pipeline(), nullptr);
    ASSERT_EQ(StartPull(), S_OK);
    EXPECT_EQ(base.m_helpers_started, c.helpers);

    const uint32_t row = (64 * c.pull_bits + 31) / 32 * 4;
    std::vector<uint8_t> image(row * 48);
    FrameInfo info{};
    uint32_t first_seq = 0;
    for (uint32_t i = 0; i < 5; ++i) {
      ASSERT_EQ(camera_->PullImageWait(3000, image.data(), int32_t(c.pull_bits), 0, &info), S_OK) << i;
      if (i == 0) first_seq = info.seq;
      EXPECT_EQ(info.seq, first_seq + i);
      EXPECT_EQ(info.width, 64u);
      EXPECT_EQ(info.height, 48u);
      EXPECT_EQ(info.flag & 3u, 3u);
      if (!c.colour) {
        // A monochrome pipeline at its defaults passes the samples through unchanged.
        const std::vector<uint8_t> raw = stream().ExpectedFrame(info.seq, info.seq, 0);
        EXPECT_TRUE(std::equal(image.begin(), image.end(), raw.begin())) << i;
      }
    }
    EXPECT_GE(camera_->frames_read(), 5u);
    EXPECT_EQ(camera_->Stop(), S_OK);
    // The helpers are gone once the pipeline thread stopped.
    EXPECT_EQ(base.m_helpers_started, 0u);
    EXPECT_EQ(base.pipeline()->Running.load(), 0);
    Close();
  }
}

TEST_F(PlBaseStreamTest, FirstOpenTakesTheDeviceFormatsIntoThePipelineBase) {
  const struct {
    const char* name;
    std::vector<uint8_t> listed;
    uint8_t count, format;
    bool deep_pipeline;
  } cases[] = {
      {"a deeper format the flags do not offer", {0, 2}, 2, 2, true},
      {"a format the flags offer already counts once", {0}, 1, 0, false},
      {"nothing listed", {}, 1, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PlbSettings().device_formats = c.listed;
    ModelRecord record = MakeTestPlbRecord();  // RAW8 by its flags
    record.maxbitdepth = 12;
    record.defpixelformat = 2;  // RAW12
    TraceCapture trace;
    g_private_flag = kFlagLevelNormal;
    ASSERT_NE(OpenPlb(record, PixelEncoding::kRaw8, 8), nullptr);
    const PlBase& base = *camera_;
    EXPECT_EQ(base.m_format_count, c.count);
    EXPECT_EQ(base.m_pixel_format, c.format);
    ASSERT_NE(base.pipeline(), nullptr);  // the pipeline base's own first open ran
    EXPECT_EQ(base.pipeline()->Form16 != 0, c.deep_pipeline);
    // The simulated device's version texts; the test model has no FPGA version.
    for (const char* line : {"PlbFirstOpen1", "log: isp = no", "log: hwver = 2.1", "log: fwver = 1.4.2",
                             "log: fpgaver, hr = 0x80004001", "log: frame speed = [0, 2]", "log: max roin = 0",
                             "log: loop trigger = false", "PlbFirstOpen2: res = 0"})
      EXPECT_TRUE(trace.Contains(line)) << line;
    Close();
  }
}

TEST_F(PlBaseStreamTest, CapabilitiesByNameReadThePipelineBase) {
  const struct {
    const char* name;
    std::vector<uint8_t> excluded_at_1;
    bool driver_sets_hdr;
    int32_t hdr_k, hdr_b, hdr_threshold, isepf;
  } cases[] = {
      {"record defaults, no exclusion", {}, false, 700, 12, 3000, 0},
      {"driver's own HDR values, a format excluded at resolution 1", {1}, true, 900, 40, 5000, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PlbSettings().excluded_at_1 = c.excluded_at_1;
    ModelRecord record = MakeTestPlbRecord();
    record.defHdrK = 700;
    record.defHdrB = 12;
    record.defHdrThreshold = 3000;
    ASSERT_NE(OpenPlb(record, PixelEncoding::kRaw8, 8), nullptr);
    if (c.driver_sets_hdr) static_cast<PlBase&>(*camera_).SetDefHdr(900, 40, 5000);
    const std::pair<const char*, int32_t> answers[] = {
        {"defHdrK", c.hdr_k}, {"defHdrB", c.hdr_b}, {"defHdrThreshold", c.hdr_threshold},
        {"isepf", c.isepf},   {"supportenisp", 0},  {"is2630", 0},
    };
    for (const auto& [name, answer] : answers) EXPECT_EQ(camera_->query_Capability(name, nullptr), answer) << name;
    Close();
  }
}

TEST_F(PlBaseStreamTest, RealtimeReadoutOfFrameMemoryFollowsItsSettings) {
  ASSERT_NE(OpenPlb(MakeTestPlbRecord(false, kFlagDdr), PixelEncoding::kRaw8, 8), nullptr);
  PlBase& base = *camera_;
  Cam& device = *camera_;
  const struct {
    const char* name;
    int32_t realtime, depth;
    uint8_t trigger;
    int32_t auto_exposure;
    uint8_t want;
  } cases[] = {
      {"nothing asks for it", 0, 0, 0, 0, 0},
      {"RealTime 1", 1, 0, 0, 0, 1},
      {"RealTime -1", -1, 0, 0, 0, 1},
      {"DDR depth 1", 0, 1, 0, 0, 1},
      {"DDR depth -1", 0, -1, 0, 0, 0},
      {"auto exposure in video mode", 0, 0, 0, 1, 1},
      {"auto exposure in trigger mode", 0, 0, 1, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    base.m_realtime = uint32_t(c.realtime);
    camera_->ddr_depth_ = c.depth;
    device.m_trigger_mode = c.trigger;
    base.SetAutoExpoEnable(c.auto_exposure);
    PlbSettings().realtime_modes.clear();
    EXPECT_EQ(camera_->SetDdrRealtime(), S_OK);
    EXPECT_EQ(PlbSettings().realtime_modes, std::vector<uint8_t>{c.want});
  }
  // The start step gives the device part the mode of the current settings.
  PlbSettings().realtime_modes.clear();
  ASSERT_EQ(StartPull(), S_OK);
  EXPECT_EQ(PlbSettings().realtime_modes, std::vector<uint8_t>{0});
  EXPECT_EQ(camera_->Stop(), S_OK);
  Close();

  // Without frame memory there is nothing to set.
  PlbSettings().realtime_modes.clear();
  ASSERT_NE(OpenPlb(MakeTestPlbRecord(), PixelEncoding::kRaw8, 8), nullptr);
  EXPECT_EQ(camera_->SetDdrRealtime(), E_NOTIMPL);
  ASSERT_EQ(StartPull(), S_OK);
  EXPECT_TRUE(PlbSettings().realtime_modes.empty());
  EXPECT_EQ(camera_->Stop(), S_OK);
}

TEST_F(PlBaseStreamTest, ARegionRestartAppliesThePreciseFrameRateAgain) {
  const struct {
    const char* name;
    bool precise_model;
    uint32_t stored, want;
  } cases[] = {
      {"none chosen: the maximum", true, 0, 250},
      {"a stored value above the maximum is clamped", true, 300, 250},
      {"a stored value within the bounds stays", true, 120, 120},
      {"a model without precise frame rate", false, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const uint64_t flags = kModelFlagEvenRoi | (c.precise_model ? kFlagPreciseFrameRate : 0);
    ASSERT_NE(OpenPlb(MakeTestPlbRecord(false, flags), PixelEncoding::kRaw8, 8), nullptr);
    PlBase& base = *camera_;
    ASSERT_EQ(StartPull(), S_OK);
    base.m_precise = c.stored;
    EXPECT_EQ(camera_->put_Roi(8, 4, 32, 16), S_OK);
    EXPECT_EQ(base.m_precise, c.want);
    base.m_precise = c.stored;
    EXPECT_EQ(camera_->put_Roi(8, 4, 32, 16), S_FALSE) << "unchanged: no restart";
    EXPECT_EQ(base.m_precise, c.stored);
    EXPECT_EQ(camera_->Stop(), S_OK);
    Close();
  }
}

TEST_F(PlBaseStreamTest, VignettingInIntegerUnits) {
  ASSERT_NE(OpenPlb(MakeTestPlbRecord(), PixelEncoding::kRaw8, 8), nullptr);
  const struct {
    const char* name;
    int32_t amount, midpoint;            // set
    int32_t amount_read, midpoint_read;  // read back
  } cases[] = {
      {"values read back as set", 10, 29, 10, 29},
      {"negative amount", -9547, 58, -9547, 58},
      {"amount clamped to 100 (9549.3 units), midpoint to 0.25", 20000, 200, 9549, 100},
      {"midpoint clamped to 0", 0, -5, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(camera_->put_VignetAmountInt(c.amount), S_OK);
    EXPECT_EQ(camera_->put_VignetMidPointInt(c.midpoint), S_OK);
    int32_t amount = 0, midpoint = 0;
    EXPECT_EQ(camera_->get_VignetAmountInt(&amount), S_OK);
    EXPECT_EQ(camera_->get_VignetMidPointInt(&midpoint), S_OK);
    EXPECT_EQ(amount, c.amount_read);
    EXPECT_EQ(midpoint, c.midpoint_read);
  }
  // The units are 0.6 degree in radians and 1/400, seen through the double slots.
  EXPECT_EQ(camera_->put_VignetAmountInt(50), S_OK);
  EXPECT_EQ(camera_->put_VignetMidPointInt(40), S_OK);
  double amount = 0, midpoint = 0;
  EXPECT_EQ(camera_->get_VignetAmount(&amount), S_OK);
  EXPECT_EQ(camera_->get_VignetMidPoint(&midpoint), S_OK);
  EXPECT_NEAR(amount, 50 * 3.14159265358979 / 180 * 0.6, 1e-9);
  EXPECT_NEAR(midpoint, 0.1, 1e-12);
  // A fraction set through the double slot is truncated toward zero.
  EXPECT_EQ(camera_->put_VignetAmount(-0.5), S_OK);  // -47.7 units
  int32_t units = 0;
  EXPECT_EQ(camera_->get_VignetAmountInt(&units), S_OK);
  EXPECT_EQ(units, -47);
  EXPECT_EQ(camera_->get_VignetAmountInt(nullptr), E_POINTER);
}

TEST_F(PlBaseStreamTest, StillAtAnotherResolutionGoesThroughThePipelineBase) {
  ASSERT_NE(OpenPlb(MakeTestPlbRecord(), PixelEncoding::kRaw8, 8), nullptr);
  ASSERT_EQ(StartPull(), S_OK);
  std::vector<uint8_t> image(64 * 48);
  FrameInfo info{};
  ASSERT_EQ(camera_->PullImageWait(3000, image.data(), 8, 0, &info), S_OK);
  ASSERT_EQ(camera_->Snap(1, 1, 0, 0), S_OK);
  ASSERT_EQ(camera_->PullStillImageWait(3000, image.data(), 8, 0, &info), S_OK);
  EXPECT_EQ(info.width, 32u);
  EXPECT_EQ(info.height, 24u);
  EXPECT_EQ(info.flag & OSTREL_FRAMEINFO_FLAG_STILL, uint32_t(OSTREL_FRAMEINFO_FLAG_STILL));
  // The still is a whole 32 x 24 frame of the pattern (which one depends on the switch).
  bool matches = false;
  for (uint64_t frame = 0; frame < 8 && !matches; ++frame) {
    matches = true;
    for (uint32_t y = 0; y < 24; ++y)
      for (uint32_t x = 0; x < 32; ++x)
        if (image[y * 32 + x] != camsim::PatternSample(x, y, 0, frame, 8)) matches = false;
  }
  EXPECT_TRUE(matches);
  // Video resumes at the video resolution.
  ASSERT_EQ(camera_->PullImageWait(3000, image.data(), 8, 0, &info), S_OK);
  ASSERT_EQ(camera_->PullImageWait(3000, image.data(), 8, 0, &info), S_OK);
  EXPECT_EQ(info.width, 64u);
}

// The return from a still at another resolution programs the resolution's whole frame;
// the region the user chose comes back with video.
TEST_F(PlBaseStreamTest, VideoAfterAStillAtAnotherResolutionKeepsTheRegion) {
  ASSERT_NE(OpenPlb(MakeTestPlbRecord(false, kModelFlagEvenRoi), PixelEncoding::kRaw8, 8), nullptr);
  ASSERT_EQ(camera_->put_Roi(8, 4, 32, 16), S_OK);
  ASSERT_EQ(StartPull(), S_OK);
  std::vector<uint8_t> image(64 * 48);
  FrameInfo info{};
  ASSERT_EQ(camera_->PullImageWait(3000, image.data(), 8, 0, &info), S_OK);
  EXPECT_EQ(info.width, 32u);
  EXPECT_EQ(info.height, 16u);
  ASSERT_EQ(camera_->Snap(1, 1, 0, 0), S_OK);
  ASSERT_EQ(camera_->PullStillImageWait(3000, image.data(), 8, 0, &info), S_OK);
  EXPECT_EQ(info.width, 32u);
  EXPECT_EQ(info.height, 24u);
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(camera_->PullImageWait(3000, image.data(), 8, 0, &info), S_OK) << i;
    EXPECT_EQ(info.width, 32u) << i;
    EXPECT_EQ(info.height, 16u) << i;
  }
  EXPECT_EQ(cameras_.back()->Register(camsim::Space::kRegister, kWidthRegister), 32u);
  EXPECT_EQ(cameras_.back()->Register(camsim::Space::kRegister, kHeightRegister), 16u);
}

TEST_F(PlBaseStreamTest, AdOffsetFlashAndConfigurationExport) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                    ("camexport." + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string ini = (dir / "cam.ini").string();
  std::ofstream(ini) << "[TESTPLB]\n";
  UseRecords({MakeTestPlbRecord()});
  const std::string path = PlugStreaming(PixelEncoding::kRaw8, 8, 40);
  camera_ = static_cast<TestPlbCamera*>(reinterpret_cast<ICam*>(Ostrel_Open((path + ";ini=" + ini).c_str())));
  ASSERT_NE(camera_, nullptr);

  // AD offset record: the data between its markers; the length is the reader's to know.
  const uint8_t data[5] = {1, 2, 3, 4, 5};
  EXPECT_EQ(camera_->GWrAdOffset(data, 15), E_INVALIDARG);
  ASSERT_EQ(camera_->GWrAdOffset(data, 5), S_OK);
  uint8_t stored[24] = {};
  ASSERT_EQ(static_cast<Cam&>(*camera_).ReadEEPROM(72, stored, 20), 20);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(stored), 3), "$1A");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(stored) + 8, 3), "#2D");
  EXPECT_EQ(stored[19], 0);
  uint8_t back[14] = {};
  ASSERT_EQ(camera_->GRdAdOffset(back, 5), S_OK);
  EXPECT_TRUE(std::equal(data, data + 5, back));
  EXPECT_EQ(camera_->GRdAdOffset(back, 4), HRESULT(0x80070017));
  EXPECT_EQ(camera_->GRdAdOffset(back, 15), E_INVALIDARG);

  // Flash commands: checked here, answered by the device part.
  EXPECT_EQ(camera_->rwc_Flash(7, 0, 0, nullptr), E_INVALIDARG);
  EXPECT_EQ(camera_->rwc_Flash(4, 0, 1024, nullptr), E_POINTER);
  EXPECT_EQ(camera_->rwc_Flash(6, 0, 0, nullptr), E_INVALIDARG);
  EXPECT_EQ(camera_->rwc_Flash(1, 0, 0, nullptr), 65536);
  EXPECT_EQ(camera_->rwc_Flash(2, 0, 0, nullptr), 1024);

  // Export: to a file, or as a block into the user area at a hexadecimal address.
  EXPECT_EQ(camera_->export_Cfg(nullptr), E_POINTER);
  EXPECT_EQ(camera_->export_Cfg(""), E_INVALIDARG);
  EXPECT_EQ(camera_->export_Cfg("0x2G0"), E_INVALIDARG);
  const std::string out = (dir / "out.ini").string();
  ASSERT_EQ(camera_->export_Cfg(out.c_str()), S_OK);
  std::stringstream text;
  text << std::ifstream(out).rdbuf();
  EXPECT_NE(text.str().find("PreviewSize"), std::string::npos) << text.str();
  // The block write answers the bytes it wrote: the 12-byte header and the text.
  EXPECT_GT(camera_->export_Cfg("0x200"), 12);
  uint8_t head[4] = {};
  ASSERT_EQ(static_cast<Cam&>(*camera_).ReadEEPROM(192 + 0x200, head, 4), 4);  // user area starts at 192
  EXPECT_EQ(std::string(reinterpret_cast<char*>(head), 4), "CFBZ");
  Close();
  std::filesystem::remove_all(dir);

  // Without a configuration source there is nothing to export.
  ASSERT_NE(OpenPlb(MakeTestPlbRecord(), PixelEncoding::kRaw8, 8), nullptr);
  EXPECT_EQ(camera_->export_Cfg("*"), E_NOTIMPL);
}

TEST_F(PlBaseStreamTest, SlotsReadThePipelineBase) {
  ModelRecord cooled = MakeTestPlbRecord(false, kFlagFan | kFlagTec | kFlagTecOnOff | 0x400);
  cooled.info.maxfanspeed = 2;
  cooled.deffanspeed = 2;
  cooled.deftec = 1;
  cooled.deftectarget = -100;
  cooled.tectargetmin = -500;
  cooled.tectargetmax = 300;
  ASSERT_NE(OpenPlb(cooled, PixelEncoding::kRaw8, 8), nullptr);

  int16_t fan = 0;
  int32_t tec = 0, target = 0;
  EXPECT_EQ(camera_->get_Fan(&fan), S_OK);
  EXPECT_EQ(fan, 2);
  EXPECT_EQ(camera_->get_Tec(&tec), S_OK);
  EXPECT_EQ(tec, 1);
  EXPECT_EQ(camera_->get_TECTarget(&target), S_OK);  // the device keeps none: the stored one
  EXPECT_EQ(target, -100);
  EXPECT_EQ(camera_->get_Fan(nullptr), E_POINTER);
  uint32_t lo = 0, hi = 0, def = 0;
  EXPECT_EQ(camera_->get_ExpTimeRange(&lo, &hi, &def), S_OK);
  EXPECT_EQ(std::vector<uint32_t>({lo, hi, def}), std::vector<uint32_t>({100, 1000000, 10000}));

  // Sizes: a match hands the index on (the resolution switch answers for itself);
  // no match is refused here.
  const struct {
    int32_t w, h;
    bool found;
  } sizes[] = {{64, 48, true}, {0, 24, true}, {32, 0, true}, {33, 0, false}, {64, 24, false}, {0, 0, false}};
  for (const auto& c : sizes) {
    EXPECT_EQ(camera_->put_Size(c.w, c.h) != E_INVALIDARG, c.found) << c.w << " x " << c.h;
  }
  // The matches switched the resolution: back to the full size for the size reads.
  ASSERT_EQ(camera_->put_eSize(0), S_OK);
  int32_t w = 0, h = 0;
  EXPECT_EQ(camera_->get_FinalSize(&w, &h), S_OK);
  EXPECT_EQ(std::make_pair(w, h), std::make_pair(64, 48));
  static_cast<PlBase&>(*camera_).m_binning = 3;  // a software bin by 3: 21 x 16, made even
  EXPECT_EQ(camera_->get_FinalSize(&w, &h), S_OK);
  EXPECT_EQ(std::make_pair(w, h), std::make_pair(20, 16));
  EXPECT_EQ(camera_->get_FinalSize(nullptr, &h), E_POINTER);

  // Temperature: a good reading is kept a second for reads that fail or make no sense.
  PlbSettings().temperatures = {{S_OK, 250}, {S_OK, 2000}, {E_FAIL, 0}, {S_OK, -1001}, {0x80070005, 0}};
  const struct {
    uint32_t sleep_ms;
    HRESULT hr;
    int16_t value;
  } readings[] = {{0, S_OK, 250}, {0, S_OK, 250}, {500, S_OK, 250}, {600, E_FAIL, 0}, {0, HRESULT(0x80070005), 0}};
  for (const auto& r : readings) {
    if (r.sleep_ms != 0) win::SleepMs(r.sleep_ms);
    int16_t t = 0;
    EXPECT_EQ(camera_->get_Temperature(&t), r.hr);
    if (SUCCEEDED(r.hr)) {
      EXPECT_EQ(t, r.value);
    }
  }
  EXPECT_EQ(camera_->get_Temperature(nullptr), E_POINTER);
  Close();

  // A model without fan, cooler or thermometer answers them as absent.
  ASSERT_NE(OpenPlb(MakeTestPlbRecord(), PixelEncoding::kRaw8, 8), nullptr);
  EXPECT_EQ(camera_->get_Fan(&fan), E_NOTIMPL);
  EXPECT_EQ(camera_->get_Tec(&tec), E_NOTIMPL);
  EXPECT_EQ(camera_->get_TECTarget(&target), E_NOTIMPL);
  int16_t t = 0;
  EXPECT_EQ(camera_->get_Temperature(&t), E_NOTIMPL);
}

}  // namespace
}  // namespace ostrel::testing
