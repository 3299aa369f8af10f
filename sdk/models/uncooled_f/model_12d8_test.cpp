// Camera 12D8, camera 13F6's 2688 x 1520 sensor on another FPGA map without frame memory
// and sequencer, against the camera's numbers: the exposure's timing words (HMAX x SHS and
// HMAX x the VMAX floor, precise 0 and HMAX 0 included) on its registers, the line length
// and transfer word by record and depth, the line packing in 1024-byte blocks, the output
// window, the footer's 103.846 MHz stamps; then the driver on its simulated camera over
// both records: open on chip id 0x464A at 0xFFFF (a wrong one refused), start at 8 bits
// and deep with stamped frames and no ring, bandwidth, exposure, realtime as the base's
// word, region, software trigger with a count of 3 whose pulse goes register by register,
// the cancel, strobe, the sequencer not implemented, video mode without a new exposure or
// gain, stop; no unknown request.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "catalogue/model_catalogue.h"
#include "models/frame/raw_frame.h"
#include "models/common/io_family_timing.h"
#include "models/common/uncooled_sim_test.h"
#include "models/common/io_series_sim_test.h"
#include "models/common/sim_test_13c6_1467.h"
#include "models/uncooled_f/model_12d8.h"

namespace ostrel::models::uncooled_f {
namespace {

using uncooled_b::testing::Pairs;
using uncooled_b::testing::PairsOf;
using uncooled_b::testing::Values;
using uncooled_e::CPid13F6;
using uncooled_e::Exposure13f6;
using uncooled_e::ExposureInputs13f6;
using uncooled_e::Row13f6;
using uncooled_e::Timing13f6;

const Row13f6& Row() { return RowCPid12D8(); }

TEST(Model12d8Arithmetic, ExposureTimingWordsOnItsRegisterMap) {
  constexpr Timing13f6 kFloor = Timing13f6::kFrameFloor;
  // HMAX 350 is the USB 3 line length at 100 %; 1616 lines the whole window's VMAX floor.
  const struct {
    const char* name;
    ExposureInputs13f6 in;
    Exposure13f6 want;  // lines, VMAX, SHS, E, HMAX x SHS, HMAX x floor
  } cases[] = {
      {"10 ms at 30 fps", {10000, 350, 300, 1616, 1520, kFloor}, {1429, 4761, 3332, 500000, 1166200, 565600}},
      {"precise 0: the VMAX floor", {10000, 350, 0, 1616, 1520, kFloor}, {1429, 1616, 187, 500000, 65450, 565600}},
      {"HMAX 0: the floor, no products", {10000, 0, 300, 1616, 1520, kFloor}, {1, 1616, 1615, 500000, 0, 0}},
      {"past the frame: VMAX lines + 6, SHS 6",
       {2000000, 350, 300, 1616, 1520, kFloor},
       {285714, 285720, 6, 100000000, 2100, 565600}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(uncooled_e::ExposureOf13f6(c.in), c.want);
  }
  EXPECT_EQ(PairsOf(uncooled_e::TimingList13f6(Row().map, uncooled_e::ExposureOf13f6(cases[0].in))),
            (Pairs{{0x4000, 0},
                   {0x5000, 4761},
                   {0xEC05, 0x0007},
                   {0xEC06, 0xA120},
                   {0xEC30, 1166200 >> 16},
                   {0xEC31, 1166200 & 0xFFFF},
                   {0xEC24, 0},
                   {0xEC26, 565600 >> 16},
                   {0xEC25, 565600 & 0xFFFF}}));
}

TEST(Model12d8Arithmetic, LineLengthTransferWordPackingAndWindow) {
  const struct {
    bool usb3, deep;
    uint8_t percent;
    uint32_t hmax;
    uint16_t transfer;
  } lines[] = {
      {true, false, 100, 350, 100},     {true, true, 100, 672, 1500},     {false, false, 100, 4200, 13000},
      {false, true, 100, 8400, 31000},  {true, false, 50, 700, 100},      {false, true, 1, 0xFFFE, 31000},
  };
  for (const auto& c : lines) {
    SCOPED_TRACE(::testing::Message() << (c.usb3 ? "USB 3" : "USB 2") << (c.deep ? " deep " : " ") << int(c.percent)
                                      << " %");
    EXPECT_EQ(LineLengthFor(uncooled_e::BaseLine13f6(Row(), c.usb3, c.deep), c.percent), c.hmax);
    EXPECT_EQ(uncooled_e::TransferWord13f6(Row(), c.usb3, c.deep), c.transfer);
  }
  EXPECT_EQ(Row().blank_lines, 96u);
  const struct {
    uint32_t w, h;
    bool deep;
    Pairs want;
  } packings[] = {
      {2688, 1520, true, {{0x5C00, 0x1005}, {0x5E00, 9120}}},
      {2688, 1520, false, {{0x5C00, 0x2802}, {0x5E00, 4560}}},
      {320, 372, false, {{0x5C00, 0x1400}, {0x5E00, 372}}},
      {1024, 372, true, {{0x5C00, 0x0002}, {0x5E00, 744}}},
  };
  for (const auto& c : packings) {
    SCOPED_TRACE(::testing::Message() << c.w << " x " << c.h << (c.deep ? " deep" : ""));
    EXPECT_EQ(PairsOf(uncooled_e::LinePackingList13f6(Row().map, c.w, c.h, c.deep)), c.want);
  }
  EXPECT_EQ(PairsOf(uncooled_e::OutputList13f6(Row().map, 2688, 1520)),
            (Pairs{{0xA200, 672}, {0xA400, 1520}, {0xA600, 2}, {0xA800, 2}}));
  // The footer's tick count at 103.846 MHz: 103,846 ticks are 1000 us.
  const TrailerForm* trailer = TrailerFor(Row().frame.trailer, 0x0120);
  ASSERT_NE(trailer, nullptr);
  EXPECT_EQ(TicksToMicroseconds(103846, *trailer, 0), 1000u);
}

// ---- Driver on the simulated camera -----------------------------------------------------------

struct Record12d8 {
  const char* name;
  size_t record;
  const char* model;
  bool usb3;
};
void PrintTo(const Record12d8& r, std::ostream* out) { *out << r.name; }

const Record12d8 kRecords12d8[] = {{"M12D8", 809, "SIM-M12D8", true}, {"M12D8_USB2", 810, "SIM-M12D8-USB2", false}};

class Model12d8DriverTest : public uncooled_e::testing::SimTest13c6<CPid13F6, Row13f6>,
                            public ::testing::WithParamInterface<Record12d8> {
 protected:
  CPid13F6& OpenRecord() { return Open(GetParam().record, GetParam().model, Row()); }
  // The anatomy's StartSensor is the base's, which answers 1.
  CPid13F6& StartedAt(uint8_t format, uint8_t trigger = 0) {
    CPid13F6& d = OpenRecord();
    d.m_trigger_mode = trigger;
    return Started(d, 0, format, S_FALSE);
  }
  uint64_t Engine(uint16_t high, uint16_t low) const { return uint64_t(Reg(high)) << 16 | Reg(low); }
  // The nine timing words and the sensor's shutter as the exposure of `t` computes them.
  void ExpectExposureOnTheWire(CPid13F6& d, uint32_t t) {
    const Exposure13f6 e = uncooled_e::ExposureOf13f6(
        {t, d.line_length(), d.m_precise, d.vmax_floor(), d.window_height(), Timing13f6::kFrameFloor});
    EXPECT_EQ(Reg(0x4000) << 16 | Reg(0x5000), e.vmax);
    EXPECT_EQ(Engine(0xEC05, 0xEC06), e.ticks);
    EXPECT_EQ(Engine(0xEC30, 0xEC31), uint64_t(d.line_length()) * e.shs);
    EXPECT_EQ(Engine(0xEC24, 0xEC26) << 16 | Reg(0xEC25), uint64_t(d.line_length()) * d.vmax_floor());
    EXPECT_EQ(I2c(0x3058) | I2c(0x3059) << 8 | I2c(0x305A) << 16, e.shs);
  }
};

TEST_P(Model12d8DriverTest, OpensOnItsChipIdAt0xFFFFWithTheCapabilityByte) {
  const ModelRecord& r = *Models().at(GetParam().record);
  EXPECT_EQ(r.family, std::string("M12D8"));
  EXPECT_EQ((r.info.flag & kFlagUsb3) != 0, GetParam().usb3);
  CPid13F6& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFFFF), 1u);
  EXPECT_EQ(Reads(0, 0xFF00), 0u);
  EXPECT_GE(Requests(0, 0x10), 1u);
  EXPECT_GE(Reads(0, 0xFEFF), 1u);
  // GetCaps00000001: no sequencer, strobe port or external software-trigger bits.
  EXPECT_EQ(d.GetCaps() & 0x30000802u, 0u);
  EXPECT_EQ(d.GetCaps() & 1u, 1u);
  EXPECT_EQ(d.line_length(), 340u);
  EXPECT_EQ(d.vmax_floor(), 1616u);
  EXPECT_TRUE(Writes(0).empty());
  Unplug();
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, Row(), 0x464B, 0xFFFF), HRESULT(0x8007001F));
  EXPECT_TRUE(Writes(0).empty());
}

