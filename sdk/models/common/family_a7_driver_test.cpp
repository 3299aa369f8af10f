// Family A7's third board on its simulated cameras, both classes on both records (USB 3
// and USB 2): open with the version word, start at every resolution and depth with
// frames of the programmed window (20 rows after the picture) and the board's time
// stamps, speed, exposure and depth, a region, the single-frame trigger and the long
// exposure with its footer correction, the older trailer, reload, flush and realtime,
// cooling on the thermal model, stop, and what the camera can get wrong.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "base/log/trace_log.h"
#include "base/plbase/frame_step.h"
#include "camsim/sensor_personality.h"
#include "models/common/a7_first_sim_test.h"
#include "models/common/a7_rev3_sim_test.h"
#include "models/common/family_a7.h"
#include "models/common/sensor_window_sim_test.h"
#include "models/common/variant_sim_test_support.h"
#include "win/clock.h"

namespace ostrel::models::cooled_a {
namespace {

using camsim::OpKind;
using camsim::Space;
using group2::testing::WriteList;

// One simulated camera with the row its class is built from. The index points into the model list,
// and the tests use the link flag to choose expected line lengths.
struct Record {
  // This also becomes the suffix of the test name, where googletest accepts letters, digits and
  // underscores, hence M11F6_USB2 beside the hyphenated model string.
  const char* name;
  size_t record;
  const char* model;
  const A7Rev3Row* row;
  bool usb3;
};
// googletest finds this by argument-dependent lookup and prints the name in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const Record& r, std::ostream* out) {
  *out << r.name;
}

// The two classes differ by row and the two links by flag, so these four entries cover both in
// every combination.
const Record kRecords[] = {
    {"M11F6", 191, "SIM-M11F6", &kCTecA7MonoRev3, true},
    {"M11F6_USB2", 192, "SIM-M11F6-USB2", &kCTecA7MonoRev3, false},
    {"M11EA", 195, "SIM-M11EA", &kCTecA7ColorRev3, true},
    {"M11EA_USB2", 196, "SIM-M11EA-USB2", &kCTecA7ColorRev3, false},
};

constexpr uint8_t kDeepFormat = 2;  // two bytes per sample
// Rows a read carries after the picture. They appear in the window height register (3506 + 20 =
// 3526) and in the length of a frame transfer.
constexpr uint32_t kExtraRows = 20;
// One second above the 5 s limit at which a single frame becomes a long exposure.
constexpr uint32_t kLongExposure = 6000000;

using testing::kA7LongEndSensor;
using testing::kA7SingleFrameSensor;

// The family's fixture: the first board's with the cooler checks.
template <class Driver, class Row>
class A7SimTest : public testing::A7Rev3SimTest<Driver, Row> {
 protected:
  using Base = testing::A7Rev3SimTest<Driver, Row>;
  // At 20.0 degrees the reading is 200 tenths, primed while the cooler is off; a target
  // of -10.0 degrees settles; no heater; the fan stop switches the cooler off.
  void ExpectCoolingOnTheThermalModel(Driver& d) {
    // The order matters: the first reading must be taken while the cooler is still off, because
    // that is when the driver primes the thermometer.
    this->sim.Personality(*this->cam)->SetSensorTemperature(20.0);
    int16_t tenths = 0;
    size_t mark = this->cam->trace().Mark();
    ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
    EXPECT_EQ(tenths, 200);
    // Priming is two writes of 0 to 0x6000 ahead of the reading.
    EXPECT_EQ(this->ValuesOf(mark, 0x6000), (std::vector<uint32_t>{0, 0}));
    ASSERT_EQ(d.SetTECTarget(-100), S_OK);
    // Targets are tenths of a degree in two's complement, so -100 is stored as 0xFF9C.
    EXPECT_EQ(this->Reg(0x2600), uint32_t(uint16_t(-100)));
    ASSERT_EQ(d.SetTecEnable(1), S_OK);
    EXPECT_TRUE(d.cooler_on());
    // Ten minutes give the thermal model time to settle; a shorter wait could leave the reading
    // outside the tolerance of 5 tenths.
    win::SleepMs(600000);
    mark = this->cam->trace().Mark();
    ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
    EXPECT_NEAR(tenths, -100, 5);
    // With the cooler on, a reading must not write to 0x6000 at all.
    EXPECT_TRUE(this->ValuesOf(mark, 0x6000).empty());
    EXPECT_EQ(d.SetHeat(1), E_NOTIMPL);
    ASSERT_EQ(d.SetFanSpeed(0), S_OK);
    EXPECT_FALSE(d.cooler_on());
    EXPECT_EQ(this->Reg(0x2700), 0u);
    // Counting from 0 covers the whole session, so a single operation the simulator does not know
    // fails the test.
    EXPECT_EQ(this->cam->trace().CountSince(0, OpKind::kUnknown), 0u);
  }
};

class FamilyA7DriverTest : public A7SimTest<CTecA7Rev3, A7Rev3Row>,
                           public ::testing::WithParamInterface<Record> {
 protected:
  using Base = A7SimTest<CTecA7Rev3, A7Rev3Row>;

  CTecA7Rev3& OpenRecord() { return Open(GetParam().record, GetParam().model, *GetParam().row); }
  CTecA7Rev3& OpenWithAnswers(std::vector<camsim::Responder> answers) {
    return Base::OpenWithAnswers(GetParam().record, GetParam().model, *GetParam().row,
                                 std::move(answers));
  }
  void Stream() { stream_ = Base::Stream(); }
  std::vector<PlbFrame> Frames(CTecA7Rev3& d, size_t n, uint32_t w, uint32_t h, uint32_t bytes,
                               uint32_t trailer = 68, const RoiRect* window = nullptr) {
    return TrailerFrames(d, n, w, h, bytes, trailer, window);
  }
  WriteList SensorWrites(size_t mark) const { return Writes(mark, Space::kSensor); }
};

// The open proves the chip by 0xFFFF before it reads the version word at 0xFEFF; later behaviour
// such as the reload capability hangs on that word.
TEST_P(FamilyA7DriverTest, OpensOnTheChipIdAndKeepsTheVersionWord) {
  EXPECT_EQ((Models().at(GetParam().record)->info.flag & kFlagUsb3) != 0, GetParam().usb3);
  CTecA7Rev3& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFFFF), 1u);
  EXPECT_GE(Reads(0, 0xFEFF), 1u);
  uint16_t version = 0;
  ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
  EXPECT_EQ(version, 0x0300);
  EXPECT_EQ(d.GetCaps() & 0x1u, 0x1u);  // reload from 0x0300
  // Before a start there is no mode to take a line length from, so the state holds 6440, the value
  // that speeds past 3 also give.
  EXPECT_EQ(d.state().line_length.load(), 6440);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(FamilyA7DriverTest, StartsAtEveryResolutionAndDepthAndStreamsTheWindow) {
  struct Case {
    uint8_t index, format;
    uint32_t width, height, mode, binning, lines;
  };
  // The mode column is what 0x1200 receives first. Depth changes it at full resolution alone (1 or
  // 4); the binned indexes keep 2 and 3 at either depth, and 0x2000 takes the resolution index
  // itself.
  const Case cases[] = {{0, 0, 4640, 3506, 1, 0, 3526}, {0, kDeepFormat, 4640, 3506, 4, 0, 3526},
                        {1, 0, 2304, 1750, 2, 1, 1770}, {1, kDeepFormat, 2304, 1750, 2, 1, 1770},
                        {2, 0, 1536, 1160, 3, 2, 1180}, {2, kDeepFormat, 1536, 1160, 3, 2, 1180}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "index " << int(c.index) << " format " << int(c.format));
    CTecA7Rev3& d = OpenRecord();
    Stream();
    // The depth is derived from the pixel format, so the format has to be in place before the
    // start programs the window.
    d.m_pixel_format = c.format;
    const bool deep = c.format == kDeepFormat;
    ASSERT_EQ(d.PlbIsHighDepth(), deep);
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.StartCamera(c.index), S_OK);
    // The readout mode first, then the trigger's stop tables leave 5.
    const std::vector<uint32_t> modes = ValuesOf(mark, 0x1200);
    // This has to stop the test, because front() on an empty list would be undefined.
    ASSERT_FALSE(modes.empty());
    EXPECT_EQ(modes.front(), c.mode);
    // The register ends on 5 and not on the readout mode, since starting continuous video runs the
    // trigger's stop table afterwards.
    EXPECT_EQ(Reg(0x1200), 5u);
    EXPECT_EQ(Reg(0x2000), c.binning);
    EXPECT_EQ(Reg(0x0200), deep ? 1u : 0u);
    // This board counts columns in units of four pixels, so 4640 is written as 1160.
    EXPECT_EQ(Reg(0xA200), c.width / 4);
    EXPECT_EQ(Reg(0xA400), c.lines);
    EXPECT_EQ(Reg(0x5200), 1u);  // the gate open again
    EXPECT_EQ(Reg(0x0A00), 0xFFFFu);
    EXPECT_EQ(Reg(0xE800), 0x0014u);
    // The stream is enabled exactly once in a start; a second write would show up as a longer
    // list.
    EXPECT_EQ(ValuesOf(mark, 0xEE00), (std::vector<uint32_t>{1}));
    // The transfer registers must describe the same rows as 0xA400, extra rows included, or the
    // block count and the frame length would disagree.
    const A7LineTransfer t = A7LineTransferOf(c.width, c.lines, deep);
    EXPECT_EQ(Reg(0x5A00), t.word);
    EXPECT_EQ(Reg(0x5C00), t.low);
    EXPECT_EQ(Reg(0x5E00), t.high);
    // The record's speed (3) at this mode.
    const int32_t line = A7Rev3LineLength(3, {c.index, deep}, GetParam().usb3);
    // The register and the state member are checked together, because later exposure settings
    // divide by the member while the camera runs on the register.
    EXPECT_EQ(Reg(0x4200), uint32_t(line));
    EXPECT_EQ(d.state().line_length.load(), line);
    const std::vector<PlbFrame> frames = Frames(d, 3, c.width, c.height, deep ? 2 : 1);
    for (size_t i = 1; i < frames.size(); ++i) {
      // Consecutive numbers show that no frame was lost or delivered twice between the reads.
      EXPECT_EQ(frames[i].info.seq, frames[i - 1].info.seq + 1);
      EXPECT_EQ(frames[i].info.flag & 3u, 3u);
      // Ticks of 118.8 MHz through the divisor: one frame time apart (the simulator's
      // clock steps in milliseconds).
      EXPECT_NEAR(double(frames[i].info.timestamp - frames[i - 1].info.timestamp), FramePeriodUs(),
                  1000.0);
    }
    EXPECT_EQ(frames[0].trailer_length, 68u);
    for (const camsim::Op& op : cam->trace().Since(mark, OpKind::kFrame)) {
      // At full resolution with 8 bits this is 4640 * 3526 + 68 = 16360708 bytes: picture, extra
      // rows, then the trailer.
      EXPECT_EQ(op.length, size_t(c.width) * (c.height + kExtraRows) * (deep ? 2 : 1) + 68);
    }
    d.StopCamera();
    EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
    // Tear-down runs against the order of set-up: the stream, the driver, then the camera. The
    // next pass then opens a fresh camera with an empty trace.
    stream_.reset();
    driver.reset();
    sim.Unplug(*cam);
  }
}

