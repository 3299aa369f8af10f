#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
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

// A model whose first resolution is w x h with the given depth and default format.
ModelRecord SizedModel(uint64_t flags, uint32_t w, uint32_t h, uint8_t depth = 8, uint8_t format = RAW8) {
  ModelRecord m = MakeModel(flags);
  m.info.res[0] = {w, h};
  m.maxwidth = std::max(m.maxwidth, w);
  m.maxheight = std::max(m.maxheight, h);
  m.maxbitdepth = depth;
  m.defpixelformat = format;
  return m;
}

// A pipeline base on a recording sensor with its pipeline built.
struct Wired {
  ModelRecord model;
  RecordingCam cam;
  PlBase base{&model, nullptr};
  explicit Wired(const ModelRecord& m, uint32_t caps = 0) : model(m) {
    cam.caps = caps;
    cam.m_model = &model;
    base.m_sensor = &cam;
    base.PlbNew(nullptr);
  }
};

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
  EXPECT_EQ(ae_rects[0], (RoiRect{0, 10, 100, 50}));  // the picture's rows, as the sensor's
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
    Wired w(MakeModel(c.flags));
    PlBase& b = w.base;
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

// Frames deeper than 8 bits go to the 16-bit drivers, and only where a 16-bit
// pipeline serves the format.
TEST_F(PlBaseTest, DeepFramesGoToTheSixteenBitDrivers) {
  struct Case {
    const char* what;
    uint64_t flags;
    uint8_t depth;
    uint8_t format;
    bool processed;
    const char* driver;
  };
  const Case cases[] = {{"mono 12-bit", kFlagCmos | kFlagRaw8 | kFlagRaw12 | kFlagMono, 12, RAW12, true, "mono16"},
                        {"colour 12-bit", testing::kColourSensor | kFlagRaw12, 12, RAW12, true, "raw16"},
                        {"8-bit model, deep format", testing::kColourSensor | kFlagRaw12, 8, RAW12, false, ""},
                        {"12-bit model, 8-bit format", testing::kColourSensor | kFlagRaw12, 12, RAW8, false, ""}};
  for (const Case& c : cases) {
    Wired w(SizedModel(c.flags, 64, 48, c.depth, c.format));
    PlBase& b = w.base;
    std::string called;
    auto record = [&called](const char* name) {
      return [&called, name](Pipeline*, uint16_t*, uint8_t*, uint16_t*, const RoiRect*, uint8_t, uint32_t,
                             const PlbFrameInfo&) { called += name; };
    };
    b.m_frame_road.process_mono16 = record("mono16");
    b.m_frame_road.process_raw16 = record("raw16");
    std::vector<uint16_t> raw(64 * 48, 1);
    std::vector<uint8_t> out(64 * 48 * 3);
    EXPECT_EQ(b.PlbDoPipeLine16(raw.data(), out.data(), nullptr, nullptr, 1, 0, PlbFrameInfo{}, c.format,
                                raw.size() * 2),
              c.processed)
        << c.what;
    EXPECT_EQ(called, c.driver) << c.what;
  }
}

// A flat 12-bit Bayer frame through the 16-bit pipeline's own colour driver comes out
// as a flat grey 8-bit image.
TEST_F(PlBaseTest, SixteenBitRoadRunsThePipeline) {
  constexpr uint32_t kW = 16, kH = 12;
  Wired w(SizedModel(testing::kColourSensor | kFlagRaw12, kW, kH, 12, RAW12));
  PlBase& b = w.base;
  ASSERT_NE(b.pipeline16(), nullptr);
  std::vector<uint16_t> raw(kW * kH, 1500);
  std::vector<uint8_t> out(kW * kH * 8, 0xA5);
  ASSERT_TRUE(b.PlbDoPipeLine16(raw.data(), out.data(), nullptr, nullptr, 1, 0, PlbFrameInfo{}, RAW12,
                                raw.size() * 2));
  const uint8_t grey = out[0];
  EXPECT_NE(grey, 0xA5) << "no output written";
  EXPECT_GT(grey, 0);
  for (size_t i = 0; i < size_t(kW) * kH * 3; ++i) ASSERT_EQ(out[i], grey) << "byte " << i;
}