TEST_P(Model12d8DriverTest, StartsAtBothDepthsWithStampedFramesAndNoRing) {
  const struct {
    uint8_t format;
    uint32_t packing, rows, hmax, transfer;  // USB 3; USB 2 below
    uint32_t usb2_hmax, usb2_transfer;
  } depths[] = {{0, 0x2802, 4560, 350, 100, 4200, 13000}, {2, 0x1005, 9120, 672, 1500, 8400, 31000}};
  for (const auto& c : depths) {
    SCOPED_TRACE(::testing::Message() << "format " << int(c.format));
    CPid13F6& d = StartedAt(c.format);
    const bool deep = c.format != 0;
    EXPECT_EQ(ValuesOf(0, 0x2000), Values{0});
    EXPECT_EQ(ValuesOf(0, 0x0A00), (Values{0, 0xFFFF}));
    EXPECT_EQ(ValuesOf(0, 0x0200), Values{deep ? 1u : 0u});
    EXPECT_EQ(Reg(0xA200), 672u);
    EXPECT_EQ(Reg(0xA400), 1520u);
    EXPECT_EQ(Reg(0xA600), 2u);
    EXPECT_EQ(Reg(0xA800), 2u);
    EXPECT_EQ(Reg(0x5C00), c.packing);
    EXPECT_EQ(Reg(0x5E00), c.rows);
    for (const uint32_t ring : {0xB600u, 0xB800u, 0x5A00u, 0x0100u, 0x0400u, 0x0800u}) {
      EXPECT_TRUE(ValuesOf(0, ring).empty()) << std::hex << ring;
    }
    EXPECT_EQ(Reg(0xEE00), 1u);
    // Bandwidth 100 %: HMAX and the transfer word by record and depth, the floor H + 96.
    size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
    const bool usb3 = GetParam().usb3;
    EXPECT_EQ(ValuesOf(mark, 0x8000), Values{usb3 ? c.hmax : c.usb2_hmax});
    EXPECT_EQ(ValuesOf(mark, 0xEC28), Values{usb3 ? c.transfer : c.usb2_transfer});
    EXPECT_EQ(d.vmax_floor(), 1616u);
    ASSERT_EQ(d.SetPrecise(300), S_OK);
    ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
    ExpectExposureOnTheWire(d, 10000);
    // Gain 200 %: 20 steps of 0.3 dB inside the sensor's hold.
    mark = cam->trace().Mark();
    ASSERT_EQ(d.SetExpoGainInternal(200), S_OK);
    EXPECT_EQ(I2cValues(mark, 0x30E8), Values{20});
    EXPECT_EQ(I2cValues(mark, 0x3001), (Values{1, 0}));
    ExpectFrames(d, 3, 2688, 1520, c.format, 33000);  // 103.846 MHz stamps in microseconds
    mark = cam->trace().Mark();
    EXPECT_EQ(d.StopCamera(), S_OK);
    EXPECT_EQ(I2cValues(mark, 0x3002), Values{1});
    EXPECT_EQ(ValuesOf(mark, 0x0A00), Values{0});
    EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
    Unplug();
  }
}

