// Cameras 1430, 1345 and 10B9 on their simulated cameras.
// - The open reads the FPGA version word and nothing else.
// - Start at every resolution of every class: the identity poll before any write, the
//   start-up tables, the window and readout mode, the frames running, frames of the
//   readout's geometry; the older FPGA's constants.
// - The mended fault: an identity that never comes ends the start with 0x8007001F after
//   30 polls, nothing written.
// - Settings, region (the frame-memory flush on 1430 and 1345 only), black level, trigger,
//   still switch and stop.
// - Through the exported C API: open, stream and stop; the trigger modes each record has.
#include "models/cmos_a/model_1430.h"
#include "models/cmos_a/model_1430_test_support.h"
#include "models/common/c2630_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "base/log/trace_log.h"
#include "camsim/frame_stream.h"
#include "catalogue/model_pixel_format.h"
#include "catalogue/trace_capture.h"
#include "models/frame/camera_fixture.h"
#include "ostrel.h"
#include "win/clock.h"

namespace ostrel::models::cmos_a {
namespace {

using camsim::Op;
using camsim::OpKind;
using camsim::Space;
using Writes1430 = testing::Pairs;
using testing::Requests;
using testing::WritesIn;

// Gives the value a register ends up with, since a later write overrides an earlier one.
// 0xDEADBEEF means it was never written; no sensor or FPGA value expected here equals it, so a
// missing write can't pass as a match.
uint32_t LastOf1430(const Writes1430& w, uint32_t reg) {
  uint32_t v = 0xDEADBEEF;
  for (const auto& [r, value] : w) {
    if (r == reg) v = value;
  }
  return v;
}
// Counts exact register and value pairs; a write of another value to the same register isn't
// counted.
size_t CountOf1430(const Writes1430& w, std::pair<uint32_t, uint32_t> write) {
  return size_t(std::count(w.begin(), w.end(), write));
}
class Model1430Test : public Sim1430Test {
 protected:
  // Reads one frame of w x h, which the camera sends only when its window registers
  // program exactly that size.
  void ExpectAFrameOf1430(CModel1430& d, uint16_t w, uint16_t h) {
    // The strict geometry source makes the frame depend on what the driver wrote, so a wrong
    // window shows up as a failed read and not only as a wrong register. RAW8 takes one byte a
    // pixel, hence the buffer of w x h bytes.
    camsim::FrameStream::Settings settings = SmallFrames({w, h, camsim::PixelEncoding::kRaw8, 8});
    settings.geometry_source = camsim::GeometrySource::kRegistersStrict;
    camsim::FrameStream stream(*cam, settings);
    stream.Start();
    std::vector<uint8_t> buffer(size_t(w) * h, 0);
    PlbFrame f;
    f.data = buffer.data();
    f.pixel_format = RAW8;
    EXPECT_EQ(d.ReadFrame(f, w, h, nullptr), 1);
  }
};

// The version is set below 0x0103 so that the value read back can't be the state's default.
TEST_F(Model1430Test, TheOpenReadsTheFpgaVersionOnly) {
  CModel1430& d = Open1430(kRecords1430[0], {FpgaVersion1430(0x0102)});
  EXPECT_EQ(d.version(), 0x0102);
  EXPECT_TRUE(WritesIn(*cam, 0, Space::kRegister).empty()) << "no sensor write at open";
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

struct StartCase1430 {
  Record1430 record;
  uint8_t resolution;
};
// The cases follow each row's own resolution count, so 10B9 adds three and 1430 two; a resolution
// added to a row is tested without a change here.
std::vector<StartCase1430> StartCases1430() {
  std::vector<StartCase1430> out;
  for (const Record1430& r : kRecords1430) {
    for (uint8_t i = 0; i < r.row().resolutions; ++i) out.push_back({r, i});
  }
  return out;
}

class Start1430Test : public Model1430Test, public ::testing::WithParamInterface<StartCase1430> {};

TEST_P(Start1430Test, PollsTheIdentityProgramsTheSensorAndRunsTheFrames) {
  const auto& [record, r] = GetParam();
  const Row1430& row = record.row();
  const Size1430 size = row.sizes[r];
  CModel1430& d = Open1430(record);
  // Marked after the open, so that the open's own reads don't count as the identity poll.
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.StartCamera(r), S_OK);
  const std::vector<Op> ops = cam->trace().Since(mark);
  const auto first_of = [&ops](OpKind kind) {
    return std::find_if(ops.begin(), ops.end(), [kind](const Op& op) { return op.kind == kind; });
  };
  // Asserted because the next line dereferences the iterator.
  ASSERT_NE(first_of(OpKind::kRegisterRead), ops.end());
  EXPECT_EQ(first_of(OpKind::kRegisterRead)->address, row.identity_reg);
  // Without any write the second iterator would be the end and the comparison would still hold;
  // the check below that sensor writes exist closes that gap.
  EXPECT_LT(first_of(OpKind::kRegisterRead), first_of(OpKind::kRegisterWrite)) << "the identity before any write";
  const Writes1430 sensor = WritesIn(*cam, mark, Space::kRegister);
  ASSERT_FALSE(sensor.empty());
  EXPECT_EQ(sensor.front(), (std::pair<uint32_t, uint32_t>{0x3003, 1}));
  EXPECT_EQ(LastOf1430(sensor, 0x3061), 0xB1u) << "the newer clock table";
  EXPECT_EQ(LastOf1430(sensor, 0x3427), 0x10u) << "table C";
  EXPECT_EQ(LastOf1430(sensor, 0x3130), row.mode_table[1].value) << "table E";
  // The newer start table writes 0x3044 twice, release_first and then release_second, and the
  // second value must be the one that stays.
  EXPECT_EQ(LastOf1430(sensor, 0x3044), row.release_second);
  EXPECT_EQ(LastOf1430(sensor, 0x3009), row.mode_select[5].value);
  EXPECT_EQ(Requests(*cam, mark, 0x22).size(), 1u);
  const Writes1430 fpga = WritesIn(*cam, mark, Space::kFpga);
  EXPECT_EQ(LastOf1430(fpga, 0xA200), size.width / 4u);
  EXPECT_EQ(LastOf1430(fpga, 0xA400), size.height);
  // The trigger column stands for 10B9 here, the one row whose mode value is the resolution index.
  EXPECT_EQ(LastOf1430(fpga, 0x2000), row.trigger ? r : (r == 1 ? 2u : 0u));
  EXPECT_EQ(LastOf1430(fpga, 0x8000), d.line_length());
  EXPECT_EQ(CountOf1430(fpga, {0xB200, 1}), row.frame_memory ? 2u : 0u) << "the start's and the window's flush";
  ASSERT_GE(fpga.size(), 2u);
  // Frame output is stopped and then set running as the very last FPGA writes, so no frame leaves
  // the camera with a half-programmed window or exposure.
  EXPECT_EQ(fpga[fpga.size() - 2], (std::pair<uint32_t, uint32_t>{0x0A00, 0}));
  EXPECT_EQ(fpga.back(), (std::pair<uint32_t, uint32_t>{0x0A00, 0xFFFF}));
  // The expected frame length is computed from the driver's state after the start. It matches only
  // if the exposure was written again after the last change of line length or window height; an
  // exposure sent too early would carry the old frame length.
  const Exposure1430 e = ExposureOf1430(row, d.State(), d.PlbGetExpoTime());
  EXPECT_EQ((LastOf1430(fpga, 0x4000) << 16) | LastOf1430(fpga, 0x5000), e.timing.frame);
  ExpectAFrameOf1430(d, size.width, size.height);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// The record name and the resolution together keep the generated test names unique, which the test
// library requires.
INSTANTIATE_TEST_SUITE_P(Resolutions, Start1430Test, ::testing::ValuesIn(StartCases1430()), [](const auto& info) {
  return std::string(info.param.record.name) + "Resolution" + std::to_string(info.param.resolution);
});

// Version 0x0102 is the highest that takes the older constants. Each value below differs from the
// newer set: 0x3061 is 0x31 instead of 0xB1, 0x3036 is 0x18 instead of 0x1A, and the binned line
// length at level 1 is 1100 instead of 1068.
TEST_F(Model1430Test, TheOlderFpgaTakesItsClockStartWindowAndLineLengths) {
  CModel1430& d = Open1430(kRecords1430[0], {FpgaVersion1430(0x0102)});
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.StartCamera(1), S_OK);
  const Writes1430 sensor = WritesIn(*cam, mark, Space::kRegister);
  EXPECT_EQ(LastOf1430(sensor, 0x3061), 0x31u);
  EXPECT_EQ(LastOf1430(sensor, 0x306C), 0x2Cu);
  EXPECT_EQ(LastOf1430(sensor, 0x3044), 0x02u);
  EXPECT_EQ(LastOf1430(sensor, 0x350B), 1u);
  EXPECT_EQ(LastOf1430(sensor, 0x3036), 0x18u);
  const Writes1430 fpga = WritesIn(*cam, mark, Space::kFpga);
  EXPECT_EQ(LastOf1430(fpga, 0xA800), 6u);
  ASSERT_EQ(d.SetSpeedInternal(1, true), S_OK);
  EXPECT_EQ(d.line_length(), 1100u);
  ExpectAFrameOf1430(d, 1024, 768);
}

// 0x0100 would select the older constants on 1430; 10B9's row has version_branches off, so the
// version isn't consulted. Its second 0x3044 value is 0xB5, not the row type's default 0xA5.
TEST_F(Model1430Test, TheNewerFpgaOf10B9IsTakenWhateverItsVersion) {
  CModel1430& d = Open1430(kRecords1430[2], {FpgaVersion1430(0x0100)});
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.StartCamera(2), S_OK);
  const Writes1430 sensor = WritesIn(*cam, mark, Space::kRegister);
  EXPECT_EQ(LastOf1430(sensor, 0x3061), 0xB1u);
  EXPECT_EQ(LastOf1430(sensor, 0x3044), 0xB5u);
  const Writes1430 fpga = WritesIn(*cam, mark, Space::kFpga);
  EXPECT_EQ(LastOf1430(fpga, 0xAA00), 2u);
  EXPECT_EQ(LastOf1430(fpga, 0x2000), 2u);
  EXPECT_EQ(LastOf1430(fpga, 0xA800), 8u);
}

// The identity poll gave up after 30 attempts and programmed whatever sensor answered.
TEST_F(Model1430Test, AnIdentityThatNeverComesEndsTheStartWithNothingWritten) {
  for (const Record1430& r : kRecords1430) {
    SCOPED_TRACE(r.name);
    // 0x0901 is one away from the expected 0x0900, so a near match must be refused as well.
    CModel1430& d = Open1430(r, {{Space::kSensor, r.row().identity_reg, 0x0901}});
    TraceCapture trace;
    const size_t mark = cam->trace().Mark();
    const uint64_t start = win::TickCount64();
    EXPECT_EQ(d.StartCamera(0), HRESULT(0x8007001F));
    EXPECT_EQ(trace.Count("SensorStartup: chipid timeout, chipid = 0x0901"), 1u);
    EXPECT_EQ(cam->trace().Since(mark, OpKind::kRegisterRead).size(), 30u);
    // The bound counts 29 pauses of 30 ms, 870 ms, which holds whether or not the driver also
    // waits after the last poll. With three cameras the test takes over two and a half seconds.
    EXPECT_GE(win::TickCount64() - start, 29u * 30u);
    EXPECT_TRUE(cam->trace().Since(mark, OpKind::kRegisterWrite).empty()) << "nothing programmed";
    // The driver goes before its simulated camera is unplugged, since closing may still talk to
    // it. The next record then opens on a fresh pair.
    driver.reset();
    sim.Unplug(*cam);
  }
}

// A failing write of the clock, set-up, mode-select or start table ends the start with it.
TEST_F(Model1430Test, AFailingStartTableWriteEndsTheStart) {
  CModel1430& d = Open1430(kRecords1430[0]);
  const size_t mark = cam->trace().Mark();
  // The identity read and 0x3003 go through; the clock table's second write stalls.
  cam->SetFaults({.stall_next = 1, .stall_after = 3});
  // Three transfers pass: the identity read, 0x3003 and the first clock row. The fourth stalls,
  // and its failure must come back from StartCamera.
  EXPECT_TRUE(FAILED(d.StartCamera(0)));
  const Writes1430 sensor = WritesIn(*cam, mark, Space::kRegister);
  // 0x3012 is the first row of table C, so the never-written marker shows that the table wasn't
  // begun.
  EXPECT_EQ(LastOf1430(sensor, 0x3012), 0xDEADBEEFu) << "no set-up table after the failure";
  EXPECT_TRUE(WritesIn(*cam, mark, Space::kFpga).empty()) << "no frames started";
}

// The private flag still takes whatever sensor answers.
TEST_F(Model1430Test, ThePrivateFlagAcceptsAnyIdentity) {
  CModel1430& d = Open1430(kRecords1430[0], {{Space::kSensor, 0x3016, 0x1234}});
  const size_t mark = cam->trace().Mark();
  // The flag is global to the process, so it is cleared right after the call and before any check;
  // left set, it would make the other tests' identity polls accept anything.
  g_private_flag.store(kFlagSlowDevice);
  const HRESULT hr = d.StartCamera(0);
  g_private_flag.store(0);
  EXPECT_EQ(hr, S_OK);
  // A single read: the first answer is taken and the poll isn't repeated.
  EXPECT_EQ(cam->trace().Since(mark, OpKind::kRegisterRead).size(), 1u);
  EXPECT_EQ(WritesIn(*cam, mark, Space::kFpga).back(), (std::pair<uint32_t, uint32_t>{0x0A00, 0xFFFF}));
}

TEST_F(Model1430Test, SettingsWriteTheirRegisters) {
  CModel1430& d = Open1430(kRecords1430[0]);
  ASSERT_EQ(d.StartCamera(0), S_OK);
  // A line of 5220 clocks is fixed first because the exposure times below are worked out for it.
  ASSERT_EQ(d.SetSpeedInternal(0, true), S_OK);  // 5220
  size_t mark = cam->trace().Mark();
  // 1670 lines: 1670 x 5220 / 27 us.
  ASSERT_EQ(d.SetExpoTimeInternal(322867), S_OK);
  Writes1430 sensor = WritesIn(*cam, mark, Space::kRegister);
  EXPECT_EQ(sensor.front(), (std::pair<uint32_t, uint32_t>{0x3001, 1}));
  EXPECT_EQ(LastOf1430(sensor, 0x301E), 11u);
  EXPECT_EQ(sensor.back(), (std::pair<uint32_t, uint32_t>{0x3001, 0}));
  EXPECT_EQ(LastOf1430(WritesIn(*cam, mark, Space::kFpga), 0x5000), 1681u);
  mark = cam->trace().Mark();
  // 1671 lines are the edge: 1671 x 5220 / 27 = 323060 us. The frame stays at 1681 and the shutter
  // falls to its least value of 10; one more line would lengthen the frame.
  ASSERT_EQ(d.SetExpoTimeInternal(323061), S_OK);  // 1671 lines
  EXPECT_EQ(LastOf1430(WritesIn(*cam, mark, Space::kRegister), 0x301E), 10u);
  EXPECT_EQ(LastOf1430(WritesIn(*cam, mark, Space::kFpga), 0x5000), 1681u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(200), S_OK);
  EXPECT_EQ(WritesIn(*cam, mark, Space::kRegister),
            (Writes1430{{0x3001, 1}, {0x3014, 60}, {0x3015, 0}, {0x3001, 0}}));
  mark = cam->trace().Mark();
  // Real time is set before the speed because the speed writes 0xB600 again from the remembered
  // mode. The last value must still be 0, which means real time on; a forgotten flag would turn it
  // off here.
  ASSERT_EQ(d.SetRealtime(1), S_OK);
  ASSERT_EQ(d.SetSpeedInternal(1, true), S_OK);
  Writes1430 fpga = WritesIn(*cam, mark, Space::kFpga);
  EXPECT_EQ(LastOf1430(fpga, 0xB600), 0u) << "real time";
  EXPECT_EQ(LastOf1430(fpga, 0x5C00), 0x3000u);
  // The line length comes after the frame-memory rows, and it is this last write whose result
  // SetSpeedInternal returns.
  EXPECT_EQ(fpga.back(), (std::pair<uint32_t, uint32_t>{0x8000, 2672}));
  EXPECT_EQ(d.SetBlackLevel(5), E_NOTIMPL) << "1430 has no black level";
}

TEST_F(Model1430Test, ARegionReprogramsTheWindowSpeedExposureAndFlushes) {
  for (const Record1430& r : kRecords1430) {
    SCOPED_TRACE(r.name);
    CModel1430& d = Open1430(r);
    ASSERT_EQ(d.StartCamera(0), S_OK);
    // The request is 100 x 100 at the right edge. 1430 and 1345 widen it to 368 x 304 from x =
    // 1680, 10B9 to 128 x 128 from x = 1920.
    const RoiRect roi = d.AlignRoi({1948, 0, 2048, 100});
    const size_t mark = cam->trace().Mark();
    d.WriteRoiRegisters(roi);
    const uint16_t w = uint16_t(roi.right - roi.left), h = uint16_t(roi.bottom - roi.top);
    EXPECT_EQ(d.window_height(), h);
    const Writes1430 fpga = WritesIn(*cam, mark, Space::kFpga);
    EXPECT_EQ(LastOf1430(fpga, 0xA200), w / 4u);
    // 304 + 145 = 449, or 128 + 145 = 273 on 10B9. The old window would give 1681, so this shows
    // that the exposure was written again after the height changed.
    EXPECT_EQ(LastOf1430(fpga, 0x5000), h + 145u) << "the frame length of the new window";
    EXPECT_EQ(CountOf1430(fpga, {0xB200, 1}), r.row().frame_memory ? 1u : 0u);
    // The window opens a held group, and the sensor applies it only on release, so the last 0x3001
    // must be 0.
    EXPECT_EQ(LastOf1430(WritesIn(*cam, mark, Space::kRegister), 0x3001), 0u);
    ExpectAFrameOf1430(d, w, h);
    driver.reset();
    sim.Unplug(*cam);
  }
}

// The level goes out times 16, low byte first: 37 x 16 = 592 = 0x250, hence 0x50 and 2. These
// writes use another request than the other sensor registers and are looked up in their own space.
TEST_F(Model1430Test, BlackLevelOf1345GoesToTwoRegisters) {
  CModel1430& d = Open1430(kRecords1430[1]);
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetBlackLevel(37), S_OK);
  EXPECT_EQ(WritesIn(*cam, mark, Space::kSonyI2c), (Writes1430{{0x300A, 0x50}, {0x300B, 2}}));
}

