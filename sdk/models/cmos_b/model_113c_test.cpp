// Cameras 113C and 3016: the FPGA generation thresholds, line lengths, exposure lines and
// the frame read's byte count as tables; on the simulated camera the open's identity
// and version word, the start at every index on both records and FPGA generations, the
// still switch's carried exposure, stop. Sensor registers show in the sensor space,
// camera registers in the register space.
#include "models/cmos_b/model_113c.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <tuple>
#include <vector>

#include "camsim/frame_stream.h"
#include "camsim/model_facts.h"
#include "models/frame/driver_test_support.h"
#include "models/common/variant_sim_test_support.h"

namespace ostrel::models::cmos_b {
namespace {

using camsim::Space;
using Write113C = std::tuple<Space, uint32_t, uint32_t>;
using Writes113C = std::vector<Write113C>;

// A version counts as new inside the half-open range from new_from up to, not including, old_from,
// so 0x0500 and 0x0FFF are its first and last members. The cases sit on both sides of each bound;
// 0xFFFF shows that a higher number does not mean a newer generation.
TEST(Model113CArithmetic, FpgaGenerationThresholds) {
  const std::pair<uint16_t, bool> cases[] = {
      {0x0000, false}, {0x04FF, false}, {0x0500, true}, {0x0501, true}, {0x0FFF, true}, {0x1000, false}, {0xFFFF, false}};
  // Both rows hold the same two bounds today, so one case list serves both; a row given its own
  // range needs its own list.
  for (const Row113C* row : {&RowCModel113C(), &RowCModel3016()}) {
    for (const auto& [version, fresh] : cases) {
      EXPECT_EQ(NewFpga113C(*row, version), fresh) << row->label << " version " << version;
    }
  }
}

// SpeedLine113C picks a base length from its tables and doubles it last, for deep samples on USB
// 2. 3016 at level 2, index 2 goes 2930 to 5860. The fallback 7440 for levels past 2 is doubled as
// well, hence 14880. An index of 7 is held at 2 and gives index 2's 2880.
TEST(Model113CArithmetic, LineLengthByModelLinkLevelIndexAndDepth) {
  const struct {
    Kind113C kind;
    bool usb3;
    uint16_t level;
    uint8_t index;
    bool deep;
    uint32_t line;
  } cases[] = {
      {Kind113C::k113C, true, 0, 0, false, 2880},  {Kind113C::k113C, true, 0, 0, true, 4080},
      {Kind113C::k113C, true, 2, 0, false, 930},   {Kind113C::k113C, true, 2, 0, true, 1350},
      {Kind113C::k113C, true, 1, 1, true, 1080},   // deep samples change only index 0 on USB 3
      {Kind113C::k113C, true, 1, 2, false, 2100},  {Kind113C::k113C, true, 0, 7, false, 2880},
      {Kind113C::k113C, false, 0, 0, false, 16000}, {Kind113C::k113C, false, 2, 2, false, 2600},
      {Kind113C::k113C, false, 1, 1, true, 9360},  // USB 2 deep: doubled
      {Kind113C::k113C, true, 3, 0, false, 7440},  {Kind113C::k113C, false, 3, 0, true, 14880},
      {Kind113C::k3016, true, 0, 0, false, 7440},  {Kind113C::k3016, true, 2, 1, false, 1548},
      {Kind113C::k3016, true, 1, 2, true, 2200},   {Kind113C::k3016, false, 0, 0, false, 24860},
      {Kind113C::k3016, false, 2, 2, true, 5860},  {Kind113C::k3016, true, 9, 1, false, 7440},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SpeedLine113C(c.kind, c.usb3, c.level, c.index, c.deep), c.line)
        << int(c.kind) << " usb3 " << c.usb3 << " level " << c.level << " index " << int(c.index) << " deep " << c.deep;
  }
}

TEST(Model113CArithmetic, ExposureLinesAndFrame) {
  // 113C takes the integer rule, which returns before the generation factor is chosen, so the
  // `true` here has no effect on the result.
  EXPECT_EQ(Lines113C(Kind113C::k113C, true, 10000, 930), 581u);
  // 10000 x 54 / 7440 is 72.58; adding 0.5 and truncating gives 73.
  EXPECT_EQ(Lines113C(Kind113C::k3016, true, 10000, 7440), 73u);   // new FPGA: 54
  // 10000 x 53.539 / 7440 is 71.96, which rounds to 72: the same time and line length differ by
  // one line between the generations.
  EXPECT_EQ(Lines113C(Kind113C::k3016, false, 10000, 7440), 72u);  // old FPGA: 53.539
  // The floating-point division by zero gives infinity, which the range check in Lines113C turns
  // into 0 before the cast to uint32_t.
  EXPECT_EQ(Lines113C(Kind113C::k3016, true, 10000, 0), 0u) << "a line length of 0 is no line count";
  // At index 0 the shutter value falls by one for each added line: in these three cases shutter
  // plus lines is 3620 (3547 + 73, 3548 + 72, 3039 + 581).
  EXPECT_EQ(ExposureOf113C(0, 73, FrameLimit113C(Kind113C::k3016)).shutter, 3547u);
  EXPECT_EQ(ExposureOf113C(0, 72, FrameLimit113C(Kind113C::k3016)).shutter, 3548u);
  EXPECT_EQ(ExposureOf113C(0, 581, FrameLimit113C(Kind113C::k113C)).shutter, 3039u);
  // 3016's frame holds 17 bits; 113C's runs on.
  const uint32_t long_lines = Lines113C(Kind113C::k3016, true, 20000000, 1548);
  // The frame is the line count plus 10, so from 0x1FFF5 lines on it reaches the 17-bit limit.
  // Here 20 s at line length 1548 gives 697674 lines, far past it; without this check the clamp
  // below could pass untested.
  ASSERT_GE(long_lines, 0x1FFF5u);
  EXPECT_EQ(ExposureOf113C(1, long_lines, FrameLimit113C(Kind113C::k3016)).frame, 0x1FFFFu);
  EXPECT_EQ(ExposureOf113C(1, long_lines, FrameLimit113C(Kind113C::k113C)).frame, long_lines + 10);
}

// Window113C and ReadoutMode113C answer an index past 2 with an empty list, where SpeedLine113C
// holds it at 2.
TEST(Model113CArithmetic, WindowsAndReadoutModes) {
  const auto fpga = [](const HwList& l) {
    std::vector<uint32_t> v;
    // Only the values are kept, in row order, so the expected lists read as width in units,
    // height, left and top for a window.
    for (const HwTriple& t : l.triples()) v.push_back(t.value);
    return v;
  };
  EXPECT_EQ(fpga(Window113C(Kind113C::k113C, true, 0)), (std::vector<uint32_t>{1158, 3488, 16, 86}));
  // The old FPGA's index 0 is cut in units of 8: 4632 / 8 = 579, and the left offset becomes 8
  // instead of 16.
  EXPECT_EQ(fpga(Window113C(Kind113C::k113C, false, 0)), (std::vector<uint32_t>{579, 3488, 8, 86}));
  // The unit of 8 is for index 0 alone: index 1 stays at 2320 / 4 = 580, and the 8 after the
  // height is that index's ordinary left offset.
  EXPECT_EQ(fpga(Window113C(Kind113C::k113C, false, 1)), (std::vector<uint32_t>{580, 1740, 8, 50}));
  EXPECT_EQ(fpga(Window113C(Kind113C::k3016, true, 2)), (std::vector<uint32_t>{384, 1160, 6, 36}));
  EXPECT_TRUE(Window113C(Kind113C::k3016, false, 0).triples().empty());
  EXPECT_TRUE(Window113C(Kind113C::k113C, true, 3).triples().empty());
  EXPECT_EQ(fpga(ReadoutMode113C(2)), (std::vector<uint32_t>{2, 4}));
  EXPECT_TRUE(ReadoutMode113C(3).triples().empty());
  const std::span<const uint16_t> start = CameraStartList3016(true);
  // The list is flat, register then value, so 20 words are 10 rows; words 10 and 11 are the sixth
  // row, the sample depth, the one place where the deep list differs.
  ASSERT_EQ(start.size(), 20u);
  EXPECT_EQ(start[10], 0x0200);
  EXPECT_EQ(start[11], 1);
}

// ---- On the simulated camera -------------------------------------------------------------

Writes113C WritesSince113C(camsim::SimCamera& cam, size_t mark) { return cam.trace().WritesSince(mark); }

struct Record113C {
  size_t record;
  const char* model;
  const Row113C& (*row)();
};
// Entries 0 and 2 are the USB 3 records and 1 and 3 their USB 2 twins; tests below pick them by
// position, so the order matters.
const Record113C kRecords113C[] = {{1041, "SIM-M113C", &RowCModel113C},
                                   {1042, "SIM-M113C-USB2", &RowCModel113C},
                                   {1171, "SIM-M3016", &RowCModel3016},
                                   {1172, "SIM-M3016-USB2", &RowCModel3016}};

// Each OpenOn plugs a fresh camera and builds a fresh driver, and Close takes both down, so one
// test can loop over records, versions and indexes without state carried over.
class Model113CSimTest : public ostrel::testing::DriverSimTest<CModel113C, Row113C> {
 protected:
  // The record's camera with its identity and version word answers replaced.
  HRESULT OpenOn(const Record113C& r, uint16_t version, uint16_t identity = 0x1200) {
    profile_ = *camsim::FindProfile(r.model);
    answers_.assign(profile_.responders.begin(), profile_.responders.end());
    // The answers are changed before the camera is plugged in, because the open reads both words
    // and the driver keeps the version from then on.
    for (camsim::Responder& a : answers_) {
      if (a.space == Space::kRegister && a.address == 0xFFFF) a.value = identity;
      if (a.space == Space::kRegister && a.address == 0xFEFF) a.value = version;
    }
    profile_.responders = answers_;
    cam = &sim.Plug(profile_);
    config = std::make_unique<Implcfg>("TestCam", "ini=" + (dir / "cam.ini").string());
    driver = std::make_unique<CModel113C>(r.row(), Models().at(r.record), config.get(), sim.Path(*cam));
    const HRESULT hr = driver->OpenUSB(nullptr);
    driver->m_status = S_OK;
    // The first-open step runs only after a successful open; the identity test uses the failing
    // path and still has to call Close.
    if (SUCCEEDED(hr)) driver->PlbFirstOpen2();
    return hr;
  }
  void Close() {
    // The driver goes first, while the camera it was opened on is still plugged in.
    driver.reset();
    sim.Unplug(*cam);
  }
  camsim::Profile profile_;
  std::vector<camsim::Responder> answers_;
};

TEST_F(Model113CSimTest, TheOpenKeepsTheVersionWordAndAWrongIdentityTimesOut) {
  for (const Record113C& r : {kRecords113C[0], kRecords113C[2]}) {
    SCOPED_TRACE(r.model);
    // 0x0FFF is the last version of the new generation, so this also shows that the word from the
    // open is what new_fpga() judges by.
    ASSERT_EQ(OpenOn(r, 0x0FFF), S_OK);
    uint16_t version = 0;
    EXPECT_EQ(driver->ReadFpgaVersion(&version), S_OK);
    EXPECT_EQ(version, 0x0FFF);
    EXPECT_TRUE(driver->new_fpga());
    Close();
    // The collector is created after the good open, so the count covers the failing open alone.
    const ostrel::testing::CollectedTrace lines;
    EXPECT_EQ(OpenOn(r, 0x0500, 0x1201), HRESULT(0x8007001F));
    EXPECT_EQ(lines.Count("OpenUSB: chipid timeout, chipid = 0x1201, id = 0x1200"), 1u);
    Close();
  }
}

// Every index on every record and both FPGA generations: the start's camera writes.
TEST_F(Model113CSimTest, StartAtEveryIndexRecordAndGeneration) {
  for (const Record113C& r : kRecords113C) {
    for (const uint16_t version : {uint16_t(0x0500), uint16_t(0x1000)}) {
      for (uint8_t index = 0; index < 3; ++index) {
        SCOPED_TRACE(::testing::Message() << r.model << " version " << version << " index " << int(index));
        ASSERT_EQ(OpenOn(r, version), S_OK);
        CModel113C& d = *driver;
        const bool is3016 = r.row().kind == Kind113C::k3016, fresh = version == 0x0500;
        // The level is set before the start because the forced speed inside the start reads
        // m_speed to choose the line length.
        d.m_speed = 1;
        const size_t mark = cam->trace().Mark();
        ASSERT_EQ(d.StartCamera(index), S_OK);
        const uint32_t line = SpeedLine113C(r.row().kind, d.usb3(), 1, index, false);
        EXPECT_EQ(d.line_length(), line);
        // Sensor table writes go to the sensor space, so this filter leaves the camera-side
        // sequence alone to compare.
        Writes113C cams = cam->trace().WritesSince(mark, Space::kRegister);
        // 113C's pipeline start switches the camera-side white balance and matrix on first.
        if (!is3016) {
          ASSERT_GE(cams.size(), 2u);
          EXPECT_EQ(Writes113C(cams.begin(), cams.begin() + 2),
                    (Writes113C{{Space::kRegister, 0xFC00, 1}, {Space::kRegister, 0xF800, 1}}));
          cams.erase(cams.begin(), cams.begin() + 2);
        }
        Writes113C want;
        if (is3016 && !fresh) {
          // These are the six writes of the camera start list; its other four rows are 0xFFFF
          // waits and never reach the camera.
          want = {{Space::kRegister, 0x1200, 1}, {Space::kRegister, 0x2000, 0}, {Space::kRegister, 0x1200, 2},
                  {Space::kRegister, 0x0200, 0}, {Space::kRegister, 0x0A00, 1},  {Space::kRegister, 0x0A00, 0}};
        } else {
          want = {{Space::kRegister, 0x1200, 1}, {Space::kRegister, 0x0200, 0}};
        }
        HwList camera_rows = ReadoutMode113C(index);
        // For 3016 on the old FPGA the window is empty, so only the two readout mode rows are
        // added.
        camera_rows.Append(Window113C(r.row().kind, fresh, index).triples());
        for (const HwTriple& t : camera_rows.triples()) want.emplace_back(Space::kRegister, t.reg, t.value);
        ASSERT_GE(cams.size(), want.size());
        // Only the beginning is compared in order; the speed and exposure writes that follow are
        // looked up instead.
        EXPECT_EQ(Writes113C(cams.begin(), cams.begin() + ptrdiff_t(want.size())), want);
        EXPECT_NE(std::find(cams.begin(), cams.end(), Write113C{Space::kRegister, 0x8000, line}), cams.end());
        const uint32_t run = !is3016 || fresh ? 0xFFFF : 1;
        if (is3016) {
          // 3016's start returns right after the stream write, so that write is the last one; 113C
          // goes on to its image processor, so there the stream write is only searched for.
          EXPECT_EQ(cams.back(), (Write113C{Space::kRegister, 0x0A00, run}));
        } else {
          // The stream, then the image processor on (0xF200 ... 0xF600).
          EXPECT_NE(std::find(cams.begin(), cams.end(), Write113C{Space::kRegister, 0x0A00, run}), cams.end());
          EXPECT_EQ(Reg(0xF400), 1u);
          EXPECT_EQ(Reg(0xF600), 1u);
        }
        // Counting from 0 takes in the open as well as the start.
        EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
        Close();
      }
    }
  }
}

// A failed first table ends the start: nothing of the sensor, mode or stream follows.
TEST_F(Model113CSimTest, AFailedFirstTableEndsTheStart) {
  for (const Record113C& r : {kRecords113C[0], kRecords113C[2]}) {
    SCOPED_TRACE(r.model);
    ASSERT_EQ(OpenOn(r, 0x0500), S_OK);
    const size_t mark = cam->trace().Mark();
    // 113C's pipeline start writes its processor's two enables before the tables.
    const uint32_t before = r.row().kind == Kind113C::k113C ? 2 : 0;
    // The fault lets `before` writes through and stalls the next one, the first row of the sensor
    // tables. Table failures end the start, unlike the mode and depth writes, whose results are
    // dropped.
    cam->SetFaults({.stall_next = 1, .stall_after = before});
    EXPECT_TRUE(FAILED(driver->StartCamera(0)));
    EXPECT_EQ(WritesSince113C(*cam, mark).size(), before);
    Close();
  }
}

// A still from index 2 to 0 carries 9 times the exposure at the level's own line length;
// its end applies the pipeline's exposure again.
TEST_F(Model113CSimTest, StillSwitchCarriesTheExposureByTheBinningFactors) {
  for (const Record113C& r : {kRecords113C[0], kRecords113C[2]}) {
    SCOPED_TRACE(r.model);
    ASSERT_EQ(OpenOn(r, 0x0500), S_OK);
    CModel113C& d = *driver;
    d.m_speed = 2;
    ASSERT_EQ(d.StartCamera(2), S_OK);
    // Read before the switch, since the expected still exposure is built from the pipeline's own
    // time.
    const uint32_t wanted = d.PlbGetExpoTime();
    ASSERT_EQ(d.SwitchStill(0, 1, 0), S_OK);
    // Both records are USB 3, hence the fixed `true`; level 2 at index 0 gives 930 for 113C and
    // 2480 for 3016.
    const uint32_t line = SpeedLine113C(r.row().kind, true, 2, 0, false);
    EXPECT_EQ(d.line_length(), line);
    const Exposure113C e =
        ExposureOf113C(0, Lines113C(r.row().kind, true, wanted * 9, line), FrameLimit113C(r.row().kind));
    EXPECT_EQ(cam->Register(Space::kSensor, 0x0064), e.shutter & 0x1FFF);
    EXPECT_EQ(Reg(0x5000), e.frame & 0xFFFF);
    EXPECT_EQ(Reg(0x0A00), 0xFFFFu);
    // The index stays 0, so the line length is unchanged and only the exposure falls back from 9
    // times to the pipeline's own.
    ASSERT_EQ(d.SwitchStill(0, 0, 0), S_OK);
    const Exposure113C back = ExposureOf113C(0, Lines113C(r.row().kind, true, wanted, line), FrameLimit113C(r.row().kind));
    EXPECT_EQ(cam->Register(Space::kSensor, 0x0064), back.shutter & 0x1FFF);
    const size_t mark = cam->trace().Mark();
    EXPECT_EQ(d.StopCamera(), S_OK);
    const Writes113C stop = WritesSince113C(*cam, mark);
    EXPECT_EQ(stop.back(), (Write113C{Space::kSensor, 0x0000, 0}));
    // 113C writes the frame output off twice, 3016 once; the sensor write then makes three or two.
    EXPECT_EQ(stop.size(), r.row().kind == Kind113C::k113C ? 3u : 2u);
    Close();
  }
}

// The byte count of one read: 3016's deep formats read the format's bytes plus the
// trailer and 52 (new FPGA) or 4 (old), not twice the frame; 113C sets its 52.
TEST_F(Model113CSimTest, FrameReadByteCounts) {
  const uint32_t w = 640, h = 480;
  const struct {
    const Record113C& r;
    uint16_t version;
    uint8_t format;
    uint32_t trailer_in;
    uint64_t bytes;
  } cases[] = {
      {kRecords113C[2], 0x0500, 0, 0, uint64_t(w) * h + 52},
      {kRecords113C[2], 0x0500, 0, 8, uint64_t(w) * h + 8 + 52},
      {kRecords113C[2], 0x0500, 2, 0, uint64_t(w) * h * 2 + 52},  // documented: (0 + 2wh) x 2 + 52
      {kRecords113C[2], 0x0500, 2, 8, uint64_t(w) * h * 2 + 8 + 52},
      {kRecords113C[3], 0x1000, 2, 0, uint64_t(w) * h * 2 + 4},
      {kRecords113C[3], 0x04FF, 0, 0, uint64_t(w) * h + 4},
      {kRecords113C[0], 0x0500, 2, 0, uint64_t(w) * h * 2 + 52},
      {kRecords113C[1], 0x1000, 0, 8, uint64_t(w) * h + 52},
  };
  // 3016 adds its own trailer to the request's: 640 x 480 deep with 8 comes to 614400 + 8 + 52 =
  // 614460. 113C replaces the request's, so 8 there still gives 307200 + 52 = 307252.
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.r.model << " version " << c.version << " format " << int(c.format));
    ASSERT_EQ(OpenOn(c.r, c.version), S_OK);
    PlbFrame probe;
    probe.pixel_format = c.format;
    probe.trailer_length = c.trailer_in;
    const std::optional<RawFrameSize> size = RawFrameBytes(probe, w, h, driver->FrameRead());
    ASSERT_TRUE(size.has_value());
    EXPECT_EQ(size->bytes, c.bytes);
    EXPECT_EQ(driver->FrameRead().still_reads, 2u);
    Close();
  }
}

TEST_F(Model113CSimTest, FramesOnTheSimulatedCamera) {
  for (const Record113C& r : {kRecords113C[0], kRecords113C[2]}) {
    SCOPED_TRACE(r.model);
    ASSERT_EQ(OpenOn(r, 0x0500), S_OK);
    CModel113C& d = *driver;
    ASSERT_EQ(d.StartCamera(0), S_OK);
    camsim::FrameStream stream(*cam);
    stream.Start();
    // The simulated camera must send as many bytes as the driver expects to read: 4632 x 3488 + 52
    // = 16156468.
    ASSERT_EQ(stream.FrameBytes(), size_t(4632) * 3488 + 52);
    std::vector<uint8_t> buffer(stream.FrameBytes(), 0);
    for (int i = 0; i < 2; ++i) {
      PlbFrame f;
      f.data = buffer.data();
      ASSERT_EQ(d.ReadFrame(f, 4632, 3488, nullptr), 1);
    }
    // The stream is stopped while its camera is still plugged in, before Close removes it.
    stream.Stop();
    Close();
  }
}

}  // namespace
}  // namespace ostrel::models::cmos_b