TEST_P(Model12d8DriverTest, RegionRealtimeAndTheMissingSequencer) {
  CPid13F6& d = StartedAt(0);
  ASSERT_EQ(d.SetPrecise(300), S_OK);
  size_t mark = cam->trace().Mark();
  // 320 wide rounds out onto the 48-column grid: 336 x 372.
  d.WriteRoiRegisters(d.AlignRoi({0, 0, 320, 372}));
  EXPECT_EQ(Reg(0xA200), 84u);
  EXPECT_EQ(Reg(0xA400), 372u);
  EXPECT_EQ(Reg(0x5C00), 0x1500u);
  EXPECT_EQ(Reg(0x5E00), 372u);
  EXPECT_EQ(d.vmax_floor(), 372u + 96);
  EXPECT_FALSE(ValuesOf(mark, 0xEC06).empty());  // the frame rate applied again
  ExpectFrames(d, 2, 336, 372, 0);
  d.WriteRoiRegisters({});
  EXPECT_EQ(Reg(0xA200), 672u);
  // Real time: the base's word, no ring.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetRealtime(1), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xB000), Values{1});
  EXPECT_TRUE(ValuesOf(mark, 0xB600).empty());
  // No sequencer: not implemented, nothing sent.
  mark = cam->trace().Mark();
  EXPECT_EQ(d.SetSequencerMode(1), E_NOTIMPL);
  EXPECT_EQ(d.SetSequencerExpoTime(1, 10000), E_NOTIMPL);
  EXPECT_EQ(d.SetSequencerGain(1, 200), E_NOTIMPL);
  EXPECT_TRUE(Writes(mark).empty());
  EXPECT_EQ(d.StopCamera(), S_OK);
  EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
}