// A monochrome hardware-range model takes the levels the camera appended to the frame,
// for 8-bit and for 16-bit samples alike.
TEST_F(PlBaseTest, MonochromeHardwareRangeTakesTheMeasuredLevels) {
  struct Case {
    uint8_t depth;
    uint8_t format;
    uint32_t sample_bytes;
  };
  for (const Case& c : {Case{8, RAW8, 1}, Case{12, RAW12, 2}}) {
    Wired w(SizedModel(kFlagCmos | kFlagRaw8 | kFlagRaw12 | kFlagMono | kFlagHwLevelRange, 4, 2, c.depth, c.format));
    PlBase& b = w.base;
    std::vector<uint32_t> events;
    b.m_event_sink = [&](uint32_t code, uint32_t, uint32_t) { events.push_back(code); };
    // 8 samples, then a trailer holding the levels and their valid flag.
    const size_t pixels = 8 * c.sample_bytes;
    std::vector<uint16_t> words((pixels + kTrailerLevelValid + 2) / 2, 0);
    auto* frame = reinterpret_cast<uint8_t*>(words.data());
    frame[pixels + kTrailerLevelLow] = 20;
    frame[pixels + kTrailerLevelHigh] = 180;
    frame[pixels + kTrailerLevelValid] = 1;
    std::vector<uint8_t> out(64);
    if (c.sample_bytes == 1) {
      b.PlbDoPipeLine8(frame, out.data(), nullptr, 1, 0, PlbFrameInfo{}, RAW8, words.size() * 2);
    } else {
      ASSERT_TRUE(b.PlbDoPipeLine16(words.data(), out.data(), nullptr, nullptr, 1, 0, PlbFrameInfo{}, RAW12,
                                    words.size() * 2));
    }
    EXPECT_EQ(b.pipeline()->Settings.LevelRangeLow[0], 20) << int(c.depth);
    EXPECT_EQ(b.pipeline()->Settings.LevelRangeHigh[3], 180) << int(c.depth);
    EXPECT_EQ(events, (std::vector<uint32_t>{kEventLevelRange})) << int(c.depth);
  }
}

