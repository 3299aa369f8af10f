// The CmosQ driver on its simulated cameras: every row starts at each resolution of its
// record and streams frames of that size; the identity and ready polls give up without
// writing on; CmosQ01's own write request; CmosQ08's colour matrix by product; CmosQ15's
// two board modes; the deferred speed; CmosQ17's long-exposure switch and stream start;
// a failed region list keeps the timing state; frame byte counts by pixel format; and,
// through the C API, the refused external trigger.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "base/plbase/pixel_formats.h"
#include "camsim/frame_stream.h"
#include "catalogue/trace_capture.h"
#include "models/cmos_b/cmosq_driver_test_support.h"
#include "models/frame/camera_fixture.h"
#include "ostrel.h"

namespace ostrel::models::cmos_b {
namespace {

constexpr HRESULT kCmosQTimedOut = HRESULT(0x8007001F);

bool HasWrite(const CmosQWrites& writes, uint32_t reg, uint32_t value) {
  return std::find(writes.begin(), writes.end(), std::pair<uint32_t, uint32_t>{reg, value}) != writes.end();
}

size_t CountWrites(const CmosQWrites& writes, uint32_t reg, uint32_t value) {
  return size_t(std::count(writes.begin(), writes.end(), std::pair<uint32_t, uint32_t>{reg, value}));
}

// ---- Every row: start at each resolution, frames of its size -------------------------

class CmosQRowStreamTest : public CmosQDriverTest, public ::testing::WithParamInterface<CmosQKey> {};

TEST_P(CmosQRowStreamTest, StartsAtEveryResolutionAndStreamsFramesOfItsSize) {
  CmosQDriver& d = OpenRow(GetParam().label);
  const ModelRecord& rec = record();
  ASSERT_GE(rec.info.preview, 1u);
  // The cameras that decode the output size send what the host programmed: a frame comes
  // only when that is the resolution's size.
  const bool programmed = cam->profile().frame->width_register != camsim::kNoRegister;
  for (uint8_t index = 0; index < rec.info.preview; ++index) {
    SCOPED_TRACE(::testing::Message() << "resolution " << int(index));
    const uint32_t w = rec.info.res[index].width, h = rec.info.res[index].height;
    ASSERT_EQ(d.StartCamera(index), S_OK);
    camsim::FrameStream::Settings settings = SmallFrames({.width = w, .height = h});
    settings.frame.geometry.encoding = cam->profile().frame->geometry.encoding;
    if (programmed) settings.geometry_source = camsim::GeometrySource::kRegistersStrict;
    camsim::FrameStream stream(*cam, settings);
    ASSERT_GE(StartStreaming(d), 0);
    std::vector<uint8_t> buffer(camsim::PixelBytes(settings.frame.geometry), 0);
    for (int i = 0; i < 2; ++i) {
      PlbFrame f;
      f.data = buffer.data();
      ASSERT_EQ(d.ReadFrame(f, w, h, nullptr), 1) << "frame " << i;
    }
    stream.Stop();
    (void)d.StopCamera();
  }
  EXPECT_EQ(cam->UnknownRequests(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Rows, CmosQRowStreamTest, ::testing::ValuesIn(CmosQKeys()),
                         [](const ::testing::TestParamInfo<CmosQKey>& info) { return info.param.label; });

// ---- Polls that never answer -----------------------------------------------------------

struct SilentCase {
  const char* label;
  uint32_t poll_register;  // the sensor register the poll reads
  bool line;               // the time-out line is traced
  size_t reads;            // the poll's reads where its bound is a count (0: a time)
};

// The start gives up after the poll's bound, writes nothing after its last read and
// answers the time-out.
TEST_F(CmosQDriverTest, StartFailsWhenThePollNeverAnswersAndWritesNothingAfterIt) {
  const SilentCase cases[] = {
      {"CmosQ02", 0xC8, false, 10 * 12}, {"CmosQ10", 0x3000, true, 1},  {"CmosQ11", 0x0000, true, 0},
      {"CmosQ13", 0x0000, true, 0},      {"CmosQ14", 0x0000, true, 0},  {"CmosQ15", 0x0000, true, 0},
      {"CmosQ16", 0x0000, true, 0},      {"CmosQ17", 0x3000, true, 5},
  };
  for (const SilentCase& c : cases) {
    SCOPED_TRACE(c.label);
    CmosQDriver& d = OpenRow(c.label, "-SILENT");
    TraceCapture lines;
    const size_t mark = cam->trace().Mark();
    EXPECT_EQ(d.StartCamera(0), kCmosQTimedOut);
    const std::vector<camsim::Op> ops = cam->trace().Since(mark);
    const auto last_read = std::find_if(ops.rbegin(), ops.rend(),
                                        [](const camsim::Op& op) { return op.kind == camsim::OpKind::kRegisterRead; });
    ASSERT_NE(last_read, ops.rend()) << "no poll";
    EXPECT_EQ(last_read->address, c.poll_register);
    EXPECT_TRUE(std::none_of(ops.rbegin(), last_read,
                             [](const camsim::Op& op) { return op.kind == camsim::OpKind::kRegisterWrite; }));
    if (c.reads != 0) {
      EXPECT_EQ(SensorReads(mark).size(), c.reads);
    }
    if (c.line) {
      EXPECT_TRUE(lines.Contains("InitSensor: chipid timeout, chipid = 0x")) << c.label;
    }
    CloseRow();
  }
}

// ---- Request codes -------------------------------------------------------------------

// CmosQ01's sensor writes all travel as request 0x13; the ISP defaults keep the bridge's
// register write (request 0x0B).
TEST_F(CmosQDriverTest, CmosQ01WritesItsSensorOnlyThroughItsOwnRequest) {
  CmosQDriver& d = OpenRow("CmosQ01");
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  EXPECT_EQ(Requests(mark, 0x0B).size(), 0u);
  EXPECT_EQ(Requests(mark, 0x13).size(), SensorWrites(mark).size());
  EXPECT_TRUE(HasWrite(SensorWrites(mark), 0xC8, 0x9F0B));
  mark = cam->trace().Mark();
  d.ApplyIspDefaults();
  const std::vector<camsim::Op> isp = Requests(mark, 0x0B);
  ASSERT_EQ(isp.size(), 2u);
  EXPECT_EQ(Requests(mark, 0x13).size(), 0u);
}

// ---- CmosQ08's colour matrix -----------------------------------------------------------

TEST_F(CmosQDriverTest, CmosQ08TakesItsColourMatrixOnlyAsProduct6510) {
  constexpr std::array<double, 9> kOwn = {2.05365,  -1.15287, 0.0992214, -0.420908, 1.83723,
                                          -0.41632, -0.180996, -1.2638,  2.4448};
  constexpr std::array<double, 9> kMarker = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  struct Case {
    uint16_t product;
    bool own;
  } cases[] = {{0x6510, true}, {0x6512, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.product);
    CmosQDriver& d = OpenAsProduct("CmosQ08", c.product);
    d.m_color_matrix = kMarker;
    ASSERT_EQ(d.StartCamera(0), S_OK);
    const std::array<double, 9>& want = c.own ? kOwn : kMarker;
    for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(d.m_color_matrix[i], want[i], 1e-9) << i;
    // Every start, not only the first.
    (void)d.StopCamera();
    d.m_color_matrix = kMarker;
    ASSERT_EQ(d.StartCamera(0), S_OK);
    EXPECT_NEAR(d.m_color_matrix[0], want[0], 1e-9);
    CloseRow();
  }
}

// ---- CmosQ15's board modes -------------------------------------------------------------

TEST_F(CmosQDriverTest, CmosQ15RunsTheModeItsBoardFlagSelects) {
  struct Case {
    const char* suffix;
    bool flag;
    uint32_t column_start, stream_on;
  } cases[] = {{"", false, 288, 0x10DE}, {"-FLAG", true, 286, 0x1E}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flag);
    CmosQDriver& d = OpenRow("CmosQ15", c.suffix);
    EXPECT_EQ(d.state().device_flag, c.flag);
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.StartCamera(0), S_OK);
    const CmosQWrites writes = SensorWrites(mark);
    EXPECT_EQ(HasWrite(writes, 0x31C6, 0x8006), c.flag);
    EXPECT_EQ(HasWrite(writes, 0x30E8, 0x8000), !c.flag);
    EXPECT_TRUE(HasWrite(writes, 0x0344, c.column_start));
    EXPECT_TRUE(HasWrite(writes, 0x034C, c.flag ? 4100u : 4096u));
    EXPECT_TRUE(HasWrite(writes, 0x301A, c.stream_on));
    EXPECT_EQ(Requests(mark, 0x2F).size(), c.flag ? 1u : 0u) << "mode request";
    CloseRow();
  }
}

// ---- Deferred speed ----------------------------------------------------------------------

// The deferring rows answer a speed change at once without a write; the next region
// write carries the new timing.
TEST_F(CmosQDriverTest, DeferredSpeedReachesTheSensorOnlyWithTheNextRegion) {
  for (const char* label : {"CmosQ05", "CmosQ11", "CmosQ13", "CmosQ14", "CmosQ17"}) {
    SCOPED_TRACE(label);
    CmosQDriver& d = OpenRow(label);
    ASSERT_EQ(d.StartCamera(0), S_OK);
    ASSERT_GE(StartStreaming(d), 0);
    const RoiRect full{};
    size_t mark = cam->trace().Mark();
    (void)d.ApplyRoi(full);
    const CmosQWrites at_zero = SensorWrites(mark);
    mark = cam->trace().Mark();
    d.m_roi_changed.store(0);
    EXPECT_EQ(d.SetSpeed(2, false), S_OK);
    EXPECT_TRUE(SensorWrites(mark).empty());
    EXPECT_EQ(d.m_roi_changed.load(), 1);
    EXPECT_EQ(d.SetSpeed(2, false), 1) << "the same level again";
    (void)d.ApplyRoi(full);
    EXPECT_NE(SensorWrites(mark), at_zero);
    CloseRow();
  }
}

// CmosQ11 at speed 5, a region 640 wide at index 0: the line length 2 x (640 + 220).
TEST_F(CmosQDriverTest, CmosQ11RegionLineLengthFollowsWidthAndSpeed) {
  CmosQDriver& d = OpenRow("CmosQ11");
  ASSERT_EQ(d.StartCamera(0), S_OK);
  EXPECT_EQ(d.SetSpeed(5, true), S_OK);
  const size_t mark = cam->trace().Mark();
  (void)d.ApplyRoi({0, 0, 640, 480});
  EXPECT_TRUE(HasWrite(SensorWrites(mark), 0x300C, 1720));
  EXPECT_EQ(d.state().line, 1720u);
}

// ---- CmosQ17 ---------------------------------------------------------------------------

size_t StreamStops(const CmosQWrites& writes) { return CountWrites(writes, 0x301A, 0x10D8); }

// Up to 89 s the normal clock set; past it the long set, the stream stopped and restarted
// once; further long exposures keep it.
TEST_F(CmosQDriverTest, CmosQ17SwitchesItsClockSetOncePast89Seconds) {
  CmosQDriver& d = OpenRow("CmosQ17");
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_GE(StartStreaming(d), 0);
  struct Step {
    uint32_t time;
    bool long_set;
    size_t stops;
  } steps[] = {{89000000, false, 0}, {89000001, true, 1}, {200000000, true, 0}, {800000000, true, 0},
               {1000000, false, 1}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.time);
    const size_t mark = cam->trace().Mark();
    EXPECT_EQ(d.SetExpoTimeInternal(s.time), S_OK);
    const CmosQWrites writes = SensorWrites(mark);
    EXPECT_EQ(StreamStops(writes), s.stops);
    EXPECT_EQ(CountWrites(writes, 0x301A, 0x10DE), s.stops);
    EXPECT_EQ(d.state().long_exposure, s.long_set);
    if (s.stops != 0) {
      EXPECT_TRUE(HasWrite(writes, 0x3030, s.long_set ? 32u : 40u));
    }
  }
}

// The stream turns on in StartSensor only; a refused request 0x22 fails it.
TEST_F(CmosQDriverTest, CmosQ17StreamStartFailsWithItsRequest) {
  CmosQDriver& d = OpenRow("CmosQ17");
  ASSERT_EQ(d.StartCamera(0), S_OK);
  camsim::Faults faults;
  faults.stall_request = 0x22;
  cam->SetFaults(faults);
  const size_t mark = cam->trace().Mark();
  EXPECT_LT(d.StartSensor(), 0);
  EXPECT_EQ(SensorWrites(mark), (CmosQWrites{{0x301A, 0x10DE}}));
  EXPECT_EQ(Requests(mark, 0x22).size(), 1u);
}

// ---- A failed region list ----------------------------------------------------------------

// The stored width and line length stay what the sensor holds when the list fails.
TEST_F(CmosQDriverTest, FailedRegionListKeepsTheTimingState) {
  for (const char* label : {"CmosQ08", "CmosQ11", "CmosQ17"}) {
    SCOPED_TRACE(label);
    CmosQDriver& d = OpenRow(label);
    ASSERT_EQ(d.StartCamera(0), S_OK);
    const CmosQState before = d.state();
    const RoiRect region{0, 0, 640, 480};
    camsim::Faults faults;
    faults.stall_request = 0x0B;
    cam->SetFaults(faults);
    (void)d.ApplyRoi(region);
    EXPECT_EQ(d.state().width, before.width);
    EXPECT_EQ(d.state().line, before.line);
    cam->SetFaults({});
    (void)d.ApplyRoi(region);
    const CmosQState after = d.state();
    EXPECT_TRUE(after.width != before.width || after.line != before.line) << "taken once the list succeeds";
    CloseRow();
  }
}

// ---- Frame byte counts -------------------------------------------------------------------

// A region of 100 x 100 on a row that counts the region's pixels in the pixel format's
// bytes, plus the frame record's trailer: the camera's frame of exactly that size is read.
TEST_F(CmosQDriverTest, FrameBytesFollowTheRegionPixelFormatAndTrailer) {
  struct Case {
    uint8_t format;
    uint32_t bytes;
  } cases[] = {{kFormatRaw12Pack, 15000}, {RAW10, 20000}, {kFormatRgb888, 30000}, {RAW8, 10000}};
  constexpr uint32_t kTrailer = 16;
  CmosQDriver& d = OpenRow("CmosQ07");
  ASSERT_EQ(d.StartCamera(0), S_OK);
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.format));
    // The camera sends the count as 8-bit rows of 100 bytes, then the trailer.
    camsim::FrameStream::Settings settings = SmallFrames({.width = c.bytes / 100, .height = 100});
    settings.frame.trailer.length = kTrailer;
    camsim::FrameStream stream(*cam, settings);
    ASSERT_GE(StartStreaming(d), 0);
    std::vector<uint8_t> buffer(c.bytes + kTrailer, 0);
    PlbFrame f;
    f.pixel_format = c.format;
    f.use_effective = 1;
    f.effective = {200, 100, 300, 200};
    f.trailer_length = kTrailer;
    f.data = buffer.data();
    const size_t mark = cam->trace().Mark();
    EXPECT_EQ(d.ReadFrame(f, 2592, 1944, nullptr), 1);
    const std::vector<camsim::Op> frames = cam->trace().Since(mark, camsim::OpKind::kFrame);
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.front().length, c.bytes + kTrailer);
    stream.Stop();
  }
}

// ---- Through the C API -------------------------------------------------------------------

class CmosQApiTest : public DriverCameraFixture {};

// A start whose stream-on request is refused fails, and no frame leaves the camera.
TEST_F(CmosQApiTest, CmosQ17StartFailsWhenItsStreamRequestIsRefused) {
  camsim::SimCamera* cam = nullptr;
  CameraHandle handle(nullptr, &Ostrel_Close);
  OpenThroughApi(CmosQRecordOf(CmosQKeyOf("CmosQ17")), "SIM-M0A12", cam, handle);
  ASSERT_TRUE(handle);
  camsim::Faults faults;
  faults.stall_request = 0x22;
  cam->SetFaults(faults);
  camsim::FrameStream stream(*cam);
  const size_t mark = cam->trace().Mark();
  EXPECT_LT(Ostrel_StartPullModeWithCallback(handle.get(), [](unsigned, void*) {}, nullptr), 0);
  EXPECT_EQ(cam->trace().CountSince(mark, camsim::OpKind::kFrame), 0u);
  handle.reset();
}

}  // namespace
}  // namespace ostrel::models::cmos_b