TEST_P(Model12d8DriverTest, TriggerCountsWithThePulseRegisterByRegisterAndVideoWithoutReapplying) {
  CPid13F6& d = StartedAt(0);
  ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
  ASSERT_EQ(d.SetPrecise(300), S_OK);
  d.m_trigger_mode = 1;
  size_t mark = cam->trace().Mark();
  d.SetTriggerMode(0);
  EXPECT_EQ(LegacySteps(mark, 0), 1u);
  EXPECT_EQ(LegacySteps(mark, 3), 1u);
  EXPECT_EQ(I2cValues(mark, 0x3000), (Values{1, 0}));
  EXPECT_EQ(ValuesOf(mark, 0x0A00), Values{0});
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{1});
  EXPECT_EQ(ValuesOf(mark, 0xEC01), Values{5});
  // A count of 3: the burst count, then 0xEC0A = 0, 1, 0 as three single writes.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{3});
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
  EXPECT_EQ(Requests(mark, 0xDA), 0u);
  ExpectFrames(d, 3, 2688, 1520, 0);
  // The cancel under the legacy stop.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC00), (Values{0, 1}));
  EXPECT_EQ(LegacySteps(mark, 3), 1u);
  ASSERT_EQ(d.SetStrobeDelayTime(100), S_OK);
  EXPECT_EQ(Engine(0xEC1C, 0xEC1D), 5000u);
  // External trigger with the mixed flag, then video: trigger off and the mixed flag off,
  // no sequencer write and neither exposure nor gain again.
  d.m_trigger_mode = 2;
  d.m_mixed_trigger = 1;
  mark = cam->trace().Mark();
  d.SetTriggerMode(1);
  EXPECT_EQ(ValuesOf(mark, 0xEC29), Values{1});
  d.m_trigger_mode = 0;
  d.m_mixed_trigger = 0;
  mark = cam->trace().Mark();
  d.SetTriggerMode(2);
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{0});
  EXPECT_EQ(ValuesOf(mark, 0x0A00), Values{0xFFFF});
  EXPECT_EQ(ValuesOf(mark, 0xEC29), Values{0});
  EXPECT_TRUE(ValuesOf(mark, 0xEC50).empty());
  EXPECT_TRUE(ValuesOf(mark, 0xEC06).empty());
  EXPECT_TRUE(I2cValues(mark, 0x30E8).empty());
  ExpectFrames(d, 2, 2688, 1520, 0);
  EXPECT_EQ(d.StopCamera(), S_OK);
  EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
}

// A cancel whose trigger switch is refused answers the failure and still starts the stream
// again, so no error leaves the frame output halted.
TEST_P(Model12d8DriverTest, AFailedCancelStillResumesTheStream) {
  CPid13F6& d = StartedAt(0, 1);
  camsim::Faults faults;
  faults.stall_request = 0x26;  // every sensor write
  cam->SetFaults(faults);
  const size_t mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.SoftwareTrigger(0)));
  cam->SetFaults({});
  EXPECT_EQ(LegacySteps(mark, 0), 1u);
  EXPECT_EQ(LegacySteps(mark, 3), 1u);
}

TEST_P(Model12d8DriverTest, ARevisionWordThatNeverComesFailsTheOpen) {
  ExpectARevisionThatNeverComesFailsTheOpen(GetParam().record, GetParam().model, Row());
}

INSTANTIATE_TEST_SUITE_P(Records, Model12d8DriverTest, ::testing::ValuesIn(kRecords12d8),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::uncooled_f