TEST_P(FamilyA7DriverTest, SpeedExposureGainAndBlackLevelWriteTheirRegisters) {
  CTecA7Rev3& d = OpenRecord();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  // Level 4 lies past the four regular speeds and must still write a usable length, the 6440
  // fallback.
  for (const uint16_t level : {uint16_t(0), uint16_t(1), uint16_t(2), uint16_t(3), uint16_t(4)}) {
    SCOPED_TRACE(level);
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SetSpeed(level, true), S_OK);
    const int32_t line = A7Rev3LineLength(level, {0, false}, GetParam().usb3);
    // The list comparison also fixes the number of writes: one change of speed writes the line
    // length once.
    EXPECT_EQ(ValuesOf(mark, 0x4200), (std::vector<uint32_t>{uint32_t(line)}));
  }
  // The loop leaves the camera at level 4, so the speed is set back before the exposure numbers
  // below, which assume speed 0.
  ASSERT_EQ(d.SetSpeed(0, true), S_OK);
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(1000), S_OK);
  // 27 lines at 1980 ticks (USB 3), 2 at 23760 (USB 2), over the 3506-row window.
  const uint32_t lines = GetParam().usb3 ? 27 : 2;
  // The sensor gets the shutter, not the line count: 3809 - 27 = 3782 on USB 3 and 3809 - 2 = 3807
  // on USB 2, with the high half in 0x56 and the low half in 0x57.
  EXPECT_EQ(SensorWrites(mark), (WriteList{{0x56, 0}, {0x57, 3809 - lines}}));
  // The frame length is split the same way over 0x4000 and 0x4100. It is the base 3506 + 303 on
  // both links, since neither line count stretches it.
  EXPECT_EQ(Writes(mark), (WriteList{{0x4000, 0}, {0x4100, 3809}}));
  size_t m = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(100), S_OK);
  // 100 % at 8 bits is -9 dB, which is the floor code 160.
  EXPECT_EQ(SensorWrites(m), (WriteList{{0x52, 160}, {0x54, 0x100}}));
  m = cam->trace().Mark();
  ASSERT_EQ(d.SetBlackLevel(40), S_OK);
  // A level of 40 at 8 bits is shifted to 160, and the same value goes to both registers.
  EXPECT_EQ(SensorWrites(m), (WriteList{{0x1CC, 160}, {0x2CC, 160}}));
}

TEST_P(FamilyA7DriverTest, DepthChangeAtEachIndexRewritesTheWindowBehindTheGate) {
  for (const uint8_t index : {uint8_t(0), uint8_t(1)}) {
    SCOPED_TRACE(int(index));
    CTecA7Rev3& d = OpenRecord();
    ASSERT_EQ(d.StartCamera(index), S_OK);
    // Changing the format alone writes nothing; SetHighBitDepth carries the change to the camera
    // and needs the new format to be there already.
    d.m_pixel_format = kDeepFormat;
    const size_t mark = cam->trace().Mark();
    d.SetHighBitDepth(true);
    const std::vector<uint32_t> gate = ValuesOf(mark, 0x5200);
    // Both front() and back() are read below, and at least two writes are needed for a gate that
    // closes and opens again.
    ASSERT_GE(gate.size(), 2u);
    // The gate must close first and open last, so that the window and depth change while no data
    // passes through the camera's memory.
    EXPECT_EQ(gate.front(), 0u);
    EXPECT_EQ(gate.back(), 1u);
    EXPECT_EQ(Reg(0x0200), 1u);
    // A quarter of the width again: 4640 / 4 = 0x488 and 2304 / 4 = 0x240.
    EXPECT_EQ(Reg(0xA200), index == 0 ? 0x0488u : 0x0240u);
    EXPECT_EQ(Reg(0x0A00), 0xFFFFu);
    EXPECT_EQ(StreamResets(mark), 3u);
    // The full-resolution change re-programs the readout mode; the binned one restarts
    // video through the trigger, whose stop table leaves mode 5.
    EXPECT_EQ(ValuesOf(mark, 0x1200), (std::vector<uint32_t>{index == 0 ? 4u : 5u}));
    driver.reset();
    sim.Unplug(*cam);
  }
}