TEST_F(Model1430Test, TriggerOf10B9CountsStopsAndRunsTheFrames) {
  CModel1430& d = Open1430(kRecords1430[2]);
  ASSERT_EQ(d.StartCamera(0), S_OK);
  size_t mark = cam->trace().Mark();
  // The test calls the slot directly, so it sets the stored mode itself. Stored mode 1 with
  // argument 0 stops the frames; further down, stored mode 0 with argument 1 lets them run.
  d.m_trigger_mode.store(1);
  d.SetTriggerMode(0);
  EXPECT_EQ(WritesIn(*cam, mark, Space::kFpga), (Writes1430{{0x0A00, 0}}));
  mark = cam->trace().Mark();
  // A count is preceded by a stop, so frames left over from an earlier trigger don't add to the
  // three asked for.
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(WritesIn(*cam, mark, Space::kFpga), (Writes1430{{0x0A00, 0}, {0x0A00, 3}}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0), S_OK);
  EXPECT_EQ(WritesIn(*cam, mark, Space::kFpga), (Writes1430{{0x0A00, 0}}));
  mark = cam->trace().Mark();
  // 0xFFFF is the free-running value that the start also writes, and unlike a count it goes out
  // without a stop before it.
  ASSERT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
  EXPECT_EQ(WritesIn(*cam, mark, Space::kFpga), (Writes1430{{0x0A00, 0xFFFF}}));
  mark = cam->trace().Mark();
  d.m_trigger_mode.store(0);
  d.SetTriggerMode(1);
  EXPECT_EQ(WritesIn(*cam, mark, Space::kFpga), (Writes1430{{0x0A00, 0xFFFF}}));
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
  // 1430 has none.
  driver.reset();
  sim.Unplug(*cam);
  CModel1430& plain = Open1430(kRecords1430[0]);
  EXPECT_EQ(plain.SoftwareTrigger(1), E_NOTIMPL);
}

