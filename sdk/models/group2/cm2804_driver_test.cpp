// The CM2804 driver: its register arithmetic by tables of cases, and the driver on the
// simulated camera of both records (USB 3 and its USB 2 twin), link training included.
#include "models/common/cm2804_driver.h"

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
using ostrel::testing::RowsOf;

uint16_t ValueAt(const HwList& list, uint16_t reg) {
  for (const HwTriple& t : list.triples()) {
    if (t.reg == reg) return t.value;
  }
  ADD_FAILURE() << "register 0x" << std::hex << reg << " not in the list";
  return 0;
}

// Exposure: lines rounded to the nearest 534-tick line, frame length from the frame
// rate over the minimum, extra lines and the strobe span.
TEST(Cm2804Arithmetic, Exposure) {
  struct Case {
    const char* name;
    uint32_t time_us, precise, min_frame;
    uint32_t lines, frame, extra, span;
    uint64_t ticks;
  };
  const Case cases[] = {
      {"1000 us", 1000, 0, 2058, 94, 2058, 0, (2048 - 94 + 1) * 534, 50000},
      {"precise 0 takes the minimum frame", 10, 0, 2060, 1, 2060, 0, 2048 * 534, 500},
      {"10 fps stretches the frame", 1000, 100, 2058, 94, 9363, 9363 - 2058, (9363 - 2058 + 2049 - 94) * 534, 50000},
      {"exposure longer than the frame", 100000, 450, 2058, 9363, 2080, 0, 534, 5000000},
      {"L past E + 2048 gives the short span", 21890, 0, 2058, 2050, 2058, 0, 534, 1094500},
      // t x 50 needs 64 bits: an hour gives 337,078,652 lines, not a wrapped count.
      {"an hour", 3600000000u, 0, 2058, 337078652, 2058, 0, 534, 180000000000ull},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Cm2804Exposure e = Cm2804ExposureOf(c.time_us, c.precise, c.min_frame);
    EXPECT_EQ(e.lines, c.lines);
    EXPECT_EQ(e.frame, c.frame);
    EXPECT_EQ(e.extra, c.extra);
    EXPECT_EQ(e.span, c.span);
    EXPECT_EQ(e.ticks, c.ticks);
    const Rows expected = {{0x7900, uint16_t(c.extra)},
                           {0x7C00, uint16_t(c.lines >> 16)},
                           {0x7700, uint16_t(c.lines)},
                           {0xEC05, uint16_t(c.ticks >> 32)},
                           {0xEC06, uint16_t(c.ticks >> 16)},
                           {0xEC10, uint16_t(c.ticks)},
                           {0xEC24, 0},
                           {0xEC0C, uint16_t(c.span >> 16)},
                           {0xEC25, uint16_t(c.span)},
                           {0xEC30, uint16_t(c.span >> 16)},
                           {0xEC31, uint16_t(c.span)}};
    EXPECT_EQ(RowsOf(e.list), expected);
  }
}

// A sequencer entry counts the strobe span from 2060 lines: the same E = 0 and L = 2050
// that give the exposure the short span give the entry (2061 - 2050) x 534.
TEST(Cm2804Arithmetic, SequencerEntrySpanStartsAt2060Lines) {
  const uint32_t t_for_2050_lines = (2050 * 534 - 267) / 50 + 1;
  const Cm2804Exposure exposure = Cm2804ExposureOf(t_for_2050_lines, 0, 2050);
  ASSERT_EQ(exposure.lines, 2050u);
  ASSERT_EQ(exposure.extra, 0u);
  EXPECT_EQ(exposure.span, 534u);
  const Cm2804Exposure entry = Cm2804SequencerExposureOf(3, t_for_2050_lines, 0, 2050);
  EXPECT_EQ(entry.span, 5874u);
  const Rows expected = {{0xEC52, 3},      {0xEC47, 0},      {0xEC48, 5874},
                         {0xEC41, 0},      {0xEC42, 2050},   {0xEC45, uint16_t(entry.ticks >> 16)},
                         {0xEC46, uint16_t(entry.ticks)}};
  EXPECT_EQ(RowsOf(entry.list), expected);
}