TEST_P(FamilyA7DriverTest, RegionIsAlignedAndStreamedAtItsSize) {
  CTecA7Rev3& d = OpenRecord();
  Stream();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  // The alignment is a separate step from the write. The left edge falls to a multiple of 24, the
  // top to an even row, and both sides grow to 240.
  const RoiRect r = d.AlignRoi({10, 11, 30, 31});
  EXPECT_EQ(r, (RoiRect{0, 10, 240, 250}));
  const size_t mark = cam->trace().Mark();
  d.WriteRoiRegisters(r);
  EXPECT_EQ(Reg(0xA200), 60u);
  EXPECT_EQ(Reg(0xA400), 260u);
  // The column offset is 13 plus left / 4, so a left edge of 0 gives 13. The vertical start in
  // 0xA800 keeps its usual 0x14, because the top edge goes to the sensor registers checked next.
  EXPECT_EQ(Reg(0xA600), 13u);
  EXPECT_EQ(Reg(0xA800), 0x14u);
  EXPECT_EQ(Sensor(0x2DC, mark), 45u);
  EXPECT_EQ(Sensor(0x2DD, mark), 300u);
  EXPECT_EQ(Sensor(0x209, mark), 320u);
  // The aligned region is passed as the window, so the frame step expects 240 x 240 pictures and
  // not full frames.
  const std::vector<PlbFrame> frames = Frames(d, 2, 240, 240, 1, 68, &r);
  EXPECT_EQ(frames[1].info.seq, frames[0].info.seq + 1);
  // All zero stands for the whole frame of the index.
  d.WriteRoiRegisters({0, 0, 0, 0});
  EXPECT_EQ(Reg(0xA200), 4640u / 4);
  EXPECT_EQ(Reg(0xA400), 3526u);
  // At full depth there is no region.
  d.m_pixel_format = kDeepFormat;
  // The same request that gave a region at 8 bits now returns the whole frame, since AlignRoi
  // looks at the current format.
  EXPECT_EQ(d.AlignRoi({10, 11, 30, 31}), (RoiRect{0, 0, 4640, 3506}));
}

TEST_P(FamilyA7DriverTest, SingleFrameTriggerAndCountsTheCameraCannotTake) {
  CTecA7Rev3& d = OpenRecord();
  // The trigger mode is set before the start, because it decides whether the window writer
  // restarts continuous video.
  d.m_trigger_mode = 1;
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_EQ(d.SetExpoTime(5000000), S_OK);  // 5 s is still an ordinary frame
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(1), S_OK);
  // An ordinary single frame stops the trigger and then writes the count, without touching window
  // or timing registers.
  EXPECT_EQ(Writes(mark), (WriteList{{0x0A00, 0}, {0x0A00, 1}}));
  EXPECT_EQ(SensorWrites(mark), kA7SingleFrameSensor);
  EXPECT_FALSE(d.state().long_mode.load());
  // One microsecond more enters the long mode; the next short frame leaves it.
  ASSERT_EQ(d.SetExpoTime(5000001), S_OK);
  ASSERT_EQ(d.SoftwareTrigger(1), S_OK);
  EXPECT_TRUE(d.state().long_mode.load());
  ASSERT_EQ(d.SetExpoTime(5000000), S_OK);
  ASSERT_EQ(d.SoftwareTrigger(1), S_OK);
  // Leaving the long mode is part of the next short trigger; setting a shorter exposure is not
  // enough by itself.
  EXPECT_FALSE(d.state().long_mode.load());
  // A count the board cannot run: refused, nothing written, at any exposure.
  for (const uint32_t exposure : {1000u, kLongExposure}) {
    ASSERT_EQ(d.SetExpoTime(exposure), S_OK);
    mark = cam->trace().Mark();
    // This board runs a count of 1, continuous or stop. The check must come before any write, or a
    // refused call would still have stopped the camera.
    EXPECT_EQ(d.SoftwareTrigger(3), E_INVALIDARG) << exposure;
    EXPECT_EQ(d.SoftwareTrigger(2), E_INVALIDARG) << exposure;
    EXPECT_EQ(cam->trace().CountSince(mark, OpKind::kRegisterWrite), 0u) << exposure;
  }
  // Continuous: the stop table, the window (in trigger mode it leaves the trigger
  // stopped), then the count.
  ASSERT_EQ(d.SetExpoTime(1000), S_OK);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
  const WriteList w = Writes(mark);
  // Four writes of the stop table are copied below, plus at least the final count.
  ASSERT_GE(w.size(), 5u);
  EXPECT_EQ(WriteList(w.begin(), w.begin() + 4),
            (WriteList{{0x0A00, 0}, {0xB600, 0}, {0xE600, 1}, {0x1200, 5}}));
  EXPECT_EQ(w.back(), (std::pair<uint32_t, uint32_t>{0x0A00, 0xFFFF}));
  // Stop in video mode: the window writer restarts the continuous trigger.
  d.m_trigger_mode = 0;
  // A count of 0 means stop, yet video mode ends with 0xFFFF in the trigger register because
  // rewriting the window restarts it.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0), S_OK);
  EXPECT_EQ(Writes(mark).back(), (std::pair<uint32_t, uint32_t>{0x0A00, 0xFFFF}));
}