TEST_F(Model1430Test, StillSwitchReloadsTheModeAndStopEndsTheFrames) {
  for (const Record1430& r : kRecords1430) {
    SCOPED_TRACE(r.name);
    CModel1430& d = Open1430(r);
    ASSERT_EQ(d.StartCamera(0), S_OK);
    // The last index is the smallest readout, 1024 x 768 on 1430 and 1345 and 680 x 510 on 10B9,
    // so the switch from index 0 changes the geometry on every camera.
    const uint8_t still = uint8_t(r.row().resolutions - 1);
    size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SwitchStill(still, 1, 0), S_OK);
    EXPECT_EQ(d.index(), still);
    const Writes1430 fpga = WritesIn(*cam, mark, Space::kFpga);
    // Guards the fixed indexes below: two stops at the front, the new window in between and the
    // run value at the end.
    ASSERT_GE(fpga.size(), 4u);
    EXPECT_EQ(fpga[0], (std::pair<uint32_t, uint32_t>{0x0A00, 0}));
    EXPECT_EQ(fpga[1], (std::pair<uint32_t, uint32_t>{0x0A00, 0}));
    EXPECT_EQ(fpga.back(), (std::pair<uint32_t, uint32_t>{0x0A00, 0xFFFF}));
    EXPECT_EQ(LastOf1430(fpga, 0xA400), r.row().sizes[still].height);
    // The mark was set after the start, so this write can only come from the still switch loading
    // the mode table again.
    EXPECT_EQ(LastOf1430(WritesIn(*cam, mark, Space::kRegister), 0x3007), 0x40u) << "table E";
    ExpectAFrameOf1430(d, r.row().sizes[still].width, r.row().sizes[still].height);
    mark = cam->trace().Mark();
    EXPECT_EQ(d.StopCamera(), S_OK);
    EXPECT_EQ(WritesIn(*cam, mark, Space::kFpga), (Writes1430{{0x0A00, 0}, {0x0A00, 0}}));
    // The stop ends with the same sensor write that a start begins with.
    EXPECT_EQ(WritesIn(*cam, mark, Space::kRegister), (Writes1430{{0x3003, 1}}));
    EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
    driver.reset();
    sim.Unplug(*cam);
  }
}