TEST(Cm2804Arithmetic, GainCodesAndRegisters) {
  struct Case {
    uint32_t gain;
    uint8_t code;
  };
  // Range edges of the table, both sides, and the value above it.
  const Case codes[] = {{0, 0},      {32, 0},     {33, 1},     {99, 5},     {100, 6},    {101, 12},
                        {445, 22},   {446, 26},   {533, 44},   {534, 33},   {1030, 31},  {1031, 61},
                        {2118, 59},  {2119, 63},  {2218, 63},  {2219, 54},  {65535, 54}};
  for (const Case& c : codes) EXPECT_EQ(GainToCode64(c.gain), c.code) << c.gain << " %";

  EXPECT_EQ(RowsOf(Cm2804GainList(100, false)), (Rows{{0x1008, 0x0461}, {0x1007, 0xA63A}}));
  // Code 63: (127 x 16 + 15), 63 x 0x4000 + 0x263A cut to 16 bits.
  EXPECT_EQ(RowsOf(Cm2804GainList(2200, false)), (Rows{{0x1008, 0x07FF}, {0x1007, 0xE63A}}));
  EXPECT_EQ(RowsOf(Cm2804GainList(2200, true)), (Rows{{0x1008, 0x0763}, {0x1007, 0x663A}}));
}

