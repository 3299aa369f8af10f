#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "base/plbase/plbase.h"
#include "base/plbase/plbase_test_support.h"
#include "catalogue/model_pixel_format.h"
#include "base/usb/usb_test_support.h"
#include "base/sensor/isp_level_range.h"
#include "catalogue/trace_capture.h"
#include "win/clock.h"
#include "win/event.h"

namespace ostrel {
namespace {

using testing::MakeModel;
using testing::PlBaseTest;
using testing::RecordingCam;

// A pipeline base whose frame read answers from a queue and fills the raw bytes.
class QueuedReads : public PlBase {
 public:
  using PlBase::PlBase;
  std::deque<int32_t> answers;
  int reads = 0;
  uint32_t asked_width = 0;
  int32_t ReadFrame(PlbFrame& frame, uint32_t width, uint32_t, win::Event*) override {
    ++reads;
    asked_width = width;
    for (size_t i = 0; i < 64 * 48; ++i) frame.data[i] = uint8_t(i);
    frame.info.seq = 42;
    if (answers.empty()) return 1;
    const int32_t r = answers.front();
    answers.pop_front();
    return r;
  }
};

struct StillRig {
  ModelRecord model = [] {
    ModelRecord m = MakeModel();
    m.framesize = 64 * 48;
    return m;
  }();
  RecordingCam cam;
  QueuedReads base{&model, nullptr};
  int conversions = 0;
  bool convert_ok = true;
  StillRig() {
    cam.m_model = &model;
    base.m_sensor = &cam;
    base.PlbNew(nullptr);
    base.m_frame_road.convert_still = [this](Pipeline*, uint8_t*, void*, uint32_t, uint32_t, uint32_t) {
      ++conversions;
      return convert_ok;
    };
  }
};

TEST(StillGrab, ResultsOfReadConversionAndStop) {
  std::vector<uint8_t> image(64 * 48 * 3), raw(64 * 48);
  {
    StillRig rig;
    const PlbStillResult r = rig.base.PlbGrabFrame(image.data(), raw.data(), 24, nullptr, 0);
    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(r.pixel_format, RAW8);
    EXPECT_EQ(r.info.seq, 42u);
    EXPECT_EQ(r.info.flag & kFrameInfoStill, kFrameInfoStill);
    EXPECT_EQ(raw[100], 100);
    EXPECT_EQ(rig.conversions, 1);
    EXPECT_EQ(rig.base.asked_width, 64u);  // the still resolution's full width
  }
  {
    // A failed conversion is a failed grab, not the read's positive answer.
    StillRig rig;
    rig.convert_ok = false;
    EXPECT_EQ(rig.base.PlbGrabFrame(image.data(), nullptr, 24, nullptr, 0).result, -1);
  }
  {
    StillRig rig;
    rig.base.answers = {0, 0, -2};
    EXPECT_EQ(rig.base.PlbGrabFrame(image.data(), nullptr, 24, nullptr, 0).result, -2);
    EXPECT_EQ(rig.base.reads, 3);
  }
  {
    // Stop already signalled and nothing read yet: 0 after one read.
    StillRig rig;
    rig.base.answers = {0, 1};
    win::Event stop(true, true);
    const PlbStillResult r = rig.base.PlbGrabFrame(image.data(), nullptr, 24, &stop, 0);
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(rig.base.reads, 1);
    EXPECT_EQ(rig.conversions, 0);
  }
  {
    // Zero bits: the raw bytes are the image.
    StillRig rig;
    std::vector<uint8_t> copy(64 * 48, 0xEE);
    EXPECT_EQ(rig.base.PlbGrabFrame(copy.data(), nullptr, 0, nullptr, 0).result, 1);
    EXPECT_EQ(copy[7], 7);
    EXPECT_EQ(rig.conversions, 0);
  }
}

TEST_F(PlBaseTest, PreparedFrameGetsDefectRepairAndOneExposureStep) {
  ModelRecord m = MakeModel(testing::kColourSensor | kPixelFormatFlags[RAW12PACK]);
  m.info.res[0] = {100, 100};
  RecordingCam cam;
  cam.m_model = &m;
  PlBase b(&m, nullptr);
  b.m_sensor = &cam;
  b.PlbNew(nullptr);
  int repairs = 0;
  std::vector<RoiRect> ae_rects;
  b.m_frame_road.correct_defects = [&](Pipeline*, const CameraDefectList&, uint32_t, uint32_t, uint8_t*,
                                       const RoiRect*) { ++repairs; };
  b.m_frame_road.auto_exposure = [&](Pipeline*, const uint8_t*, const RoiRect* r, const PlbFrameInfo&) {
    ae_rects.push_back(r != nullptr ? *r : RoiRect{-1, -1, -1, -1});
  };
  std::vector<uint8_t> raw(100 * 100);
  PlbFrame frame;
  frame.data = raw.data();
  frame.use_effective = 1;
  frame.effective = {0, 10, 100, 50};
  b.PlbPrepareFrame(frame);
  EXPECT_EQ(repairs, 1);
  ASSERT_EQ(ae_rects.size(), 1u);
  EXPECT_EQ(ae_rects[0], (RoiRect{0, 50, 100, 90}));  // upside-down output mirrors it
  // Triggered without auto exposure in trigger mode: repair only.
  cam.m_trigger_mode = 1;
  b.PlbPrepareFrame(frame);
  EXPECT_EQ(repairs, 2);
  EXPECT_EQ(ae_rects.size(), 1u);
  b.m_ae_in_trigger = 1;
  frame.use_effective = 0;
  b.PlbPrepareFrame(frame);
  ASSERT_EQ(ae_rects.size(), 2u);
  EXPECT_EQ(ae_rects[1], (RoiRect{-1, -1, -1, -1}));  // no rectangle
  // Packed 12-bit frames are not repaired here; no pipeline of their depth, no step.
  frame.pixel_format = RAW12PACK;
  b.PlbPrepareFrame(frame);
  EXPECT_EQ(repairs, 3);
  EXPECT_EQ(ae_rects.size(), 2u);
}

TEST(FrameStep, GrabTraceNamesWhatTheFrameCarries) {
  struct Case {
    uint32_t flag;
    const char* line;
  };
  const Case cases[] = {
      {0x40, "GrabFrame: -->, seq = 42, ts = 7, utcstart = 20240229T12:34:56.789.012.345, utcend = 20240229T12:34:57.789.012.345"
             ", longitude = 120.505000, latitude = -31.205761, altitude = 5.300, satellite = 7"},
      {0x80, "GrabFrame: -->, seq = 42, ts = 7, fv = 99, lum = 12"},
      {0x02, "GrabFrame: -->, seq = 42, ts = 7"},
  };
  for (const Case& c : cases) {
    StillRig rig;
    TraceCapture capture;
    g_private_flag = kFlagLevelVerbose | kFlagLevelNormal;
    PlbFrame frame;
    std::vector<uint8_t> raw(64 * 48);
    frame.data = raw.data();
    frame.info.flag = c.flag;
    frame.info.timestamp = 7;
    frame.info.focus_value = 99;
    frame.info.luminance = 12;
    const uint64_t start = ((1709210096ull * 1000 + 789) * 1000 + 12) * 1000 + 345;
    frame.info.gps = {start, start + 1000000000ull, 120505000, -31205761, 5300, 7};
    ASSERT_EQ(rig.base.GrabFrame(frame, 64, 48, nullptr), 1);
    EXPECT_TRUE(capture.Contains(c.line)) << c.line;
  }
}

TEST_F(PlBaseTest, EightBitDispatchByModelAndFormat) {
  struct Case {
    const char* what;
    uint64_t flags;
    uint8_t format;
    const char* driver;
  };
  const uint64_t colour = testing::kColourSensor | kPixelFormatFlags[RGB888] | kPixelFormatFlags[UYVY];
  const Case cases[] = {{"mono", kFlagCmos | kFlagRaw8 | kFlagMono, RAW8, "mono"},
                        {"raw colour", colour, RAW8, "raw"},
                        {"rgb", colour, RGB888, "rgb"},
                        {"uyvy", colour, UYVY, "rgb"}};
  for (const Case& c : cases) {
    ModelRecord m = MakeModel(c.flags);
    RecordingCam cam;
    cam.m_model = &m;
    PlBase b(&m, nullptr);
    b.m_sensor = &cam;
    b.PlbNew(nullptr);
    std::string called;
    auto record = [&called](const char* name) {
      return [&called, name](Pipeline*, uint8_t*, uint8_t*, const RoiRect*, uint8_t, uint32_t,
                             const PlbFrameInfo&) { called += name; };
    };
    b.m_frame_road.process_mono8 = record("mono");
    b.m_frame_road.process_raw8 = record("raw");
    b.m_frame_road.process_rgb8 = record("rgb");
    std::vector<uint8_t> raw(64 * 48 * 3, 1), out(64 * 48 * 3);
    b.PlbDoPipeLine8(raw.data(), out.data(), nullptr, 1, 0, PlbFrameInfo{}, c.format, raw.size());
    EXPECT_EQ(called, c.driver) << c.what;
  }
}

TEST_F(PlBaseTest, MonochromeHardwareRangeTakesTheMeasuredLevels) {
  ModelRecord m = MakeModel(kFlagCmos | kFlagRaw8 | kFlagMono | kFlagHwLevelRange);
  m.info.res[0] = {4, 2};
  RecordingCam cam;
  cam.m_model = &m;
  PlBase b(&m, nullptr);
  b.m_sensor = &cam;
  b.PlbNew(nullptr);
  std::vector<uint32_t> events;
  b.m_event_sink = [&](uint32_t code, uint32_t, uint32_t) { events.push_back(code); };
  // 8 samples, then a trailer holding the levels and their valid flag.
  std::vector<uint8_t> frame(8 + kTrailerLevelValid + 1, 0);
  frame[8 + kTrailerLevelLow] = 20;
  frame[8 + kTrailerLevelHigh] = 180;
  frame[8 + kTrailerLevelValid] = 1;
  std::vector<uint8_t> out(64);
  b.PlbDoPipeLine8(frame.data(), out.data(), nullptr, 1, 0, PlbFrameInfo{}, RAW8, frame.size());
  EXPECT_EQ(b.pipeline()->Settings.LevelRangeLow[0], 20);
  EXPECT_EQ(b.pipeline()->Settings.LevelRangeHigh[3], 180);
  EXPECT_EQ(events, (std::vector<uint32_t>{kEventLevelRange}));
}

// With the frame road PlBase starts with, a frame step runs the pipeline itself: a
// small flat Bayer frame with one hot pixel in the camera's defect table comes out
// repaired, moves auto exposure (the frame is darker than the target) and becomes a
// flat grey image.
TEST_F(PlBaseTest, FrameStepRunsTheFrameThroughThePipeline) {
  constexpr uint32_t kW = 16, kH = 12;
  constexpr uint8_t kLevel = 60;
  ModelRecord m = MakeModel();
  m.info.res[0] = {kW, kH};
  m.maxwidth = kW;
  m.maxheight = kH;
  m.aedelay = 1;  // evaluate every frame
  RecordingCam cam;
  cam.m_model = &m;
  PlBase b(&m, nullptr);
  b.m_sensor = &cam;
  b.PlbNew(nullptr);
  Pipeline* p = b.pipeline();
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(b.SetAutoExpoEnable(1), S_OK);

  CameraDefectList& table = b.m_defects[0];
  table.Entries = static_cast<DefectEntry*>(std::calloc(1, sizeof(DefectEntry)));
  table.Count = 1;
  table.Entries[0].x = 6;
  table.Entries[0].y = 5;
  // kind 0: the pipeline picks the neighbours (four of the same colour inside the frame)

  std::vector<uint8_t> raw(kW * kH, kLevel);
  raw[5 * kW + 6] = 255;
  PlbFrame frame;
  frame.data = raw.data();
  frame.pixel_format = RAW8;
  const uint32_t time_before = p->Settings.ExposureTime;
  b.PlbPrepareFrame(frame);
  EXPECT_EQ(raw[5 * kW + 6], kLevel) << "defect not repaired";
  EXPECT_GT(p->Settings.ExposureTime, time_before) << "auto exposure did not brighten a dark frame";

  std::vector<uint8_t> out(kW * kH * 8, 0xA5);
  b.PlbDoPipeLine8(raw.data(), out.data(), nullptr, 1, 0, PlbFrameInfo{}, RAW8, raw.size());
  ASSERT_EQ(p->RgbMode, 0u);  // RGB24
  const size_t px = 3;
  const uint8_t grey = out[0];
  EXPECT_NE(grey, 0xA5) << "no output written";
  EXPECT_GT(grey, 0);
  for (size_t i = 0; i < size_t(kW) * kH; ++i) {
    for (size_t c = 0; c < 3; ++c) ASSERT_EQ(out[i * px + c], grey) << "pixel " << i << " channel " << c;
  }

  // The still conversion of the same road: a flat RGB24 image; the 8-bit pipeline has
  // no 48-bit result and leaves the image alone.
  std::vector<uint8_t> still(kW * kH * 6, 0xA5);
  ASSERT_TRUE(b.m_frame_road.convert_still(p, raw.data(), still.data(), 24, kW, kH));
  for (size_t i = 0; i < size_t(kW) * kH * 3; ++i) ASSERT_EQ(still[i], still[0]) << i;
  EXPECT_NE(still[0], 0xA5);
  std::fill(still.begin(), still.end(), 0xA5);
  EXPECT_FALSE(b.m_frame_road.convert_still(p, raw.data(), still.data(), 48, kW, kH));
  EXPECT_EQ(still, std::vector<uint8_t>(kW * kH * 6, 0xA5));
}

TEST(FrameStep, RegionsAndRectangles) {
  struct Case {
    RoiRect r;
    bool active;
  };
  const Case cases[] = {{{0, 0, 0, 0}, false}, {{0, 0, 64, 48}, false}, {{0, 0, 62, 48}, true}, {{2, 2, 64, 48}, true}};
  for (const Case& c : cases) EXPECT_EQ(RegionActive(c.r, 64, 48), c.active) << c.r.right;
  EXPECT_EQ(MirrorRect({0, 10, 100, 50}, 100), (RoiRect{0, 50, 100, 90}));
}

TEST_F(PlBaseTest, FrameBytesAndFinalSize) {
  ModelRecord m = MakeModel(testing::kColourSensor | kPixelFormatFlags[RAW12PACK]);
  RecordingCam cam;
  cam.m_model = &m;
  PlBase b(&m, nullptr);
  b.m_sensor = &cam;
  PlbFrame frame;
  frame.pixel_format = RAW12PACK;
  frame.trailer_length = 8;
  EXPECT_EQ(b.CalcFrameBytes(frame, 1001, 1), 1501u + 8);
  frame.use_effective = 1;
  frame.effective = {10, 10, 20, 12};
  EXPECT_EQ(b.CalcFrameBytes(frame, 1001, 1), 30u + 8);  // 20 pixels x 3 / 2

  uint32_t w = 0, h = 0;
  b.PlbGetFinalSize(w, h);
  EXPECT_EQ(w, 64u);
  EXPECT_EQ(h, 48u);
  cam.SetRoi({4, 4, 36, 30});
  b.m_binning = 0x83;  // averaging by 3
  b.PlbGetFinalSize(w, h);
  EXPECT_EQ(w, 10u);  // 32 / 3 = 10
  EXPECT_EQ(h, 8u);   // 26 / 3 = 8
  b.PlbPrepareFrameInfo(frame);
  EXPECT_EQ(frame.region_active, 1);
  EXPECT_EQ(frame.use_effective, 1);
}

TEST_F(PlBaseTest, DefectTablesByResolutionAndShiftedByTheOrigin) {
  ModelRecord m = MakeModel(testing::kColourSensor | kFlagBinSkip);
  m.defectnum = 3;
  RecordingCam cam;
  cam.m_model = &m;
  PlBase b(&m, nullptr);
  b.m_sensor = &cam;
  EXPECT_EQ(b.DefectTableIndex(0), 0u);
  EXPECT_EQ(b.DefectTableIndex(1), 1u);  // binning
  b.m_skip = 1;
  EXPECT_EQ(b.DefectTableIndex(1), 2u);  // skipping
  b.m_skip = 0;

  CameraDefectList& table = b.m_defects[0];
  table.Entries = static_cast<DefectEntry*>(std::calloc(2, sizeof(DefectEntry)));
  table.Count = 2;
  table.Entries[0].x = 1;
  table.Entries[0].y = 1;
  table.Entries[1].x = 62;
  table.Entries[1].y = 40;
  EXPECT_EQ(b.PlbDefectsFor(0, true), &table);  // no origin flag: the table as read
  b.m_isp_origin = 1;
  class OriginCam : public RecordingCam {
   public:
    IspStateList GetIspState() override {
      IspStateList s;
      s.values[0] = 5;
      s.values[1] = 10;
      s.count = 2;
      return s;
    }
  } origin;
  origin.m_model = &m;
  b.m_sensor = &origin;
  const CameraDefectList* shifted = b.PlbDefectsFor(0, true);
  ASSERT_NE(shifted, &table);
  ASSERT_EQ(shifted->Count, 2);
  EXPECT_EQ(shifted->Entries[0].x, 6);
  EXPECT_EQ(shifted->Entries[0].y, 11);
  EXPECT_EQ(shifted->Entries[1].x, 63);  // clamped to the width
  EXPECT_EQ(shifted->Entries[1].y, 47);  // clamped to the height
  EXPECT_EQ(b.PlbDefectsFor(0, false), &table);
}

// The read settings of the pipeline base reach the USB frame read: with a no-packet
// time-out in video mode, a silent camera answers -3 once it has passed.
TEST_F(CUsbSimTest, FrameReadTakesThePipelineBaseSettings) {
  camsim::SimCamera& cam = *sim.Plug("SIMCMOS");
  HRESULT hr = S_OK;
  auto usb = Open(cam, hr);
  ASSERT_EQ(hr, S_OK);
  ModelRecord m = MakeModel();
  PlBase b(&m, nullptr);
  std::vector<uint8_t> frame_bytes(4096);
  PlbFrame frame;
  frame.data = frame_bytes.data();
  const uint64_t t0 = win::SteadyMs();
  EXPECT_EQ(b.PlbUsbReadFrame(*usb, frame, 4096, 2000, nullptr), 0);  // no time-out set: the frame is lost
  EXPECT_GE(win::SteadyMs() - t0, 2000u);
  b.m_frame_read.no_packet_timeout_ms = 100;
  const uint64_t t1 = win::SteadyMs();
  EXPECT_EQ(b.PlbUsbReadFrame(*usb, frame, 4096, 2000, nullptr), -3);
  EXPECT_LT(win::SteadyMs() - t1, 2000u);
}

}  // namespace
}  // namespace ostrel