class Camera1430Test : public DriverCameraFixture {};

// The callback does nothing because the test fetches its frames with Ostrel_WaitImageV4 and
// doesn't wait for events.
void IgnoreEvent1430(unsigned, void*) {}

TEST_F(Camera1430Test, OpensStreamsAndStopsThroughTheExportedApi) {
  for (const Record1430& r : kRecords1430) {
    SCOPED_TRACE(r.name);
    camsim::SimCamera* cam = nullptr;
    // The handle owns the camera through Ostrel_Close, so a failed ASSERT, which leaves the
    // function at once, still closes it.
    CameraHandle handle(nullptr, &Ostrel_Close);
    OpenThroughApi(r.record, r.profile, cam, handle);
    ASSERT_TRUE(handle);
    camsim::FrameStream stream(*cam);
    HOstrel h = handle.get();
    ASSERT_EQ(Ostrel_StartPullModeWithCallback(h, &IgnoreEvent1430, nullptr), S_OK);
    // Four bytes a pixel, 12,582,912 bytes, which is more than a frame of 8 bits a pixel needs.
    std::vector<uint8_t> image(size_t(2048) * 1536 * 4);
    FrameInfo info{};
    // The second wait shows that frames keep coming after the first has been taken.
    for (int i = 0; i < 2; ++i) {
      ASSERT_EQ(Ostrel_WaitImageV4(h, 5000, image.data(), 0, 8, 0, &info), S_OK) << i;
      EXPECT_EQ(info.width, 2048u);
      EXPECT_EQ(info.height, 1536u);
    }
    EXPECT_EQ(Ostrel_Stop(h), S_OK);
    // Closed before the check, so that requests sent while closing are counted too. The raw copy h
    // must not be used after this.
    handle.reset();
    EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
    sim.Unplug(*cam);
  }
}

}  // namespace
}  // namespace ostrel::models::cmos_a
