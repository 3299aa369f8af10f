// The CM2818 driver: its register arithmetic by tables of cases, and the driver on the
// simulated camera of both records (USB 3 and its USB 2 twin), ADC training included.
#include "models/group2/cm2818_driver.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "camsim/frame_stream.h"
#include "catalogue/model_catalogue.h"
#include "models/group2/trained_driver_test_support.h"

namespace ostrel::models::group2 {
namespace {

using ostrel::testing::Record;
using ostrel::testing::Rows;

// Every row of these lists goes to the FPGA.
Rows RowsOf(const HwList& list) { return ostrel::testing::RowsOf(list, kTargetFpga); }

// Exposure count, unit and frame count by time, speed, mode and depth; the ticks of
// frame, exposure and period; the window-scaled frame count.
TEST(Cm2818Arithmetic, Exposure) {
  // The frame count f and its area-scaled form are separate columns, because they differ once the
  // window is smaller than the mode's full size.
  struct Case {
    const char* name;
    Cm2818Settings s;
    uint32_t time_us;
    uint32_t e, u, f;
    uint64_t t, v, p;
    uint32_t scaled;
  };
  const Cm2818Settings full{};
  const Cm2818Settings speed1{.speed = 1};
  const Cm2818Settings speed2{.speed = 2};
  // Stays in mode 0, so the window covers a quarter of the area: F = 38000 scales to 12350.
  const Cm2818Settings quarter{.window_width = 2560, .window_height = 2560};
  // In mode 1 this window is the full frame, so the scaled count equals F.
  const Cm2818Settings mode1_fast_deep{.mode = 1, .speed = 2, .deep = true, .window_width = 2560, .window_height = 2560};
  const Cm2818Settings mode1_fast{.mode = 1, .speed = 2, .window_width = 2560, .window_height = 2560};
  const Cm2818Settings deep_fast{.speed = 1, .deep = true};
  const Case cases[] = {
      {"10 ms, mode 0, speed 0", full, 10000, 2000, 90, 38000, 9507600, 500400, 9510100, 38000},
      {"10 ms, speed 1", speed1, 10000, 5000, 36, 45000, 4503600, 500400, 4506100, 45000},
      {"10 ms, speed 2", speed2, 10000, 9473, 19, 56062, 56062ull * 19 * 139 / 50, 9473ull * 19 * 139 / 50,
       (56062ull * 19 * 139 / 10 + 12500) / 5, 56062},
      {"2560 x 2560 window in mode 0", quarter, 10000, 2000, 90, 38000, 9507600, 500400, 9510100, 12350},
      {"mode 1, fast, deep", mode1_fast_deep, 1000, 1000, 18, 64535, 64535ull * 18 * 139 / 50, 1000ull * 18 * 139 / 50,
       (64535ull * 18 * 139 / 10 + 12500) / 5, 64535},
      {"mode 1, fast, 8 bits", mode1_fast, 1000, 2000, 9, 63535, 63535ull * 9 * 139 / 50, 2000ull * 9 * 139 / 50,
       (63535ull * 9 * 139 / 10 + 12500) / 5, 63535},
      {"mode 1, fast, above 0x8000", mode1_fast, 40000, 40000, 18, 800, 800ull * 18 * 139 / 50,
       40000ull * 18 * 139 / 50, (800ull * 18 * 139 / 10 + 12500) / 5, 800},
      {"deep, speed 1, 0.2 s", deep_fast, 200000, 40000, 90, 600, 150120, 10008000, 152620, 600},
      {"0.1 s, speed 1", speed1, 100001, 50000, 36, 100, 10008, 5004000, 12508, 100},
      {"0.5 s", full, 500000, 50000, 180, 100, 50040, 25020000, 52540, 100},
      // E x U x 139 passes 32 bits here (U = 900): the 64-bit product keeps 150,120,000.
      {"3 s", full, 3000000, 60000, 900, 10, 25020, 150120000, 27520, 10},
      {"60 s", full, 60000000, 60000, 18000, 10, 500400, 3002400000ull, 502900, 10},
      {"70 s", full, 70000000, 0xFFFF, 19, 0xFFFF, 65535ull * 19 * 139 / 50, 65535ull * 19 * 139 / 50,
       (65535ull * 19 * 139 / 10 + 12500) / 5, 0xFFFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Cm2818Exposure x = Cm2818ExposureOf(c.s, c.time_us);
    EXPECT_EQ(x.e, c.e);
    EXPECT_EQ(x.u, c.u);
    EXPECT_EQ(x.f, c.f);
    EXPECT_EQ(x.t, c.t);
    EXPECT_EQ(x.v, c.v);
    EXPECT_EQ(x.p, c.p);
    EXPECT_EQ(x.s, c.scaled);
    // None of the cases sets the trigger, so false gives the matching word.
    const uint16_t word = Cm2818ControlWord(c.s.mode, false);
    const Rows expected = {{0x1F20, uint16_t(c.t >> 16)}, {0x1F21, uint16_t(c.t)},  {0xEC05, 0},
                           {0xEC06, uint16_t(c.v >> 16)}, {0xEC10, uint16_t(c.v)},  {0xEC24, 0},
                           {0xEC0C, uint16_t(c.p >> 16)}, {0xEC25, uint16_t(c.p)},  {0xEC30, uint16_t(c.p >> 16)},
                           {0xEC31, uint16_t(c.p)},       {0x10C0, word},           {0x10C7, uint16_t(c.u)},
                           {0x10E6, uint16_t(c.u)},       {0x10C8, uint16_t(c.scaled)}, {0x10E7, uint16_t(c.scaled)},
                           {0x10C9, uint16_t(c.e)},       {0x10E8, uint16_t(c.e)},  {0x10C0, uint16_t(word + 1)}};
    // Compares order as well as values, so moving a register outside the control-word pair fails
    // the test.
    EXPECT_EQ(RowsOf(x.list), expected);
  }
}

// Modes 0 and 2 share the same base word; only mode 1 adds 0x80, and the trigger adds 0x10 to
// either.
TEST(Cm2818Arithmetic, ControlWordAndGain) {
  EXPECT_EQ(Cm2818ControlWord(0, false), 0x080C);
  EXPECT_EQ(Cm2818ControlWord(2, true), 0x081C);
  EXPECT_EQ(Cm2818ControlWord(1, false), 0x088C);
  EXPECT_EQ(Cm2818ControlWord(1, true), 0x089C);
  struct Case {
    uint32_t gain;
    uint16_t value;
  };
  // The cases from 101 on probe the edges: 0.01 x 128 = 1.28 is cut to 1, 0.99 x 128 = 126.72 is
  // cut to 126, and 3200 overflows the five whole bits to 0.
  const Case cases[] = {{100, 0x80}, {150, 0xC0}, {175, 0xE0}, {1000, 0x500}, {3100, 0xF80},
                        {101, 0x81}, {199, 0xFE}, {0, 0x00}, {3299, 0x07E}, {3200, 0x000}};
  for (const Case& c : cases) EXPECT_EQ(Cm2818GainValue(c.gain), c.value) << c.gain << " %";
}

TEST(Cm2818Arithmetic, RegionAndWindow) {
  struct Align {
    RoiRect in;
    int32_t width, height;
    RoiRect out;
  };
  // A region below the minimum grows to 128 x 32, with its corner moved down to the grid: (10, 10)
  // becomes (0, 8). Near the right edge the left side is pulled back to 4992 so that 128 columns
  // fit. Only an all-zero rectangle means the full frame; zero width with real rows grows to 128
  // columns instead.
  const Align aligned[] = {
      {{10, 10, 20, 20}, 5120, 5120, {0, 8, 128, 40}},
      {{0, 0, 0, 0}, 2560, 2560, {0, 0, 2560, 2560}},
      {{5100, 5100, 5110, 5110}, 5120, 5120, {4992, 5080, 5120, 5112}},
      {{0, 64, 0, 200}, 1664, 1664, {0, 64, 128, 200}},
  };
  for (const Align& c : aligned) EXPECT_EQ(AlignRegion(c.in, kCm2818Grid, c.width, c.height), c.out);

  struct Window {
    uint8_t mode;
    uint32_t w, h, x, y;
    uint16_t columns, last, first;
  };
  // The full windows of the three modes all end at block 79 and row 5119, since they cover the
  // same sensor area. The smaller ones use nonzero corners to check the scaling: y = 8 in mode 1
  // starts at row 16, and y = 4 in mode 2 at row 12.
  const Window windows[] = {
      {0, 1024, 1024, 64, 0, 0x1001, 1023, 0},
      {0, 5120, 5120, 0, 0, 79 * 256, 5119, 0},
      {1, 2560, 2560, 0, 0, 79 * 256, 5119, 0},
      {1, 128, 32, 64, 8, (2 * 192 / 64 - 1) * 256 + 2, 2 * 40 - 1, 16},
      {2, 1664, 1664, 0, 0, (3 * 1664 / 64 + 1) * 256, 3 * 1664 + 127, 0},
      {2, 128, 32, 128, 4, (3 * 256 / 64 + 1) * 256 + 6, 3 * 36 + 127, 12},
  };
  for (const Window& c : windows) {
    SCOPED_TRACE(::testing::Message() << "mode " << int(c.mode) << " " << c.w << "x" << c.h);
    // Starts at a value no case expects, so a mode that failed to set the first row would not pass
    // by chance.
    uint16_t first = 0xFFFF;
    const HwList list = Cm2818WindowList(c.mode, c.w, c.h, c.x, c.y, first);
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(RowsOf(list), (Rows{{0x0800, uint16_t(c.w / 4)}, {0x0900, uint16_t(c.h)}, {0x0A00, uint16_t(c.x / 4)},
                                  {0x0B00, uint16_t(c.y)}, {0x1100, c.columns}, {0x1102, c.last}}));
  }
}

TEST(Cm2818Arithmetic, FrameRingAndPacking) {
  struct Case {
    uint32_t w, h;
    bool deep, realtime;
    uint32_t slot;
    uint16_t frames;
    uint32_t q;
  };
  // In these cases a slot is the frame's bytes plus 4096. The smallest frame, 128 x 32, gives the
  // largest depth, 62499, which still fits the 16-bit register.
  const Case cases[] = {
      {5120, 5120, false, false, 26218496, 18, 26214400 / 16 + 4},
      {5120, 5120, true, false, 52432896, 8, 26214400 / 8 + 4},
      {2560, 2560, false, true, 6557696, 77, 6553600 / 16 + 4},
      {128, 32, false, false, 8192, 62499, 4096 / 16 + 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h << (c.deep ? " deep" : ""));
    const Cm2818Ring r = Cm2818RingOf(c.w, c.h, c.deep, c.realtime);
    EXPECT_EQ(r.ring.slot_bytes, c.slot);
    EXPECT_EQ(r.ring.depth, c.frames);
    // Cannot overflow 32 bits here: the largest product is 62499 x 8192 = 511991808.
    const uint32_t ring = uint32_t(c.frames) * c.slot;
    // In the realtime case the register must be 0 while the depth checked above stays 77.
    EXPECT_EQ(RowsOf(r.ring_list), (Rows{{0xB600, c.realtime ? uint16_t(0) : c.frames},
                                         {0xB800, uint16_t(c.slot & 0xFFF8)},
                                         {0xBA00, uint16_t(c.slot >> 16)},
                                         {0xBC00, uint16_t(ring)},
                                         {0xBE00, uint16_t(ring >> 16)}}));
    EXPECT_EQ(RowsOf(r.packing_list), (Rows{{0x5A00, uint16_t((c.q % 64) << 8)}, {0x5C00, uint16_t(c.q / 64)}}));
  }
}

TEST(Cm2818Arithmetic, TemperatureTenths) {
  // Codes 80 and 81 give 30 and 30.625 degrees and both read 300; code 82 gives 31.25 and reads
  // 310.
  struct Case {
    uint16_t raw;
    int16_t tenths;
  };
  // Whole degrees, truncated toward zero, then tenths; codes past the range saturate.
  const Case cases[] = {{0, -200}, {80, 300}, {72, 250}, {81, 300}, {82, 310}, {1000, 6050}, {65535, 32767}};
  for (const Case& c : cases) EXPECT_EQ(Cm2818TemperatureTenths(c.raw), c.tenths) << c.raw;
}

// ---- On the simulated camera -----------------------------------------------------------------

using camsim::OpKind;
using camsim::Space;

using Cm2818SimTest = ostrel::testing::TrainedDriverTest<Cm2818Driver, Cm2818Row>;

// Runs the same body on both records, so the USB 2 twin must behave like the USB 3 one apart from
// the flag checked first.
class Cm2818RecordTest : public Cm2818SimTest, public ::testing::WithParamInterface<Record> {};

TEST_P(Cm2818RecordTest, OpensStartsStreamsAndStops) {
  EXPECT_EQ((Models().at(GetParam().index)->info.flag & kFlagUsb3) != 0, GetParam().usb3);
  Cm2818Driver& d = Open(GetParam().index, GetParam().profile, kCm2818);
  // Checks the order of the open: chip id first, version after it.
  EXPECT_TRUE(OpenReadChipIdThenVersion());
  EXPECT_EQ(d.version(), 0x0400);
  EXPECT_EQ(d.GetCaps() & 0x30000003u, 0x30000003u);

  struct Case {
    uint8_t mode, format;
    uint32_t width, height, bytes;
  };
  const uint8_t modes = uint8_t(Models().at(GetParam().index)->info.preview);
  // The cases below index modes 0 to 2, so a record with fewer could not run them.
  ASSERT_EQ(modes, 3);
  // One start per mode at 8 bits, then mode 1 again with two-byte samples, all on the same open
  // driver. This also shows that a start replaces what the previous one left behind.
  for (const Case& c : {Case{0, 0, 5120, 5120, 1}, Case{1, 0, 2560, 2560, 1}, Case{2, 0, 1664, 1664, 1},
                        Case{1, 2, 2560, 2560, 2}}) {
    SCOPED_TRACE(::testing::Message() << "mode " << int(c.mode) << " format " << int(c.format));
    // Set before StartCamera, because the start list asks for the depth while it runs.
    d.m_pixel_format = c.format;
    camsim::FrameStream stream(*cam, RegisterFrames());
    ASSERT_EQ(d.StartCamera(c.mode), S_OK);
    EXPECT_EQ(Reg(0x1F11), 0u) << "training off";
    EXPECT_EQ(Reg(0x1F13), 1u);
    // The next two checks tell the mode tables apart: only mode 1 sets 0x1F31 and only mode 2 sets
    // 0x0E00.
    EXPECT_EQ(Reg(0x1F31), c.mode == 1 ? 1u : 0u);
    EXPECT_EQ(Reg(0x0E00), c.mode == 2 ? 1u : 0u);
    // The register counts in units of four pixels.
    EXPECT_EQ(Reg(0x0800) * 4, c.width);
    EXPECT_EQ(Reg(0x0900), c.height);
    EXPECT_EQ(Reg(0x0200), c.bytes - 1);
    // The expected depth comes from the function that FrameRingAndPacking checks against fixed
    // numbers; here the question is whether the start passed it the right size and depth.
    EXPECT_EQ(d.ring_frames(), Cm2818RingOf(c.width, c.height, c.bytes == 2, false).ring.depth);
    if (c.mode == 2) {  // frames of the smallest mode (the larger ones differ only in size)
      ASSERT_EQ(d.StartSensor(), S_OK);
      EXPECT_EQ(Reg(0xEE00), 1u);
      ExpectConsecutiveFrames(d, c.width, c.height, c.bytes);
    }
    // The stream ends before the mark is taken, so its own traffic cannot count as writes made by
    // StopCamera.
    stream.Stop();
    const size_t stop = cam->trace().Mark();
    EXPECT_EQ(d.StopCamera(), S_OK);
    EXPECT_EQ(cam->trace().CountSince(stop, OpKind::kRegisterWrite), 0u);
  }

  // The pixel format switch on a started camera: 8 bits and back to deep samples.
  d.m_pixel_format = 0;
  camsim::FrameStream stream(*cam, RegisterFrames());
  ASSERT_EQ(d.StartCamera(0), S_OK);
  d.m_pixel_format = 2;
  // The argument is the previous format and the new one is read from the member, so the member has
  // to be changed first.
  d.SetPixelFormat(0);
  // The switch writes 3 for format 2, whereas a deep start writes 1 to the same register.
  EXPECT_EQ(Reg(0x0200), 3u);
  // Mode 0 takes the deep value; in mode 1 the register would hold 0x4400.
  EXPECT_EQ(Reg(0x10C1), 0xC800u);
  // Back at 0, which shows that the hold around the switch was released.
  EXPECT_EQ(Reg(0xB200), 0u);
  d.m_pixel_format = 0;
  d.SetPixelFormat(2);
  EXPECT_EQ(Reg(0x0200), 0u);
  EXPECT_EQ(Reg(0x10C0), 0x080Du);

  // Speed changes only the timing: the exposure registers are rewritten.
  d.m_speed = 0;
  (void)d.SetExpoTimeInternal(10000);
  // Speed 0 uses unit 90: 10000 / 5 = 2000.
  EXPECT_EQ(Reg(0x10C9), 2000u);
  d.m_speed = 1;
  EXPECT_EQ(d.SetSpeedInternal(1, true), S_OK);
  (void)d.SetExpoTimeInternal(10000);
  // Speed 1 uses unit 36: 10000 / 2 = 5000.
  EXPECT_EQ(Reg(0x10C9), 5000u);
  d.m_speed = 0;
  EXPECT_EQ(d.SetExpoGainInternal(150), S_OK);
  // 1.5 x 128 = 192, and both gain registers must hold it.
  EXPECT_EQ(Reg(0x10CD), 0xC0u);
  EXPECT_EQ(Reg(0x10EC), 0xC0u);

  // A region: the window, the ring and the frames shrink to it.
  const RoiRect roi = d.AlignRoi({10, 10, 20, 20});
  // The aligned rectangle is 128 x 32 at (0, 8), which the register checks below rely on.
  EXPECT_EQ(roi, (RoiRect{0, 8, 128, 40}));
  d.WriteRoiRegisters(roi);
  // 128 columns in units of four. The next check also expects 32, but that one counts rows.
  EXPECT_EQ(Reg(0x0800), 32u);
  EXPECT_EQ(Reg(0x0900), 32u);
  // Mode 0 does not scale rows, so the first sensor row equals the region's top.
  EXPECT_EQ(Reg(0x1101), 8u);
  EXPECT_EQ(d.window_width(), 128u);
  ASSERT_EQ(d.StartSensor(), S_OK);
  (void)ReadFrames(d, 1, 128, 32);

  // Software trigger with a count of 3: the trigger word, then exactly three frames.
  d.m_trigger_mode = 1;
  // The member already holds the new mode; the argument is the old one and is not used.
  d.SetTriggerMode(0);
  EXPECT_EQ(Reg(0xEC00), 1u);
  // The trigger word 0x081C plus one, so the list ran to its closing write. The exposure sent
  // afterwards ends with the same value.
  EXPECT_EQ(Reg(0x10C0), 0x081Du);
  EXPECT_EQ(Reg(0x10C2), 704u);
  // Uses the region's size, so the trigger is tested together with the shrunken ring.
  ExpectTriggeredFrames(d, 3, 128, 32);
  d.m_trigger_mode = 0;
  d.SetTriggerMode(1);
  EXPECT_EQ(Reg(0xEC00), 0u);
  // Leaving the trigger mode clears bit 4 of the control word.
  EXPECT_EQ(Reg(0x10C0), 0x080Du);
  stream.Stop();
  EXPECT_EQ(d.StopCamera(), S_OK);

  int16_t tenths = 0;
  EXPECT_EQ(d.GetTemperature(&tenths), S_OK);
  // 25.0 degrees, which codes 72 and 73 both produce after truncation.
  EXPECT_EQ(tenths, 250);
  // Covers the whole test: no request sent since the open was foreign to the simulator.
  EXPECT_EQ(cam->UnknownRequests(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Records, Cm2818RecordTest,
                         ::testing::Values(Record{96, "SIM-M151C", true}, Record{97, "SIM-M151C-USB2", false}));

// Training that reads 1 at the third read: no pause after the first read, 2 ms after the
// second, then 2 ms, training off, 2 ms. Never 1: ten reads with eight pauses, then the
// start fails with the time-out and leaves the camera untouched after the training.
TEST_F(Cm2818SimTest, AdcTrainingPauses) {
  // Gaps are counted between host reads, so a case with n reads lists n - 1 of them.
  struct Case {
    const char* name;
    std::vector<uint16_t> states;  // per host read
    HRESULT result;
    size_t reads;
    std::vector<uint64_t> gaps_ms;  // between the host reads, rounded down
  };
  const Case cases[] = {
      {"1 at the first read", {1}, S_OK, 1, {}},
      {"1 at the third read", {0, 0, 1}, S_OK, 3, {1, 3}},
      {"never", {7}, E_GEN_FAILURE, 10, {1, 3, 3, 3, 3, 3, 3, 3, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A host read is made of two requests, so each state has to be served twice to reach the
    // driver once.
    const std::vector<uint16_t> answers = AnsweredTwice(c.states);
    const camsim::Responder training[] = {{Space::kRegister, 0x1F12, camsim::ResponderKind::kSequence, 0, answers}};
    Cm2818Driver& d = OpenVariant(kCm2818, 96, "SIM-M151C", training);
    // Taken after the open, so only the start's own traffic is examined.
    const size_t mark = cam->trace().Mark();
    {
      // The inner scope limits the collected log to this one start.
      const ostrel::testing::CollectedTrace trace;
      EXPECT_EQ(d.StartCamera(0), c.result);
      // The message ends with the last state read, so the failing case must log 7.
      const std::string line = "InitSensor: train state timeout, " + std::to_string(c.states.back());
      EXPECT_EQ(trace.Count(line), FAILED(c.result) ? 1u : 0u);
    }
    const std::vector<uint64_t> reads = HostReadTimes(mark, 0x1F12);
    // One read comes before the poll and at most nine within it, hence ten in the case that never
    // trains.
    ASSERT_EQ(reads.size(), c.reads);
    std::vector<uint64_t> gaps;
    // Times are in nanoseconds; the division rounds down to whole milliseconds. The first gap is 1
    // ms because no pause separates the first read from the poll, and the later ones are 1 + 2 = 3
    // ms.
    for (size_t i = 1; i < reads.size(); ++i) gaps.push_back((reads[i] - reads[i - 1]) / 1000000);
    // Each read is two requests 1 ms apart; a pause adds its 2 ms.
    EXPECT_EQ(gaps, c.gaps_ms);
    // The member keeps the last value read even when the start fails.
    EXPECT_EQ(d.training_state(), c.states.back());
    // A time-out ends the list at the poll, so training is still switched on and 0x1060 has not
    // been written.
    EXPECT_EQ(Reg(0x1F11), SUCCEEDED(c.result) ? 0u : 1u);
    EXPECT_EQ(Reg(0x1060), SUCCEEDED(c.result) ? 1u : 0u);
    if (SUCCEEDED(c.result)) {
      // 2 ms after the match, training off, 2 ms, then the trained state's register.
      uint64_t off = 0, trained = 0;
      for (const camsim::Op& op : cam->trace().Since(mark, OpKind::kRegisterWrite)) {
        // The value is checked because the start also writes 1 to this register, when training
        // begins.
        if (op.address == 0x1F11 && op.value == 0) off = op.time_ns;
        if (op.address == 0x1060) trained = op.time_ns;
      }
      // Measured from the start of the last read: 1 ms for its second request, then the 2 ms wait.
      EXPECT_EQ((off - reads.back()) / 1000000, 3u);
      EXPECT_EQ((trained - off) / 1000000, 2u);
    }
    // The next case opens a camera with its own list of answers, so this driver has to go first.
    driver.reset();
  }
}

TEST_F(Cm2818SimTest, ChipIdThatNeverMatchesFailsTheOpen) {
  // One above the expected id 0x426A, so the comparison has to be exact.
  const camsim::Responder wrong[] = {{Space::kRegister, 0xFF00, camsim::ResponderKind::kConstant, 0x426B}};
  (void)OpenVariant(kCm2818, 96, "SIM-M151C", wrong, E_GEN_FAILURE);
  // Counts from the beginning of the trace: the open must give up before it writes anything.
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kRegisterWrite), 0u);
}

// A temperature read that fails is the answer, and the caller's value stays.
TEST_F(Cm2818SimTest, FailedTemperatureReadIsReturned) {
  Cm2818Driver& d = Open(96, "SIM-M151C", kCm2818);
  camsim::Faults faults;
  faults.stall_request = 0x0A;
  // Set after the open, which needs working reads itself.
  cam->SetFaults(faults);
  // An arbitrary value that shows whether the failed call touched the output.
  int16_t tenths = 1234;
  EXPECT_TRUE(FAILED(d.GetTemperature(&tenths)));
  EXPECT_EQ(tenths, 1234);
}

// The sequencer's entry time goes in microseconds, as given.
TEST_F(Cm2818SimTest, SequencerEntriesAreWrittenAsGiven) {
  Cm2818Driver& d = Open(96, "SIM-M151C", kCm2818);
  // More than 16 bits, so both halves are used: 1 in the high register and 0x2345 in the low one.
  EXPECT_EQ(d.SetSequencerExpoTime(2, 0x12345), S_OK);
  EXPECT_EQ(Reg(0xEC52), 2u);
  EXPECT_EQ(Reg(0xEC44), 0x1u);
  EXPECT_EQ(Reg(0xEC46), 0x2345u);
  // Another entry than before; the gain passes through the same conversion as the normal gain, so
  // 150 % again gives 0xC0.
  EXPECT_EQ(d.SetSequencerGain(3, 150), S_OK);
  EXPECT_EQ(Reg(0xEC43), 0xC0u);
  EXPECT_EQ(d.SetSequencerMode(1), S_OK);
  EXPECT_EQ(Reg(0xEC50), 1u);
}

// The trigger stop pauses the stream and resumes it on every way out: a flush that fails
// in the middle is the answer, and the stream still resumes.
TEST_F(Cm2818SimTest, TriggerStopResumesTheStreamOnEveryExit) {
  struct Case {
    const char* name;
    bool flush_fails;
  };
  // The flush is the last step before the release, so a failure there shows that the closing steps
  // still run after an error.
  for (const Case& c : {Case{"all steps succeed", false}, Case{"the flush fails", true}}) {
    SCOPED_TRACE(c.name);
    const TriggerStop stop = RunTriggerStop(kCm2818, 96, "SIM-M151C", c.flush_fails, 0x89);
    EXPECT_EQ(FAILED(stop.hr), c.flush_fails);
    // Exactly one pause and one resume, in that order, in both cases.
    EXPECT_EQ(stop.values, (std::vector<uint16_t>{1, 0})) << "pauses";
    // Still 1 at the end, because the stop list switches the word on again after switching it off.
    EXPECT_EQ(Reg(0xEC00), 1u) << "the trigger word went off and on before the flush";
    driver.reset();
  }
}

}  // namespace
}  // namespace ostrel::models::group2