TEST_P(FamilyA7DriverTest, LongExposureFrameArrivesWithItsStartCorrectedAndTheEndList) {
  // Each row pairs a footer value with the rows the frame start must move by, taken from the third
  // board's rule: 15 - 12 = 3 at 8 bits, and nothing from 13 on.
  struct Case {
    uint8_t format;
    uint16_t footer;
    uint32_t skipped_rows;
  };
  // Footer 0 at full depth: 17 rows; at 8 bits 15; 13 or more: none.
  for (const Case& c : {Case{kDeepFormat, 0, 17}, Case{0, 0, 15}, Case{0, 12, 3},
                        Case{kDeepFormat, 13, 0}, Case{0, 0xFFFF, 0}}) {
    SCOPED_TRACE(::testing::Message() << "format " << int(c.format) << " footer " << c.footer);
    // Both footer registers answer the same value, so the pointer check does not depend on which
    // one is read; the read count further down tells them apart.
    CTecA7Rev3& d =
        OpenWithAnswers({{Space::kRegister, 0xE200, camsim::ResponderKind::kConstant, c.footer},
                         {Space::kRegister, 0xE400, camsim::ResponderKind::kConstant, c.footer}});
    Stream();
    const bool deep = c.format == kDeepFormat;
    d.m_pixel_format = c.format;
    d.m_trigger_mode = 1;
    ASSERT_EQ(d.StartCamera(0), S_OK);
    ASSERT_EQ(d.SetExpoTime(kLongExposure), S_OK);
    size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SoftwareTrigger(1), S_OK);
    EXPECT_TRUE(d.state().long_mode.load());
    // The long window (vertical start 8), the long line length, then the count.
    EXPECT_EQ(ValuesOf(mark, 0xA800), (std::vector<uint32_t>{8}));
    // The speed's line length around the long one, which the member does not keep.
    const uint32_t line = uint32_t(d.state().line_length.load());
    // The speed's line length comes first, then the long one for the mode, then the speed's again.
    // The last write matters because the state member still holds the speed's length and must
    // match the register.
    EXPECT_EQ(ValuesOf(mark, 0x4200), (std::vector<uint32_t>{line, deep ? 1320u : 660u, line}));
    EXPECT_EQ(Writes(mark).back(), (std::pair<uint32_t, uint32_t>{0x0A00, 1}));
    // This flag in 0xB600 is raised for the long exposure; the stop table writes it back to 0.
    EXPECT_EQ(Reg(0xB600), 1u);
    // A second long trigger re-arms without the window.
    mark = cam->trace().Mark();
    ASSERT_EQ(d.SoftwareTrigger(1), S_OK);
    // The long window is still loaded, so a second trigger must not program it again.
    EXPECT_TRUE(ValuesOf(mark, 0xA800).empty());

    mark = cam->trace().Mark();
    const uint32_t bytes = deep ? 2 : 1;
    const std::vector<PlbFrame> frames = Frames(d, 1, 4640, 3506, bytes);
    // The correction moves the data pointer and copies nothing. With 17 rows at two bytes a sample
    // it is 17 * 4640 * 2 = 157760 bytes into the buffer.
    EXPECT_EQ(frames[0].data, buffer_.data() + size_t(c.skipped_rows) * 4640 * bytes);
    EXPECT_EQ(Reads(mark, deep ? 0xE400 : 0xE200), 2u);  // one read is two requests
    // Handling the frame also ends the exposure: the trigger is stopped here and the sensor's end
    // list follows, so no separate stop call is needed.
    EXPECT_EQ(Writes(mark), (WriteList{{0x0A00, 0}}));
    EXPECT_EQ(SensorWrites(mark), kA7LongEndSensor);
    EXPECT_TRUE(d.state().long_mode.load());  // until the next stop, short trigger or window
    // A short single frame leaves the mode first.
    ASSERT_EQ(d.SetExpoTime(1000), S_OK);
    mark = cam->trace().Mark();
    ASSERT_EQ(d.SoftwareTrigger(1), S_OK);
    EXPECT_FALSE(d.state().long_mode.load());
    // A single 5 shows that the stop table ran once on the way out of the long mode.
    EXPECT_EQ(ValuesOf(mark, 0x1200), (std::vector<uint32_t>{5}));
    // The normal vertical start replaces the 8 of the long window. Without this write, short
    // frames would be read at the long exposure's position.
    EXPECT_EQ(ValuesOf(mark, 0xA800), (std::vector<uint32_t>{deep ? 0x16u : 0x14u}));
    stream_.reset();
    driver.reset();
    sim.Unplug(*cam);
  }
}

// A footer read the camera refuses must not shift a good frame: the data start stays,
// the failure is logged at error level, and the end list still stops the long exposure.
TEST_P(FamilyA7DriverTest, AFailedFooterReadLeavesTheDataStart) {
  for (const uint8_t format : {uint8_t(0), kDeepFormat}) {  // 0xE200 and 0xE400
    SCOPED_TRACE(int(format));
    CTecA7Rev3& d = OpenRecord();
    Stream();
    // The helper arms a long frame whose register reads are refused and returns the mark from
    // which the end list is checked.
    const size_t mark = ArmALongFrameRefusingReads(d, format);
    // The collector has to exist before the frame is read, since the line it counts is written
    // during that read.
    const ostrel::testing::CollectedTrace lines;
    g_private_flag.store(kFlagLevelError);  // error lines only: a line that shows up is one
    const std::vector<PlbFrame> frames = Frames(d, 1, 4640, 3506, format == kDeepFormat ? 2 : 1);
    // Without a footer the safe assumption is no shift at all: the start stays at the first byte
    // of the buffer.
    EXPECT_EQ(frames[0].data, buffer_.data());
    EXPECT_EQ(lines.Count("DataProcess_PSV: footer read failed"), 1u);
    EXPECT_EQ(lines.Count("footer = "), 0u);
    EXPECT_EQ(Writes(mark), (WriteList{{0x0A00, 0}}));
    // The end list must not depend on the footer read, or a refused read would leave the long
    // exposure running.
    EXPECT_EQ(SensorWrites(mark), kA7LongEndSensor);
    stream_.reset();
    driver.reset();
    sim.Unplug(*cam);
  }
}

TEST_P(FamilyA7DriverTest, OlderFirmwareSendsTheShortTrailerWithoutReload) {
  ExpectOlderFirmwareSendsTheShortTrailer(GetParam().record, GetParam().model, *GetParam().row);
}

TEST_P(FamilyA7DriverTest, ReloadFlushAndRealtime) {
  CTecA7Rev3& d = OpenRecord();
  size_t mark = cam->trace().Mark();
  // The pulse is 0 then 1 on 0x5F00. Video mode writes the 0 alone, while trigger mode writes
  // both.
  ASSERT_EQ(d.ReloadSensor(), S_OK);  // video mode: the first half of the pulse
  EXPECT_EQ(Writes(mark), (WriteList{{0x5F00, 0}}));
  d.m_trigger_mode = 1;
  mark = cam->trace().Mark();
  ASSERT_EQ(d.ReloadSensor(), S_OK);
  EXPECT_EQ(Writes(mark), (WriteList{{0x5F00, 0}, {0x5F00, 1}}));
  // A refused first write: the monochrome board answers it, the colour board goes on.
  camsim::Faults faults;
  // One stalled transfer hits the first write of the next call; the one after it goes through
  // again.
  faults.stall_next = 1;
  cam->SetFaults(faults);
  mark = cam->trace().Mark();
  const HRESULT hr = d.ReloadSensor();
  // The row decides. When the call stops at the failure no write is recorded. When it goes on, the
  // refused 0 is missing from the trace and the 1 remains, with S_OK as the answer.
  if (GetParam().row->reload_stops_at_failure) {
    EXPECT_TRUE(FAILED(hr));
    EXPECT_TRUE(Writes(mark).empty());
  } else {
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(Writes(mark), (WriteList{{0x5F00, 1}}));
  }
  mark = cam->trace().Mark();
  ASSERT_EQ(d.DdrFlush(), S_OK);
  // A flush closes and reopens the gate and resets the stream once, so that no part of an old
  // frame stays queued on either side.
  EXPECT_EQ(Writes(mark), (WriteList{{0x5200, 0}, {0x5200, 1}}));
  EXPECT_EQ(StreamResets(mark), 1u);
  ASSERT_EQ(d.SetRealtime(1), S_OK);
  EXPECT_EQ(Reg(0x5100), 1u);
}