// Frame ring and transfer blocks by window and depth.
TEST(Cm2804Arithmetic, RingAndBlocks) {
  struct Case {
    const char* name;
    uint32_t width, height;
    bool deep, realtime;
    uint32_t slot;
    uint16_t depth;
    uint16_t remainder, blocks;
  };
  const Case cases[] = {
      {"full, 8 bits", 2032, 2046, false, false, 4161576, 122, 12, 8120},
      {"full, deep", 2032, 2046, true, false, 8319048, 60, 16, 16240},
      {"full, real time", 2032, 2046, false, true, 4161576, 122, 12, 8120},
      {"binned", 1008, 1022, false, false, 1034280, 494, 12, 2012},
      {"smallest window", 264, 32, false, false, 12552, 40789, 40, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Cm2804Ring r = Cm2804RingOf(c.width, c.height, c.deep, c.realtime);
    EXPECT_EQ(r.ring.slot_bytes, c.slot);
    EXPECT_EQ(r.ring.depth, c.depth);
    const uint32_t ring_bytes = uint32_t(c.depth) * c.slot;
    const Rows ring = {{0x5000, c.realtime ? uint16_t(0) : c.depth},
                       {0x5200, uint16_t(c.slot & 0xFFF8)},
                       {0x5400, uint16_t(c.slot >> 16)},
                       {0x5600, uint16_t(ring_bytes)},
                       {0x5800, uint16_t(ring_bytes >> 16)}};
    EXPECT_EQ(RowsOf(r.ring_list), ring);
    EXPECT_EQ(RowsOf(r.blocks_list), (Rows{{0x5A00, c.remainder}, {0x5C00, c.blocks}, {0x5E00, 0}}));
  }
  const Cm2804Ring full = Cm2804RingOf(2032, 2046, false, false);
  EXPECT_EQ(ValueAt(full.ring_list, 0x5200), 0x8028);
  EXPECT_EQ(ValueAt(full.ring_list, 0x5400), 0x3F);
}

// Minimum and bandwidth frame lengths and the frame-rate bound they give.
TEST(Cm2804Arithmetic, BandwidthBoundsTheFrameRate) {
  struct Case {
    const char* name;
    uint32_t height;
    uint8_t resolution;
    bool usb3;
    uint8_t percent;
    uint32_t min_frame, bandwidth_frame, max_rate;
  };
  const Case cases[] = {
      {"USB 3, 100 %", 2046, 0, true, 100, 2058, 2058, 454},
      {"USB 3, 50 %", 2046, 0, true, 50, 2058, 4116, 227},
      {"USB 3, 1 %", 2046, 0, true, 1, 2058, 0xFFFE, 14},
      {"USB 2, 100 %", 2046, 0, false, 100, 11712, 11712, 79},
      {"USB 2, binned", 1022, 1, false, 100, 2938, 2938, 318},
      {"USB 3, binned rows count twice", 1022, 1, true, 100, 2056, 2056, 455},
      {"percentage never set", 2046, 0, true, 0, 2058, 2058, 454},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Cm2804FrameBounds b = Cm2804FrameBoundsOf(c.height, c.resolution, c.usb3, c.percent);
    EXPECT_EQ(b.min_frame, c.min_frame);
    EXPECT_EQ(b.bandwidth_frame, c.bandwidth_frame);
    EXPECT_EQ(MaxFrameRate500M(b.bandwidth_frame), c.max_rate);
  }
  EXPECT_EQ(MaxFrameRate500M(0), 0u) << "no frame length: no bound rather than a division by zero";
}

TEST(Cm2804Arithmetic, RegionAlignment) {
  struct Case {
    RoiRect in;
    int32_t width, height;
    RoiRect out;
  };
  const Case cases[] = {
      {{0, 0, 100, 10}, 2032, 2046, {0, 0, 264, 32}},
      {{0, 0, 0, 0}, 2032, 2046, {0, 0, 2032, 2046}},
      {{0, 0, 0, 0}, 1008, 1022, {0, 0, 1008, 1022}},
      {{1900, 2030, 2000, 2040}, 2032, 2046, {1736, 2008, 2000, 2040}},
      {{13, 7, 301, 61}, 2032, 2046, {8, 4, 304, 64}},
      {{0, 100, 0, 300}, 2032, 2046, {0, 100, 264, 300}},
  };
  for (const Case& c : cases) {
    const RoiRect r = AlignRegion(c.in, kCm2804Grid, c.width, c.height);
    EXPECT_EQ(r, c.out) << c.in.left << "," << c.in.top << "," << c.in.right << "," << c.in.bottom;
  }
}

TEST(Cm2804Arithmetic, WindowRegisters) {
  EXPECT_EQ(RowsOf(Cm2804WindowList(1008, 1022, 0, 0, true)),
            (Rows{{0xA800, 0}, {0xA400, 2044}, {0xA600, 4}, {0xA200, 1008}, {0x8000, 0}, {0x6300, 2056},
                  {0x8500, 2043}, {0x8600, 0}, {0x8700, 0}, {0x8701, 2044}}));
  EXPECT_EQ(RowsOf(Cm2804WindowList(264, 32, 16, 100, false)),
            (Rows{{0xA800, 100}, {0xA400, 32}, {0xA600, 20}, {0xA200, 264}, {0x8000, 100}, {0x6300, 44},
                  {0x8500, 131}, {0x8600, 0}, {0x8700, 100}, {0x8701, 32}}));
  EXPECT_EQ(RowsOf(Cm2804WindowList(264, 32, 16, 100, true)),
            (Rows{{0xA800, 100}, {0xA400, 64}, {0xA600, 20}, {0xA200, 264}, {0x8000, 200}, {0x6300, 76},
                  {0x8500, 263}, {0x8600, 0}, {0x8700, 200}, {0x8701, 64}}));
}

TEST(Cm2804Arithmetic, RowBands) {
  const RoiRect bands[] = {{0, 100, 2032, 200}, {0, 500, 2032, 600}};
  EXPECT_EQ(RowsOf(Cm2804RowBandsList(bands, {0, 0, 2032, 200})),
            (Rows{{0x6600, 0}, {0x6600, 1}, {0x6500, 1545}, {0x6700, 1846}, {0x6701, 100}, {0x6700, 1446},
                  {0x6701, 100}, {0xA400, 200}, {0xA600, 0}, {0xA200, 2032}, {0x8000, 1846}, {0x6300, 212}}));
  EXPECT_TRUE(Cm2804RowBandsList({}, {0, 0, 2032, 200}).triples().empty());
}

TEST(Cm2804Arithmetic, BlackLevelWords) {
  struct Case {
    uint32_t level;
    bool deep, low_cg;
    uint16_t w1009, w100a;
  };
  const Case cases[] = {
      {10, false, false, 0x8080, 0xA0F4},
      {10, false, true, 0xA000, 0xA0F4},
      {10, true, false, 0x8028, 0xA0F2},
      {200, true, true, 0x8000 + 256 * (200 & 0x3F), 0xA0F2 + 3},
      {0, false, false, 0x8000, 0xA0F2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RowsOf(Cm2804BlackLevelList(c.level, c.deep, c.low_cg)), (Rows{{0x1009, c.w1009}, {0x100A, c.w100a}}))
        << c.level << (c.deep ? " deep" : " 8-bit") << (c.low_cg ? " low cg" : "");
  }
}

// ---- On the simulated camera -----------------------------------------------------------------

using camsim::OpKind;
using camsim::Space;

class Cm2804SimTest : public ostrel::testing::TrainedDriverTest<Cm2804Driver, Cm2804Row> {
 protected:
  // Register reads of the host (each is two requests to the camera).
  size_t HostReads(size_t mark, uint32_t reg) const { return HostReadTimes(mark, reg).size(); }
};

class Cm2804RecordTest : public Cm2804SimTest, public ::testing::WithParamInterface<Record> {
 protected:
  Cm2804Driver& OpenRecord() { return Open(GetParam().index, GetParam().profile, kCm2804); }
};

TEST_P(Cm2804RecordTest, OpensStartsStreamsAndStops) {
  EXPECT_EQ((Models().at(GetParam().index)->info.flag & kFlagUsb3) != 0, GetParam().usb3);
  Cm2804Driver& d = OpenRecord();
  EXPECT_TRUE(OpenReadChipIdThenVersion());
  EXPECT_EQ(d.version(), 0x0400);
  EXPECT_EQ(d.GetCaps() & 0x30004003u, 0x30004003u);

  struct Case {
    uint8_t index, format;
    uint32_t width, height, bytes;
    uint32_t rows;  // FPGA window rows (doubled when binned)
  };
  for (const Case& c : {Case{0, 0, 2032, 2046, 1, 2046}, Case{0, 2, 2032, 2046, 2, 2046}, Case{1, 0, 1008, 1022, 1, 2044}}) {
    SCOPED_TRACE(::testing::Message() << "index " << int(c.index) << " format " << int(c.format));
    d.m_pixel_format = c.format;
    camsim::FrameStream stream(*cam, RegisterFrames());
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.StartCamera(c.index), S_OK);
    // The link trained in its first round: one 0x7100 = 1 and at most two state reads.
    EXPECT_EQ(Writes(mark, 0x7100), 1u);
    EXPECT_LE(HostReads(mark, 0x7E00), 2u);
    EXPECT_EQ(Reg(0xA200), c.width);
    EXPECT_EQ(Reg(0xA400), c.rows);
    EXPECT_EQ(Reg(0x8200), c.index);
    EXPECT_EQ(Reg(0x0200), c.bytes - 1);
    EXPECT_EQ(Reg(0xEE00), 1u);
    const Cm2804FrameBounds b = Cm2804FrameBoundsOf(c.height, c.index, GetParam().usb3, 100);
    EXPECT_EQ(d.min_frame(), b.min_frame);
    EXPECT_EQ(d.GetMaxFrameRate(), MaxFrameRate500M(b.min_frame));
    EXPECT_EQ(d.ring_length(), Cm2804RingOf(c.width, c.height, c.bytes == 2, false).ring.depth);
    if (c.index == 0) {  // binned frames come from the sensor's own readout, not the window rows
      ASSERT_EQ(d.StartSensor(), S_OK);
      ExpectConsecutiveFrames(d, c.width, c.height, c.bytes);
    }
    stream.Stop();
    const size_t stop = cam->trace().Mark();
    EXPECT_EQ(d.StopCamera(), S_OK);
    const auto writes = cam->trace().Since(stop, OpKind::kRegisterWrite);
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].address, 0x0A00u);
    EXPECT_EQ(writes[1].address, 0x1000u);
    EXPECT_EQ(writes[1].value, 1u);
  }
  d.m_pixel_format = 0;

  // Bandwidth stretches the frame and lowers the bound; USB 2 runs at its fixed minimum.
  ASSERT_EQ(d.StartCamera(0), S_OK);
  for (const uint8_t percent : {100, 50, 1}) {
    EXPECT_EQ(d.SetBandwidth(percent, true), S_OK);
    const Cm2804FrameBounds b = Cm2804FrameBoundsOf(2046, 0, GetParam().usb3, percent);
    EXPECT_EQ(d.bandwidth_frame(), b.bandwidth_frame) << int(percent);
    EXPECT_EQ(d.GetMaxFrameRate(), MaxFrameRate500M(b.bandwidth_frame)) << int(percent);
  }
  EXPECT_EQ(d.GetMaxFrameRate(), 14u);  // 0xFFFE lines either way
  (void)d.SetBandwidth(100, true);
  EXPECT_EQ(d.GetMaxFrameRate(), GetParam().usb3 ? 454u : 79u);

  // A region: the window, the ring and the frames shrink to it.
  camsim::FrameStream stream(*cam, RegisterFrames());
  ASSERT_EQ(d.StartCamera(0), S_OK);
  const RoiRect roi = d.AlignRoi({0, 0, 100, 10});
  EXPECT_EQ(roi, (RoiRect{0, 0, 264, 32}));
  d.WriteRoiRegisters(roi);
  EXPECT_EQ(Reg(0xA200), 264u);
  EXPECT_EQ(Reg(0xA400), 32u);
  EXPECT_EQ(d.ring_length(), 40789u);
  {
    ASSERT_EQ(d.StartSensor(), S_OK);
    (void)ReadFrames(d, 1, 264, 32);

    // Software trigger with a count of 3: triggered readout, then exactly three frames.
    d.m_trigger_mode = 1;
    d.SetTriggerMode(0);
    EXPECT_EQ(Reg(0xEC00), 1u);
    EXPECT_EQ(Reg(0xEC01), 5u);
    ExpectTriggeredFrames(d, 3, 264, 32);
    EXPECT_EQ(Reg(0x7500), 3u);
    // Back to video: triggered readout off and the frame count free-running.
    d.m_trigger_mode = 0;
    d.SetTriggerMode(1);
    EXPECT_EQ(Reg(0xEC00), 0u);
    EXPECT_EQ(Reg(0x7500), 0xFFFFu);
  }
  stream.Stop();

  // The still switch re-frames the sensor for the still index and back.
  (void)d.SwitchStill(1, 1, 0);
  EXPECT_EQ(d.m_resolution, 1);
  EXPECT_EQ(Reg(0x8200), 1u);
  EXPECT_EQ(Reg(0xA200), 1008u);
  EXPECT_EQ(Reg(0x7500), 0xFFFFu);
  (void)d.SwitchStill(0, 0, 0);
  EXPECT_EQ(Reg(0x8400), 0u);
  EXPECT_EQ(Reg(0xA400), 2046u);
  EXPECT_EQ(d.StopCamera(), S_OK);
  EXPECT_EQ(cam->UnknownRequests(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Records, Cm2804RecordTest,
                         ::testing::Values(Record{68, "SIM-M156A", true}, Record{69, "SIM-M156A-USB2", false}));

// Link training by the state the camera answers: trained in round 0 (at once, or after
// locking), trained in a later round after the relock steps, or never.
TEST_F(Cm2804SimTest, LinkTrainingRounds) {
  struct Case {
    const char* name;
    std::vector<uint16_t> states;  // per host read (each answered twice)
    HRESULT result;
    size_t train_writes, state_reads, relocks;
  };
  const Case cases[] = {
      {"trained at once", {3}, S_OK, 1, 1, 0},
      {"1 then 3 in round 0", {1, 3}, S_OK, 1, 2, 0},
      {"round 0 fails, retried at once", {2, 3}, S_OK, 2, 2, 0},
      {"trained in round 2", {0, 0, 1, 3}, S_OK, 3 + 1, 4, 1},
      {"never", {2}, E_GEN_FAILURE, 10 + 8, 10, 8},
      {"locking but never trained", {1}, E_GEN_FAILURE, 10 + 8, 20, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint16_t> answers = AnsweredTwice(c.states);
    const camsim::Responder link[] = {{Space::kRegister, 0x7E00, camsim::ResponderKind::kSequence, 0, answers}};
    Cm2804Driver& d = OpenVariant(kCm2804, 68, "SIM-M156A", link);
    const size_t mark = cam->trace().Mark();
    {
      const ostrel::testing::CollectedTrace trace;
      EXPECT_EQ(d.StartCamera(0), c.result);
      const std::string line = "InitSensor: train state timeout, " + std::to_string(c.states.back());
      EXPECT_EQ(trace.Count(line), FAILED(c.result) ? 1u : 0u);
    }
    EXPECT_EQ(Writes(mark, 0x7100), c.train_writes);
    EXPECT_EQ(HostReads(mark, 0x7E00), c.state_reads);
    EXPECT_EQ(Writes(mark, 0x6500), c.relocks);
    // A failed training leaves the stream off and the window unwritten.
    EXPECT_EQ(Reg(0xEE00), SUCCEEDED(c.result) ? 1u : 0u);
    EXPECT_EQ(Writes(mark, 0xA200), SUCCEEDED(c.result) ? 1u : 0u);
    driver.reset();
  }
}

TEST_F(Cm2804SimTest, ChipIdThatNeverMatchesFailsTheOpen) {
  const camsim::Responder wrong[] = {{Space::kRegister, 0xFF00, camsim::ResponderKind::kConstant, 0x1201}};
  (void)OpenVariant(kCm2804, 68, "SIM-M156A", wrong, E_GEN_FAILURE);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kRegisterWrite), 0u);
}