// With the frame road PlBase starts with, a frame step runs the pipeline itself: a
// small flat Bayer frame with one hot pixel in the camera's defect table comes out
// repaired, moves auto exposure (the frame is darker than the target) and becomes a
// flat grey image.
TEST_F(PlBaseTest, FrameStepRunsTheFrameThroughThePipeline) {
  constexpr uint32_t kW = 16, kH = 12;
  constexpr uint8_t kLevel = 60;
  ModelRecord m = SizedModel(testing::kColourSensor, kW, kH);
  m.aedelay = 1;  // evaluate every frame
  Wired w(m);
  PlBase& b = w.base;
  const PipelineRef p = b.pipeline();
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

// The auto-exposure step sees what the frame reports of itself: the exposure it was
// taken with (a model delay of 0 evaluates exactly the frames that show the current
// exposure) and, on cameras that measure it, their brightness.
TEST_F(PlBaseTest, AutoExposureStepTakesTheFrameHeader) {
  enum Exposure { kNone, kCurrent, kOlder };
  struct Case {
    const char* what;
    uint32_t aedelay;
    uint32_t caps;
    uint8_t level;          // of every raw sample
    Exposure reported;      // exposure values in the frame information
    uint32_t brightness;    // the camera's own measure (0: none)
    bool steps;
  };
  const Case cases[] = {
      {"delay 0, frame without its exposure", 0, 0, 40, kNone, 0, false},
      {"delay 0, frame taken with the current exposure", 0, 0, 40, kCurrent, 0, true},
      {"delay 0, frame still showing an older exposure", 0, 0, 40, kOlder, 0, false},
      {"delay 1, frame without its exposure", 1, 0, 40, kNone, 0, true},
      {"camera-measured brightness, bright pixels", 1, 0x80, 250, kNone, 10, true},
  };
  constexpr uint32_t kW = 16, kH = 12;
  for (const Case& c : cases) {
    ModelRecord m = SizedModel(testing::kColourSensor, kW, kH);
    m.aedelay = c.aedelay;
    Wired w(m, c.caps);
    PlBase& b = w.base;
    const PipelineRef p = b.pipeline();
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(b.SetAutoExpoEnable(1), S_OK);
    const uint32_t time_before = p->Settings.ExposureTime;

    std::vector<uint8_t> raw(kW * kH, c.level);
    PlbFrame frame;
    frame.data = raw.data();
    frame.pixel_format = RAW8;
    if (c.reported != kNone) {
      frame.info.flag = kFrameInfoExpoTime | kFrameInfoExpoGain;
      frame.info.expo_time = time_before + (c.reported == kOlder ? 1000 : 0);
      frame.info.expo_gain = p->Settings.ExposureAGain;
    }
    frame.info.brightness[0] = frame.info.brightness[1] = c.brightness;
    b.PlbPrepareFrame(frame);
    EXPECT_EQ(p->Settings.ExposureTime > time_before, c.steps) << c.what;
  }
}

TEST(FrameStep, FrameHeaderKeepsOnlyReportedExposure) {
  PlbFrameInfo info;
  info.flag = 0x200;
  info.expo_time = 5000;
  info.expo_gain = 300;
  info.brightness[0] = 7;
  info.brightness[1] = 9;
  PlFrameHeader h = FrameHeaderOf(info);
  EXPECT_EQ(h.Flag, 0x200u);
  EXPECT_EQ(h.ExpoTime, 0u);  // not marked valid
  EXPECT_EQ(h.ExpoGain, 0);
  EXPECT_EQ(h.Brightness[0], 7u);
  EXPECT_EQ(h.Brightness[1], 9u);
  info.flag |= kFrameInfoExpoTime;
  h = FrameHeaderOf(info);
  EXPECT_EQ(h.ExpoTime, 5000u);
  EXPECT_EQ(h.ExpoGain, 0);
  info.flag |= kFrameInfoExpoGain;
  EXPECT_EQ(FrameHeaderOf(info).ExpoGain, 300);
}

TEST(FrameStep, CameraFrameHeaderMapsBothWays) {
  FrameInfo f{};
  f.width = 640;
  f.height = 480;
  f.flag = kFrameInfoGps | kFrameInfoFocus | kFrameInfoExpoTime | kFrameInfoExpoGain | 0x3;
  f.seq = 17;
  f.timestamp = 123456789;
  f.valueA = 11;
  f.valueB = 20000;
  f.valueC = 250;
  f.valueD = 13;
  f.lum = 90;
  f.fv = 4242;
  f.utcstart = 1000;
  f.utcend = 2000;
  f.longitude = 120505000;
  f.latitude = -30250000;
  f.altitude = 5300;
  f.satellites = 21;
  f.brightness[0] = 33;
  f.brightness[1] = 44;
  // A camera's own statistics: value E and the mean, -2, in values F (low) and G.
  f.valueE = 0x1234567890ull;
  f.valueF = 0xFFFFFFFEu;
  f.valueG = 0xFFFFFFFFu;
  const PlbFrameInfo i = PlbFrameInfoOf(f);
  EXPECT_EQ(i.value_a, 11u);
  EXPECT_EQ(i.value_d, 13);
  EXPECT_EQ(i.mean, -2);
  EXPECT_EQ(i.expo_time, 20000u);
  EXPECT_EQ(i.expo_gain, 250);
  EXPECT_EQ(i.gps.latitude, -30250000);
  EXPECT_EQ(FrameHeaderOf(i).ExpoTime, 20000u);
  EXPECT_EQ(FrameHeaderOf(i).Brightness[1], 44u);
  FrameInfo back{};
  CopyIntoFrameInfo(i, back);
  EXPECT_EQ(std::memcmp(&back, &f, sizeof f), 0) << "a round trip changes nothing";
}

TEST(FrameStep, RegionsAndRectangles) {
  struct Case {
    RoiRect r;
    bool active;
  };
  const Case cases[] = {{{0, 0, 0, 0}, false}, {{0, 0, 64, 48}, false}, {{0, 0, 62, 48}, true}, {{2, 2, 64, 48}, true}};
  for (const Case& c : cases) EXPECT_EQ(RegionActive(c.r, 64, 48), c.active) << c.r.right;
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
  EXPECT_EQ(b.CalcFrameBytes(frame, 1001, 1), 1501u + 8);  // 1001 x 3 / 2, rounded down
  EXPECT_EQ(b.CalcTransferBytes(frame, 1001, 1), 1504u + 8) << "padded to 16 for the read";
  frame.use_effective = 1;
  frame.effective = {10, 10, 20, 12};
  EXPECT_EQ(b.CalcFrameBytes(frame, 1001, 1), 30u + 8);  // 20 pixels x 3 / 2
  EXPECT_EQ(b.CalcTransferBytes(frame, 1001, 1), 32u + 8);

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

// A sensor that aligns regions to multiples of 4 and logs its region writes.
class AligningCam : public RecordingCam {
 public:
  RoiRect AlignRoi(const RoiRect& r) override { return {r.left & ~3, r.top & ~3, r.right & ~3, r.bottom & ~3}; }
  HRESULT bWriteRoi(const RoiRect& r) override {
    Log("bWriteRoi", r.left, r.right, 2);
    return S_OK;
  }
};

// The frame record gets the region asked for and the rectangle the sensor delivers;
// a region changed while streaming is written to a USB sensor before the next read.
TEST_F(PlBaseTest, FrameRecordTakesRequestedAndEffectiveRegions) {
  for (const bool usb : {true, false}) {
    ModelRecord m = MakeModel(testing::kColourSensor | (usb ? 0 : 1ull << 45));
    AligningCam cam;
    cam.m_model = &m;
    PlBase b(&m, nullptr);
    b.m_sensor = &cam;
    ASSERT_TRUE(b.SetRoi({6, 2, 42, 30}));
    EXPECT_EQ(cam.m_roi_changed.load(), 1) << "a new region is due for writing";
    cam.m_roi_changed = 0;  // the start step wrote it
    PlbFrame frame;
    b.PlbPrepareFrameInfo(frame);
    EXPECT_EQ(frame.region, (RoiRect{6, 2, 42, 30}));
    EXPECT_EQ(frame.effective, (RoiRect{4, 0, 40, 28}));
    EXPECT_EQ(frame.region_active, 1);
    EXPECT_EQ(frame.use_effective, 1);
    EXPECT_TRUE(cam.Matching("bWriteRoi").empty()) << "no change, no write";
    b.m_roi_set = 0;  // the start step wrote the region: the request stays
    b.PlbPrepareFrameInfo(frame);
    EXPECT_EQ(frame.region, (RoiRect{6, 2, 42, 30}));

    cam.m_roi_changed = 1;
    b.PlbPrepareFrameInfo(frame);
    b.PlbPrepareFrameInfo(frame);
    if (usb) {
      EXPECT_EQ(cam.Matching("bWriteRoi"), (std::vector<std::string>{"bWriteRoi 4 40"})) << "written once";
      EXPECT_EQ(cam.m_roi_changed.load(), 0);
    } else {
      EXPECT_TRUE(cam.Matching("bWriteRoi").empty()) << "other transports apply regions themselves";
      EXPECT_EQ(cam.m_roi_changed.load(), 1);
    }
  }
}

// A sensor whose camera-side processor reports its origin as the two words given.
class OriginCam : public RecordingCam {
 public:
  OriginCam(uint16_t x, uint16_t y) : x_(x), y_(y) {}
  IspStateList GetIspState() override {
    IspStateList s;
    s.values[0] = x_;
    s.values[1] = y_;
    s.count = 2;
    return s;
  }

 private:
  uint16_t x_, y_;
};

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
  OriginCam origin(5, 10);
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

// The camera reports its origin as signed 16-bit offsets: (0xFFFF, 0xFFFF), as the
// D19 sensors answer, moves each defect up and left by one pixel, not to the far corner.
TEST_F(PlBaseTest, NegativeOriginOffsetsShiftTheDefectsBack) {
  ModelRecord m = MakeModel(testing::kColourSensor);
  OriginCam cam(0xFFFF, 0xFFFF);
  cam.m_model = &m;
  PlBase b(&m, nullptr);
  b.m_sensor = &cam;
  b.m_isp_origin = 1;
  CameraDefectList& table = b.m_defects[0];
  table.Entries = static_cast<DefectEntry*>(std::calloc(3, sizeof(DefectEntry)));
  table.Count = 3;
  const int16_t at[3][2] = {{10, 20}, {0, 5}, {63, 47}};
  for (int k = 0; k < 3; ++k) {
    table.Entries[k].x = at[k][0];
    table.Entries[k].y = at[k][1];
  }
  const CameraDefectList* shifted = b.PlbDefectsFor(0, true);
  ASSERT_NE(shifted, &table);
  ASSERT_EQ(shifted->Count, 3);
  const int16_t want[3][2] = {{9, 19}, {0, 4}, {62, 46}};  // the left edge holds at 0
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(shifted->Entries[k].x, want[k][0]) << k;
    EXPECT_EQ(shifted->Entries[k].y, want[k][1]) << k;
  }
  EXPECT_EQ(b.PlbDefectsFor(0, true), shifted) << "built once";
}

// The read settings of the pipeline base reach the USB frame read: with a no-packet
// time-out in video mode, a silent camera answers -3 once it has passed.
TEST_F(CUsbSimTest, FrameReadTakesThePipelineBaseSettings) {
  camsim::SimCamera& cam = *sim.Plug("SIMCMOS");
  HRESULT hr = S_OK;
  auto usb = Open(cam, hr);
  ASSERT_EQ(hr, S_OK);
  ModelRecord m = MakeModel();
  m.fieldnum = 2;
  PlBase b(&m, nullptr);
  EXPECT_EQ(b.m_frame_read.frame_retries, 2) << "the model's field byte is its retry count";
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