TEST_P(FamilyA7DriverTest, CoolerFanAndTemperatureOnTheThermalModel) {
  CTecA7Rev3& d = OpenRecord();
  ExpectCoolingOnTheThermalModel(d);
  // A refused priming write answers E_FAIL and leaves the reading.
  camsim::Faults faults;
  // The helper left the cooler off, so the next reading starts with a priming write, and that is
  // the transfer that stalls.
  faults.stall_next = 1;
  cam->SetFaults(faults);
  // A value no reading here would produce, so an untouched output can be told from a written one.
  int16_t tenths = 7;
  EXPECT_EQ(d.GetTemperature(&tenths), E_FAIL);
  EXPECT_EQ(tenths, 7);
}

// A camera that refuses the cooler's switch-on write: the failure comes back and the
// cooler flag stays clear, so the next reading primes the thermometer again.
TEST_P(FamilyA7DriverTest, ARefusedCoolerSwitchIsReturnedAndLeavesTheFlagClear) {
  // The register passed is the priming one: if the flag had been set despite the refusal, the next
  // reading would skip those writes.
  ExpectARefusedCoolerSwitchLeavesTheFlagClear(OpenRecord(), 0x6000);
}

TEST_P(FamilyA7DriverTest, StopsTheTriggerAndTheSensor) {
  ExpectStopsTheTriggerAndTheSensor(OpenRecord());
}

TEST_P(FamilyA7DriverTest, AChipIdThatNeverComesFailsTheOpenWithoutASensorWrite) {
  // The open gives up with 0x8007001F, the Windows general device failure (31) as an HRESULT, once
  // the expected chip id does not come.
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, *GetParam().row, 0x1201, 0xFFFF),
            HRESULT(0x8007001F));
  // Nothing may be written before the chip is known, because the start-up lists fit this sensor
  // only.
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kRegisterWrite), 0u);
  // The version word comes after the chip id, so a failed open never gets as far as reading it.
  EXPECT_EQ(Reads(0, 0xFEFF), 0u);
}

INSTANTIATE_TEST_SUITE_P(Records, FamilyA7DriverTest, ::testing::ValuesIn(kRecords),
                         [](const ::testing::TestParamInfo<Record>& info) {
                           // The generator replaces googletest's numeric suffix, so a failing case
                           // names its camera.
                           return std::string(info.param.name);
                         });

// ---- The first board ----

struct FirstRecord {
  // As with the third board's records, this string ends up in the test name and must stay within
  // letters, digits and underscores.
  const char* name;
  size_t record;
  const char* model;
  const A7FirstRow* row;
  bool usb3;
};
void PrintTo(const FirstRecord& r, std::ostream* out) {
  *out << r.name;
}

// The first board's two rows, again on both links. They are tested by their own class since the
// registers, the footer source and the trigger counts differ.
const FirstRecord kFirstRecords[] = {
    {"M106D", 189, "SIM-M106D", &kCTecA7Mono, true},
    {"M106D_USB2", 190, "SIM-M106D-USB2", &kCTecA7Mono, false},
    {"M106B", 193, "SIM-M106B", &kCTecA7Color, true},
    {"M106B_USB2", 194, "SIM-M106B-USB2", &kCTecA7Color, false},
};

class FamilyA7FirstDriverTest : public A7SimTest<CTecA7, A7FirstRow>,
                                public ::testing::WithParamInterface<FirstRecord> {
 protected:
  CTecA7& OpenRecord() { return Open(GetParam().record, GetParam().model, *GetParam().row); }
  // Counts vendor requests with code 0x01 and the given step value. These steps are not register
  // writes, so the write lists do not show them.
  size_t LegacySteps(size_t mark, uint32_t step) const {
    size_t n = 0;
    for (const camsim::Op& op : cam->trace().Since(mark, OpKind::kVendorRequest)) {
      // The comparison adds 1 or 0, so the loop counts matches without a branch.
      n += op.request == 0x01 && op.wire_value == step;
    }
    return n;
  }
};

TEST_P(FamilyA7FirstDriverTest, OpensOnTheChipIdAlone) {
  EXPECT_EQ((Models().at(GetParam().record)->info.flag & kFlagUsb3) != 0, GetParam().usb3);
  CTecA7& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFFFF), 1u);
  EXPECT_EQ(Reads(0, 0xFEFF), 0u);  // no version word on this board
  // Bit 0 stood for reload on the third board; here it must be clear together with bit 4.
  EXPECT_EQ(d.GetCaps() & 0x11u, 0u);
  EXPECT_EQ(d.state().line_length.load(), 6440);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(FamilyA7FirstDriverTest, StartsAtEveryResolutionAndDepthAndStreamsTheMode) {
  // The opener is a lambda because the helper opens a new driver for each mode. The first hook
  // adds nothing on this board, and the second stops the camera at the end of a pass.
  ExpectStartsEveryMode([this]() -> CTecA7& { return OpenRecord(); }, GetParam().usb3,
                        [](CTecA7&, bool) {}, [](CTecA7& d, bool, size_t) { d.StopCamera(); });
}

TEST_P(FamilyA7FirstDriverTest, ExposureGainAndSpeed) {
  CTecA7& d = OpenRecord();
  ExpectExposureAndGainAtSpeed0(d, GetParam().usb3);
}

TEST_P(FamilyA7FirstDriverTest, RegionIsAlignedAndStreamedAtItsSize) {
  ExpectRegionStreamedAtItsSize(OpenRecord());
}

TEST_P(FamilyA7FirstDriverTest, DepthChangeAtABinnedIndexWritesOnlyDepthAndSpeed) {
  CTecA7& d = OpenRecord();
  ASSERT_EQ(d.StartCamera(1), S_OK);
  d.m_pixel_format = kDeepFormat;
  size_t mark = cam->trace().Mark();
  d.SetHighBitDepth(true);
  const uint32_t line = uint32_t(A7FirstLineLength(3, {1, true}, GetParam().usb3));
  // A binned depth change leaves window, gate and trigger alone: depth, line length (in 0x8000 on
  // this board) and the timing that follows from it. The expected values for 0x4000 and 0x5000 are
  // read back from the registers, so this line fixes their place in the order and that they are
  // written once.
  EXPECT_EQ(Writes(mark),
            (WriteList{{0x0200, 1}, {0x8000, line}, {0x4000, Reg(0x4000)}, {0x5000, Reg(0x5000)}}));
  // Steps 0 and 3 go out once each around the change, seen here because they are vendor requests.
  EXPECT_EQ(LegacySteps(mark, 0), 1u);
  EXPECT_EQ(LegacySteps(mark, 3), 1u);
  // At full resolution the sensor restarts in the new mode and runs again.
  driver.reset();
  // A second camera is used for the full-resolution half, so the trace and registers of the binned
  // half cannot leak into it.
  sim.Unplug(*cam);
  CTecA7& full = OpenRecord();
  ASSERT_EQ(full.StartCamera(0), S_OK);
  full.m_pixel_format = kDeepFormat;
  mark = cam->trace().Mark();
  full.SetHighBitDepth(true);
  EXPECT_EQ(ValuesOf(mark, 0x1200).front(), 4u);
  // The first board counts columns by eight pixels: 4640 / 8 = 580 = 0x244, half the third board's
  // value for the same width.
  EXPECT_EQ(Reg(0xA200), 0x0244u);
  EXPECT_EQ(Reg(0x0A00), 0xFFFFu);
  EXPECT_FALSE(full.state().long_mode.load());
}