// Settings on the running camera: exposure, gain, black level with both conversion
// gains, the burst count and the trigger pulse rule.
TEST_F(Cm2804SimTest, SettingsReachTheirRegisters) {
  Cm2804Driver& d = Open(68, "SIM-M156A", kCm2804);
  ASSERT_EQ(d.StartCamera(0), S_OK);
  EXPECT_EQ(d.SetExpoTimeInternal(1000), S_OK);
  EXPECT_EQ(Reg(0x7700), 94u);
  EXPECT_EQ(d.SetExpoGainInternal(100), S_OK);
  EXPECT_EQ(Reg(0x1008), 0x0461u);
  EXPECT_EQ(Reg(0x1007), 0xA63Au);
  // Without a pipeline the conversion gain is the record's default: high on this model.
  ASSERT_EQ(Models().at(68)->defcg, 1);
  EXPECT_FALSE(PlbIsLowCG(d));
  EXPECT_EQ(d.SetBlackLevel(10), S_OK);
  EXPECT_EQ(Reg(0x1009), 0x8080u);
  EXPECT_EQ(Reg(0x100A), 0xA0F4u);
  EXPECT_EQ(d.SetBurstCount(0), E_INVALIDARG);
  // Video mode: the count is programmed, 0x7500 keeps its value, no pulse without source 5.
  const uint32_t frame_count = Reg(0x7500);
  d.m_trigger_source = 0;
  const size_t mark = cam->trace().Mark();
  EXPECT_EQ(d.SoftwareTrigger(2), S_OK);
  EXPECT_EQ(Reg(0xEC03), 2u);
  EXPECT_EQ(Reg(0x7500), frame_count);
  EXPECT_EQ(Writes(mark, 0xEC0A), 0u);
  // An unrecognised trigger mode still halts, flushes and resumes the stream.
  d.m_trigger_mode = 7;
  const size_t odd = cam->trace().Mark();
  d.SetTriggerMode(0);
  EXPECT_EQ(Writes(odd, 0xE800), 2u);
  EXPECT_EQ(Writes(odd, 0xEC00), 0u);
  EXPECT_EQ(d.SetRealtime(1), S_OK);
  EXPECT_EQ(Reg(0x5000), 0u);
  EXPECT_EQ(d.SetRealtime(0), S_OK);
  EXPECT_EQ(Reg(0x5000), d.ring_length());
}