TEST_P(FamilyA7FirstDriverTest, CountedTriggerUpTo5SecondsAndTheLongSingleFrameAbove) {
  CTecA7& d = OpenRecord();
  d.m_trigger_mode = 1;
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_EQ(d.SetExpoTime(5000000), S_OK);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);  // an ordinary trigger counts frames
  // Unlike the third board, this one takes a count of 3 for an ordinary exposure and writes it
  // straight to the trigger register.
  EXPECT_EQ(Writes(mark), (WriteList{{0x0A00, 0}, {0x0A00, 3}}));
  EXPECT_EQ(SensorWrites(mark), (WriteList{{0x0A, 1}}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
  // The stop ends with continuous, then the count's steps: sensor 0x0A = 1, 0x0A00 = 0,
  // 0x0A00 = 0xFFFF, in this order across both spaces.
  const auto ops = cam->trace().Since(mark, OpKind::kRegisterWrite);
  // The iterator below starts four from the end, so a shorter list must stop the test first.
  ASSERT_GE(ops.size(), 4u);
  // The space is kept in the tuple because Writes() returns one space at a time and would lose the
  // order between the sensor and the camera registers.
  std::vector<std::tuple<Space, uint32_t, uint32_t>> last;
  for (auto op = ops.end() - 4; op != ops.end(); ++op) last.emplace_back(op->space, op->address, op->value);
  EXPECT_EQ(last, (std::vector<std::tuple<Space, uint32_t, uint32_t>>{{Space::kRegister, 0x0A00, 0xFFFF},
                                                                    {Space::kSensor, 0x0A, 1},
                                                                    {Space::kRegister, 0x0A00, 0},
                                                                    {Space::kRegister, 0x0A00, 0xFFFF}}));
  // Above 5 s: one frame only; any other count is refused with nothing written.
  ASSERT_EQ(d.SetExpoTime(5000001), S_OK);
  mark = cam->trace().Mark();
  // The same count that passed at exactly 5 s is refused one microsecond later, so the check
  // depends on the exposure and not on the count alone.
  EXPECT_EQ(d.SoftwareTrigger(3), E_INVALIDARG);
  EXPECT_EQ(cam->trace().CountSince(mark, OpKind::kRegisterWrite), 0u);
  ASSERT_EQ(d.SoftwareTrigger(1), S_OK);
  EXPECT_TRUE(d.state().long_mode.load());
  EXPECT_EQ(ValuesOf(mark, 0xA800), (std::vector<uint32_t>{0x0C}));  // the long window
  const uint32_t line = uint32_t(d.state().line_length.load());
  // As on the third board, the long line length of 660 stands between two writes of the speed's
  // own, here through 0x8000.
  EXPECT_EQ(ValuesOf(mark, 0x8000), (std::vector<uint32_t>{line, 660, line}));
  EXPECT_EQ(Writes(mark).back(), (std::pair<uint32_t, uint32_t>{0x0A00, 1}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(1), S_OK);
  EXPECT_TRUE(ValuesOf(mark, 0xA800).empty());  // re-armed without the window
  // Stop: the normal window again and the mode left.
  ASSERT_EQ(d.SoftwareTrigger(0), S_OK);
  EXPECT_FALSE(d.state().long_mode.load());
  // The long window had set the vertical start to 0x0C; the stop has to bring back 0x1A, or later
  // short frames would use the wrong rows.
  EXPECT_EQ(Reg(0xA800), 0x1Au);
}

TEST_P(FamilyA7FirstDriverTest, LongFrameFooterInTheTrailerMovesTheStartWithinTheRowsAfter) {
  // Here the footer travels in the frame's trailer instead of a register, so the helper needs just
  // an opener and no prepared register answers.
  ExpectLongFrameFooters([this]() -> CTecA7& { return OpenRecord(); });
}

TEST_P(FamilyA7FirstDriverTest, StopsTheTriggerAndTheSensor) {
  ExpectStopsTheTriggerAndTheSensor(OpenRecord());
}

TEST_P(FamilyA7FirstDriverTest, CoolerFanAndTemperatureOnTheThermalModel) {
  ExpectCoolingOnTheThermalModel(OpenRecord());
}

TEST_P(FamilyA7FirstDriverTest, ACoolerOrThermometerTheCameraRefusesIsAnswered) {
  CTecA7& d = OpenRecord();
  // The refused switch comes first and must leave the flag clear, since the second helper goes on
  // with the same driver.
  ExpectARefusedCoolerSwitchLeavesTheFlagClear(d, 0x6000);
  ExpectAnUnreadableTemperatureLeavesTheValue(d);
}

TEST_P(FamilyA7FirstDriverTest, AChipIdThatNeverComesFailsTheOpenWithoutASensorWrite) {
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, *GetParam().row, 0x1201, 0xFFFF),
            HRESULT(0x8007001F));
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kRegisterWrite), 0u);
}

INSTANTIATE_TEST_SUITE_P(Records, FamilyA7FirstDriverTest, ::testing::ValuesIn(kFirstRecords),
                         [](const ::testing::TestParamInfo<FirstRecord>& info) {
                           return std::string(info.param.name);
                         });

// ---- The second colour variant ----

struct RecordB {
  // This record has no row member: both cameras of this variant use the same one, kCTecA7ColorB.
  const char* name;
  size_t record;
  const char* model;
  bool usb3;
};
void PrintTo(const RecordB& r, std::ostream* out) {
  *out << r.name;
}
const RecordB kRecordsB[] = {{"M11E0", 197, "SIM-M11E0", true},
                             {"M11E0_USB2", 198, "SIM-M11E0-USB2", false}};

// This variant carries 12 rows after the picture where the other boards carry 20, and its frames
// end in 12 bytes of trailer.
constexpr uint32_t kRowsAfterB = 12;

class FamilyA7ColourBDriverTest : public A7SimTest<CTecA7B, A7BRow>,
                                  public ::testing::WithParamInterface<RecordB> {
 protected:
  CTecA7B& OpenRecord() { return Open(GetParam().record, GetParam().model, kCTecA7ColorB); }
  // The footer source is 0xE400 for this variant at 8 bits too, so one prepared answer is enough.
  CTecA7B& OpenWithFooter(uint16_t v) {
    return OpenWithAnswers(GetParam().record, GetParam().model, kCTecA7ColorB,
                           {{Space::kRegister, 0xE400, camsim::ResponderKind::kConstant, v}});
  }
  // The sensor's byte register `reg` (written through 0x1002).
  uint32_t SensorByte(uint8_t reg, size_t mark = 0) const { return Sensor(0x0200u | reg, mark); }
  // With a region the buffer is sized for the region, while ReadFrame still gets the full frame's
  // size and finds the region in the effective rectangle. Callers must pass full_w and full_h
  // whenever they pass a window.
  std::vector<PlbFrame> Frames(CTecA7B& d, size_t n, uint32_t w, uint32_t h, uint32_t bytes,
                               const RoiRect* window = nullptr, uint32_t full_w = 0,
                               uint32_t full_h = 0) {
    // The picture, the 12 rows and the 12 trailer bytes: a 64 x 64 region at one byte needs 64 *
    // 76 + 12 = 4876.
    buffer_.assign(size_t(w) * (h + kRowsAfterB) * bytes + 12, 0);
    std::vector<PlbFrame> frames(n);
    for (PlbFrame& f : frames) {
      // The frames share one buffer, so each read overwrites the last; after the loop the pixels
      // belong to the final frame.
      f.data = buffer_.data();
      f.pixel_format = d.m_pixel_format;
      // The flag and the rectangle go together: setting one without the other would leave the
      // frame step with an unused or empty region.
      if (window != nullptr) f.use_effective = 1, f.effective = *window;
      EXPECT_EQ(
          d.ReadFrame(f, window != nullptr ? full_w : w, window != nullptr ? full_h : h, nullptr),
          1);
    }
    return frames;
  }
};