// A record whose default conversion gain is the low one: the black level's low word
// moves by 256 per step instead of 4.
TEST_F(Cm2804SimTest, BlackLevelAtTheLowConversionGain) {
  ModelRecord low = *Models().at(68);
  low.defcg = 0;
  cam = &sim.Plug(*camsim::FindProfile("SIM-M156A"));
  config = std::make_unique<Implcfg>("TestCam", "ini=" + (dir / "cam.ini").string());
  driver = std::make_unique<Cm2804Driver>(kCm2804, &low, config.get(), sim.Path(*cam));
  ASSERT_EQ(driver->OpenUSB(nullptr), S_OK);
  EXPECT_TRUE(PlbIsLowCG(*driver));
  EXPECT_EQ(driver->SetBlackLevel(10), S_OK);
  EXPECT_EQ(Reg(0x1009), 0xA000u);
  EXPECT_EQ(Reg(0x100A), 0xA0F4u);
  // The switch rewrites both words for the stored level; its answer is the exposure
  // push's, which has no pipeline here.
  const size_t mark = cam->trace().Mark();
  (void)driver->SetConversionGain(2);
  EXPECT_EQ(Reg(0xAE00), 2u);
  EXPECT_EQ(Writes(mark, 0x1009), 1u);
  EXPECT_EQ(Writes(mark, 0x100A), 1u);
}

// The trigger stop halts the stream (legacy step 0) and resumes it (step 3) on every way
// out: a flush that fails in the middle is the answer, and the stream still resumes.
TEST_F(Cm2804SimTest, TriggerStopResumesTheStreamOnEveryExit) {
  struct Case {
    const char* name;
    bool flush_fails;
  };
  for (const Case& c : {Case{"all steps succeed", false}, Case{"the flush fails", true}}) {
    SCOPED_TRACE(c.name);
    const TriggerStop stop = RunTriggerStop(kCm2804, 68, "SIM-M156A", c.flush_fails, 0x01);
    EXPECT_EQ(FAILED(stop.hr), c.flush_fails);
    EXPECT_EQ(stop.values, (std::vector<uint16_t>{0, 3})) << "legacy steps";
    // Triggered readout was switched back on only when every step before it succeeded.
    EXPECT_EQ(Reg(0xEC00), c.flush_fails ? 0u : 1u);
    driver.reset();
  }
}

}  // namespace
}  // namespace ostrel::models::group2