TEST_P(FamilyA7ColourBDriverTest, OpensOnItsChipId) {
  CTecA7B& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFFFF), 1u);
  EXPECT_EQ(Reads(0, 0xFEFF), 0u);
  EXPECT_EQ(d.state().line_length.load(), 3360);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(FamilyA7ColourBDriverTest, StartsInEachReadoutAndDepthAndStreamsTheWindow) {
  struct Case {
    uint8_t index;
    uint32_t skip;
    uint8_t format;
    uint32_t width, height, binned, mode_byte;
  };
  // At index 1 the skip setting chooses between skipping (0x54) and binning (0x74); at index 0 the
  // readout is full with mode byte 0x04.
  const Case cases[] = {{0, 1, 0, 4944, 3260, 0, 0x04},
                        {0, 1, kDeepFormat, 4944, 3260, 0, 0x04},
                        {1, 1, 0, 1640, 1060, 0, 0x54},
                        {1, 0, 0, 1640, 1060, 1, 0x74},
                        {1, 0, kDeepFormat, 1640, 1060, 1, 0x74}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "index " << int(c.index) << " skip " << c.skip << " format " << int(c.format));
    CTecA7B& d = OpenRecord();
    stream_ = Stream();
    d.m_pixel_format = c.format;
    // The skip setting is read during the start, so it has to be set before StartCamera.
    d.m_skip = c.skip;
    const bool deep = c.format == kDeepFormat;
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.StartCamera(c.index), S_OK);
    EXPECT_EQ(ValuesOf(mark, 0xB400), (std::vector<uint32_t>{7}));
    EXPECT_EQ(Reg(0x0800), c.binned);
    // Columns are counted by eight pixels: 4944 / 8 = 618 and 1640 / 8 = 205.
    EXPECT_EQ(Reg(0xA200), c.width / 8);
    EXPECT_EQ(Reg(0xA400), c.height + 12);
    EXPECT_EQ(Reg(0xA800), c.index == 0 ? 0x4Fu : 0x25u);
    EXPECT_EQ(SensorByte(0x00, mark), c.mode_byte);
    EXPECT_EQ(Reg(0x0200), deep ? 1u : 0u);
    EXPECT_EQ(Reg(0xB200), 0u);
    EXPECT_EQ(Reg(0x0A00), 0xFFFFu);
    // The same choice the driver has to make: the index first, and the skip setting only at index
    // 1.
    const A7BReadout r = c.index == 0  ? A7BReadout::kFull
                         : c.skip != 0 ? A7BReadout::kSkip
                                       : A7BReadout::kBin;
    // The record's speed is 2 here, not the 3 of the other boards, and the length sits in 0x8000.
    EXPECT_EQ(Reg(0x8000), uint32_t(A7BLineLength(2, r, GetParam().usb3, deep)));
    const A7LineTransfer t = A7LineTransferOf(c.width, c.height + 12, deep);
    EXPECT_EQ(Reg(0x5A00), t.word);
    EXPECT_EQ(Reg(0x5C00), t.low);
    Frames(d, 3, c.width, c.height, deep ? 2 : 1);
    for (const camsim::Op& op : cam->trace().Since(mark, OpKind::kFrame)) {
      EXPECT_EQ(op.length, size_t(c.width) * (c.height + kRowsAfterB) * (deep ? 2 : 1) + 12);
    }
    d.StopCamera();
    EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
    stream_.reset();
    driver.reset();
    sim.Unplug(*cam);
  }
}

TEST_P(FamilyA7ColourBDriverTest, GainExposureAndBlackLevelAsSensorBytes) {
  CTecA7B& d = OpenRecord();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_EQ(d.SetExpoGainInternal(100), S_OK);
  // At 100 % the code is 0, so all eight gain bytes must be 0.
  for (const uint8_t reg : {0x2C, 0x2D, 0x2E, 0x2F, 0x30, 0x31, 0x32, 0x33})
    EXPECT_EQ(SensorByte(reg), 0u) << reg;
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(200), S_OK);  // code 2048
  EXPECT_EQ(SensorByte(0x2C, mark), 0x00u);
  // The first pair holds the code shifted left by four: 2048 << 4 = 0x8000, low byte 0x00 and high
  // byte 0x80. The other three pairs hold 0x0800 unshifted.
  EXPECT_EQ(SensorByte(0x2D, mark), 0x80u);
  for (const uint8_t reg : {0x2E, 0x30, 0x32}) EXPECT_EQ(SensorByte(reg, mark), 0x00u) << reg;
  for (const uint8_t reg : {0x2F, 0x31, 0x33}) EXPECT_EQ(SensorByte(reg, mark), 0x08u) << reg;
  // The shutter numbers below do not depend on the line length as long as the 4-line minimum
  // applies, and at speed 0 an exposure of 10 us is far below one line.
  ASSERT_EQ(d.SetSpeed(0, true), S_OK);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(10), S_OK);  // never fewer than 4 lines
  // The shutter is 3380 - 4 = 3376 = 0xD30, sent as 0x30 and then the upper four bits, 0x0D.
  EXPECT_EQ(SensorByte(0x06, mark), (3380u - 4) & 0xFF);
  EXPECT_EQ(SensorByte(0x07, mark), ((3380u - 4) >> 8) & 0x0F);
  EXPECT_EQ(Reg(0x5000), 3380u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetBlackLevel(5), S_OK);
  // The level is shifted by six: 5 << 6 = 320 = 0x140, split into 0x40 and 0x01.
  EXPECT_EQ(SensorByte(0x1F, mark), (5u << 6) & 0xFF);
  EXPECT_EQ(SensorByte(0x20, mark), (5u << 6) >> 8);
  EXPECT_EQ(SensorByte(0x00, mark), 0x04u);
}

TEST_P(FamilyA7ColourBDriverTest, RegionAtBothIndexesAndTheSkipSetting) {
  for (const uint8_t index : {uint8_t(0), uint8_t(1)}) {
    SCOPED_TRACE(int(index));
    CTecA7B& d = OpenRecord();
    stream_ = Stream();
    ASSERT_EQ(d.StartCamera(index), S_OK);
    const RoiRect r = d.AlignRoi({0, 0, 10, 10});
    EXPECT_EQ(r, (RoiRect{0, 0, 64, 64}));
    d.WriteRoiRegisters(r);
    // 64 / 8 = 8 columns, and 64 + 12 = 76 rows in the next register.
    EXPECT_EQ(Reg(0xA200), 8u);
    EXPECT_EQ(Reg(0xA400), 76u);
    const std::vector<PlbFrame> frames =
        Frames(d, 2, 64, 64, 1, &r, index == 0 ? 4944 : 1640, index == 0 ? 3260 : 1060);
    EXPECT_EQ(frames[0].data, buffer_.data());
    // A new skip setting rewrites the window at index 1 only.
    d.m_skip = d.m_skip != 0 ? 0 : 1;
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SetBinSkipMode(int32_t(d.m_skip)), S_OK);
    if (index == 0) {
      // Index 0 is read in full whatever the skip setting, so rewriting its window would disturb
      // the stream for nothing.
      EXPECT_EQ(cam->trace().CountSince(mark, OpKind::kRegisterWrite), 0u);
    } else {
      // The binning register is the opposite of the skip setting, and it is written once.
      EXPECT_EQ(ValuesOf(mark, 0x0800), (std::vector<uint32_t>{d.m_skip != 0 ? 0u : 1u}));
    }
    stream_.reset();
    driver.reset();
    sim.Unplug(*cam);
  }
}

TEST_P(FamilyA7ColourBDriverTest, CountedTriggerAndTheLongSingleFrame) {
  struct Case {
    uint16_t v;
    uint32_t rows;
  };
  // Full frame (y + height = 3260): footer 3355 - v; 5 skips 7 rows, 13 or more none.
  for (const Case& c : {Case{3350, 7}, Case{3343, 0}, Case{0, 0}}) {
    SCOPED_TRACE(c.v);
    CTecA7B& d = OpenWithFooter(c.v);
    stream_ = Stream();
    d.m_trigger_mode = 1;
    ASSERT_EQ(d.StartCamera(0), S_OK);
    ASSERT_EQ(d.SetExpoTime(5000000), S_OK);
    // At exactly 5 s the count of 3 is still accepted, as on the first board; the refusal below
    // comes from the longer exposure.
    size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
    EXPECT_EQ(Writes(mark).back(), (std::pair<uint32_t, uint32_t>{0x0A00, 3}));
    ASSERT_EQ(d.SetExpoTime(kLongExposure), S_OK);
    mark = cam->trace().Mark();
    EXPECT_EQ(d.SoftwareTrigger(3), E_INVALIDARG);
    EXPECT_EQ(cam->trace().CountSince(mark, OpKind::kRegisterWrite), 0u);
    ASSERT_EQ(d.SoftwareTrigger(1), S_OK);
    EXPECT_TRUE(d.state().long_mode.load());
    // The first line length written after the trigger is the long one, 1512 ticks.
    EXPECT_EQ(ValuesOf(mark, 0x8000).front(), 1512u);
    EXPECT_EQ(Reg(0xA800), 0x43u);
    EXPECT_EQ(Reg(0x2000), 0u);
    EXPECT_EQ(SensorByte(0x00, mark), 0x06u);  // the mode byte + 2
    EXPECT_EQ(Reg(0xB600), 1u);
    mark = cam->trace().Mark();
    const std::vector<PlbFrame> frames = Frames(d, 1, 4944, 3260, 1);
    // Seven rows of 4944 one-byte pixels move the start by 34608 bytes; the other two values leave
    // it at the buffer's first byte.
    EXPECT_EQ(frames[0].data, buffer_.data() + size_t(c.rows) * 4944);
    EXPECT_EQ(Reads(mark, 0xE400), 2u);
    EXPECT_EQ(Writes(mark), (WriteList{{0x0A00, 0}}));
    // This byte is the sensor's part of the end list and must follow the frame, next to the
    // stopped trigger.
    EXPECT_EQ(SensorByte(0x01, mark), 0x01u);
    // A short frame leaves the mode: the mode byte, the memory and the vertical start.
    ASSERT_EQ(d.SetExpoTime(1000), S_OK);
    // The trace is marked again so that the values below come from leaving the long mode and not
    // from entering it.
    mark = cam->trace().Mark();
    ASSERT_EQ(d.SoftwareTrigger(1), S_OK);
    EXPECT_FALSE(d.state().long_mode.load());
    EXPECT_EQ(SensorByte(0x00, mark), 0x04u);
    // 0xB600 has to drop to 0 before anything else is written to it, undoing the 1 the long
    // exposure left.
    EXPECT_EQ(ValuesOf(mark, 0xB600).front(), 0u);
    EXPECT_EQ(Reg(0xA800), 0x4Fu);
    EXPECT_EQ(Writes(mark).back(), (std::pair<uint32_t, uint32_t>{0x0A00, 1}));
    stream_.reset();
    driver.reset();
    sim.Unplug(*cam);
  }
}

// A footer register the camera refuses leaves the data start, is logged at error level,
// and the end list still runs.
TEST_P(FamilyA7ColourBDriverTest, AFailedFooterReadLeavesTheDataStart) {
  CTecA7B& d = OpenRecord();
  stream_ = Stream();
  const size_t mark = ArmALongFrameRefusingReads(d, 0);
  const ostrel::testing::CollectedTrace lines;
  // Lowering the log to errors means the counted line must have been written at that level.
  g_private_flag.store(kFlagLevelError);  // error lines only
  const std::vector<PlbFrame> frames = Frames(d, 1, 4944, 3260, 1);
  EXPECT_EQ(frames[0].data, buffer_.data());
  EXPECT_EQ(lines.Count("DataProcess_PSV: footer read failed"), 1u);
  EXPECT_EQ(Writes(mark), (WriteList{{0x0A00, 0}}));
  EXPECT_EQ(SensorByte(0x01, mark), 0x01u);
}

TEST_P(FamilyA7ColourBDriverTest, RealtimeCoolingAndStop) {
  CTecA7B& d = OpenRecord();
  ASSERT_EQ(d.SetRealtime(1), S_OK);
  EXPECT_EQ(Reg(0xEA00), 1u);
  ExpectCoolingOnTheThermalModel(d);
  // The cooling helper ends with the cooler off, so it is switched on again; otherwise the final
  // check on the flag would prove nothing about StopCamera.
  ASSERT_EQ(d.SetTecEnable(1), S_OK);
  ASSERT_EQ(d.StartCamera(0), S_OK);
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.StopCamera(), S_OK);  // the trigger stopped, then the fan and the cooler
  const WriteList w = Writes(mark);
  // The last three writes are compared as a group, so there must be at least that many.
  ASSERT_GE(w.size(), 3u);
  EXPECT_EQ(w.front(), (std::pair<uint32_t, uint32_t>{0x0A00, 0}));
  EXPECT_EQ(WriteList(w.end() - 3, w.end()), (WriteList{{0x2700, 0}, {0xE000, 0}, {0xF000, 0}}));
  EXPECT_FALSE(d.cooler_on());
}

TEST_P(FamilyA7ColourBDriverTest, ACoolerOrThermometerTheCameraRefusesIsAnswered) {
  CTecA7B& d = OpenRecord();
  ExpectARefusedCoolerSwitchLeavesTheFlagClear(d, 0x6000);
  ExpectAnUnreadableTemperatureLeavesTheValue(d);
}

TEST_P(FamilyA7ColourBDriverTest, AChipIdThatNeverComesFailsTheOpen) {
  // As with the other boards, a failed chip id ends the open before the first register write.
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, kCTecA7ColorB, 0x1200, 0xFFFF),
            HRESULT(0x8007001F));
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kRegisterWrite), 0u);
}

INSTANTIATE_TEST_SUITE_P(Records, FamilyA7ColourBDriverTest, ::testing::ValuesIn(kRecordsB),
                         [](const ::testing::TestParamInfo<RecordB>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace ostrel::models::cooled_a
