// Cameras 1227 and 1225: the arithmetic against the camera's numbers (exposure lines, frame,
// shutter and counts at 49.005 MHz with the 15-line margin, precise 0 and line length 0,
// gain codes with the floor, windows with their offsets, line lengths, readout waits and
// frame-rate bounds by index, record and depth, the readout tables, capability bits by
// version), then the drivers on their simulated cameras over all four records: open on chip
// id 0x183A (a wrong id refused), start at every index in 8-bit and deep samples with
// stamped frames, bandwidth answering its first failed write, a region with the mode's
// offsets, trigger modes (an unknown one still restarting the stream), a count of 3, the
// cancel resuming the stream after a failure, strobe, the sequencer, realtime, sharpen and
// denoise, the still switch read twice, stop.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "catalogue/model_catalogue.h"
#include "models/common/chip_230b_test_support.h"
#include "models/common/denoise_map.h"
#include "models/common/family_5440_io.h"
#include "models/common/sim_test_1519_12da.h"
#include "models/common/uncooled_sim_test.h"
#include "models/frame/gain_codes.h"
#include "models/uncooled_f/model_1227.h"
#include "models/uncooled_f/two_readout_sim_test.h"

namespace ostrel::models::uncooled_f {
namespace {

using camsim::OpKind;
using uncooled_a::testing::Values;

using uncooled_f::testing::Flat;

// ---- Arithmetic -------------------------------------------------------------------------------

// The sensor's exposure arithmetic is the 5440 sensor's (shared with the I/O-block boards):
// this board's numbers, the documented examples among them, against it.
TEST(Model1227Arithmetic, ExposureLinesFrameShutterAndTicks) {
  const struct {
    const char* name;
    uint32_t time_us;
    cooled_b::Timing5440 t;  // line length, minimum frame, precise, index
    uint32_t lines, rate_frame, frame, shutter, ticks;
  } cases[] = {
      // (490,050 - 209) / 690 = 709.9; 490,050,000 / (150 x 690) = 4734.8.
      {"10 ms at index 0", 10000, {690, 3728, 150, 0}, 709, 4734, 4734, 4025, 490050},
      {"1 s: past the frame, stretched by 15", 1000000, {690, 3728, 150, 0}, 71021, 4734, 71036, 15, 49005000},
      {"lines at frame - 14: stretched to lines + 15", 66463, {690, 3728, 150, 0}, 4720, 4734, 4735, 15, 3257019},
      {"one line fewer: shutter 15, the frame kept", 66449, {690, 3728, 150, 0}, 4719, 4734, 4734, 15, 3256333},
      {"a fast frame rate: the shortest frame", 1000, {690, 3728, 1900, 0}, 70, 3728, 3728, 3658, 49005},
      {"index 2's offset", 10000, {220, 3744, 150, 2}, 2226, 14850, 14850, 12624, 490050},
      {"below the offset: one line", 4, {690, 3728, 150, 0}, 1, 4734, 4734, 4733, 196},
      {"precise 0: the shortest frame", 10000, {690, 3728, 0, 0}, 709, 3728, 3728, 3019, 490050},
      {"line length 0: one line, the shortest frame", 10000, {0, 3728, 150, 0}, 1, 3728, 3728, 3727, 490050},
      {"the longest time at line length 2: saturated, never short", 0xFFFFFFFFu, {2, 3728, 150, 0}, 0xFFFFFFFFu,
       1633500, 0xFFFFFFFFu, 15, 0xFFFFFFFFu},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const cooled_b::Exposure5440 e = cooled_b::ExposureOf5440(c.time_us, c.t);
    EXPECT_EQ(e.lines, c.lines);
    EXPECT_EQ(e.rate_frame, c.rate_frame);
    EXPECT_EQ(e.frame, c.frame);
    EXPECT_EQ(e.shutter, c.shutter);
    EXPECT_EQ(e.ticks, c.ticks);
  }
}

// The eleven pairs of 10 ms at index 0, in the camera's order.
TEST(Model1227Arithmetic, TheExposureBurst) {
  const cooled_b::Exposure5440 e = cooled_b::ExposureOf5440(10000, {690, 3728, 150, 0});
  EXPECT_EQ(Flat(ExposureList1227(e, 690, 3728)),
            (std::vector<uint16_t>{0x1000, 0x0BB9, 0x1000, 0x0C0F, 0x4000, 0x0000, 0x5000, 0x127E, 0xEC05, 0x0007,
                                   0xEC06, 0x7A42, 0xEC30, 0x002A, 0xEC31, 0x60A2, 0xEC24, 0x0000, 0xEC26, 0x0027,
                                   0xEC25, 0x4020}));
  // The minimum frame period past 32 bits reaches its top word.
  const std::vector<uint16_t> wide = Flat(ExposureList1227(e, 0xFFFE, 0x20000));
  EXPECT_EQ(wide[17], 0x0001);
  EXPECT_EQ(wide[19], 0xFFFC);
  EXPECT_EQ(wide[21], 0x0000);
  EXPECT_EQ(Flat(SequencerExposureList1227(2, e, 690)),
            (std::vector<uint16_t>{0xEC52, 2, 0xEC41, 0x0007, 0xEC42, 0x7A42, 0xEC43, 4025, 0xEC45, 0, 0xEC44, 4734,
                                   0xEC38, 0x002A, 0xEC39, 0x60A2}));
}

// The sensor's code and the sequencer's (one more) with the floor.
TEST(Model1227Arithmetic, GainCodesWithTheFloor) {
  const struct {
    uint32_t gain;
    uint16_t low, high, sequencer;
  } cases[] = {
      {100, 0x0900, 0x0A00, 0x0001}, {150, 0x09AB, 0x0A02, 0x02AC}, {200, 0x0900, 0x0A04, 0x0401},
      {1600, 0x0980, 0x0A07, 0x0781},
      // Below 100 % (0 included) the law sees 100 %: no division by 0, no code past unity.
      {99, 0x0900, 0x0A00, 0x0001},  {0, 0x0900, 0x0A00, 0x0001},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gain);
    EXPECT_EQ(Flat(cooled_b::GainList5440(c.gain)), (std::vector<uint16_t>{0x1000, c.low, 0x1000, c.high}));
    EXPECT_EQ(GainCodeOf(kInverse11BitGain, c.gain) + 1, c.sequencer);
  }
}

TEST(Model1227Arithmetic, ModesWindowsAndOffsets) {
  const struct {
    uint8_t index;
    uint32_t width, height, offset, min_frame, x;
    uint16_t mode_word, first;
  } modes[] = {{0, 5440, 3648, 209, 3728, 92, 0, 0x0300}, {1, 2736, 1824, 157, 3713, 48, 1, 0x0322},
               {2, 1824, 1216, 135, 3744, 32, 2, 0x0333}, {7, 5440, 3648, 209, 3728, 92, 0, 0x0300}};
  for (const auto& c : modes) {
    SCOPED_TRACE(int(c.index));
    const cooled_b::Mode5440 m = cooled_b::ModeOf5440(c.index);
    EXPECT_EQ(m.width, c.width);
    EXPECT_EQ(m.height, c.height);
    EXPECT_EQ(m.start_offset, c.offset);
    EXPECT_EQ(m.frame_min, c.min_frame);
    EXPECT_EQ(m.x_offset, c.x);
    const std::span<const ListTriple> t = ReadoutModeTable1227(c.index);
    ASSERT_EQ(t.size(), 6u);
    EXPECT_EQ(t[0].value, c.first);
    EXPECT_EQ(t[5].reg, 0x2000);
    EXPECT_EQ(t[5].value, c.mode_word);
  }
  const struct {
    const Row1227* row;
    uint8_t index;
    uint16_t version;
    uint32_t y;
  } offsets[] = {{&RowCPid1227(), 0, 0x0601, 41}, {&RowCPid1227(), 1, 0x0600, 15}, {&RowCPid1227(), 2, 0x0601, 13},
                 {&RowCPid1227(), 1, 0x0700, 13}, {&RowCPid1225(), 0, 0x0601, 40}, {&RowCPid1225(), 1, 0x0600, 14},
                 {&RowCPid1225(), 2, 0x0601, 14}};
  for (const auto& c : offsets) {
    SCOPED_TRACE(::testing::Message() << c.row->frame.label << " " << int(c.index) << " " << std::hex << c.version);
    EXPECT_EQ(YOffset1227(*c.row, c.index, c.version), c.y);
  }
  // Index 2's full window: 456 units of 4, 1216 rows, x offset 32 / 4.
  EXPECT_EQ(Flat(WindowList1227(1824, 1216, 0, 0, 32, 13)),
            (std::vector<uint16_t>{0xA200, 456, 0xA400, 1216, 0xA600, 8, 0xA800, 13}));
  EXPECT_EQ(Flat(WindowList1227(256, 32, 5184, 3616, 92, 41)),
            (std::vector<uint16_t>{0xA200, 64, 0xA400, 32, 0xA600, 1319, 0xA800, 3657}));
}

// Line-length bases, the readout wait and the frame-rate bounds by index, record and depth.
TEST(Model1227Arithmetic, LineLengthsWaitsAndFrameRateBounds) {
  const struct {
    uint8_t index;
    bool usb3, deep;
    uint32_t base;
    uint32_t max;  // at 100 %
    uint32_t min;
  } cases[] = {
      {0, true, false, 690, 190, 11},  {0, true, true, 1380, 95, 6},     {1, true, false, 270, 488, 28},
      {1, true, true, 367, 358, 21},   {2, true, false, 220, 594, 34},   {2, true, true, 220, 594, 34},
      {0, false, false, 8193, 16, 1},  {0, false, true, 16386, 8, 1},    {1, false, true, 4132, 31, 2},
      {2, false, false, 909, 143, 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << int(c.index) << " usb3 " << c.usb3 << " deep " << c.deep);
    const uint32_t base = cooled_b::LineLengthBase5440(c.index, c.usb3, c.deep);
    EXPECT_EQ(base, c.base);
    const uint32_t line = cooled_b::LineLength5440(base, 100);
    EXPECT_EQ(cooled_b::PreciseMax5440(cooled_b::ModeOf5440(c.index).frame_min, line), c.max);
    EXPECT_EQ(cooled_b::PreciseMin5440(base), c.min);
  }
  EXPECT_EQ(cooled_b::LineLength5440(690, 33), 2090u);   // 2090.9: 2090, even
  EXPECT_EQ(cooled_b::LineLength5440(690, 70), 986u);    // 985.7: 985, odd, one more
  EXPECT_EQ(cooled_b::LineLength5440(16386, 1), 0xFFFEu);
  EXPECT_EQ(ReadoutWait1227(true, false), 2u);
  EXPECT_EQ(ReadoutWait1227(true, true), 1500u);
  EXPECT_EQ(ReadoutWait1227(false, false), 13000u);
  EXPECT_EQ(ReadoutWait1227(false, true), 31000u);
  // A line length of 0 bounds nothing.
  EXPECT_EQ(cooled_b::PreciseMax5440(3728, 0), 0u);
}

TEST(Model1227Arithmetic, StartUpTableCapabilitiesAndDenoise) {
  const std::span<const ListTriple> t = StartUpTable1227();
  ASSERT_EQ(t.size(), 46u);
  EXPECT_EQ(t[0].reg, 0x0A00);
  EXPECT_EQ(t[28].value, 0x0200);  // the last of 1225's first part
  EXPECT_EQ(t[42].reg, 0xFFFF);
  EXPECT_EQ(t[42].value, 5);
  EXPECT_EQ(t[44].value, 25);
  EXPECT_EQ(t[45].value, 0x0111);
  const struct {
    uint16_t version;
    uint32_t caps;
  } caps[] = {{0x0100, 0x800}, {0x0108, 0x801}, {0x01FF, 0x801}, {0x0200, 0x30000803}, {0x05FF, 0x30000803},
              {0x0600, 0x3000082B}};
  for (const auto& c : caps) {
    SCOPED_TRACE(::testing::Message() << std::hex << c.version);
    EXPECT_EQ(CapsOfVersion(RowCPid1227().caps, c.version), c.caps);
    EXPECT_EQ(CapsOfVersion(RowCPid1225().caps, c.version), c.caps);
  }
  // Level 0: the weights of no filtering and the mode word 8; the spatial weight S0 at 0x4B00.
  const std::vector<uint16_t> off = Flat(DenoiseList1227(0));
  ASSERT_EQ(off.size(), 58u);
  EXPECT_EQ(off[0], 0x9000);
  EXPECT_EQ(off[1], 15);
  EXPECT_EQ(off[44], 0x4B00);
  EXPECT_EQ(off[45], 15);
  EXPECT_EQ(off[56], 0x4100);
  EXPECT_EQ(off[57], 8);
  const DenoiseWeights w = DenoiseWeightsOf(40);
  const std::vector<uint16_t> on = Flat(DenoiseList1227(40));
  EXPECT_EQ(on[57], 0);
  EXPECT_EQ(on[22 * 2 + 1 - 2], uint16_t(w.range[51]));  // 0x4A00 = R51
  EXPECT_EQ(on[2 * 27 + 1], uint16_t(w.spatial[12]));     // 0x5100 = S12
}

// ---- Driver ---------------------------------------------------------------------------------------

using Record1227 = uncooled_f::testing::RecordF<Row1227>;

const Record1227 kRecords1227[] = {
    {"M1227", 920, "SIM-M1227", &RowCPid1227(), true, 0x0601},
    {"M1227_USB2", 921, "SIM-M1227-USB2", &RowCPid1227(), false, 0x0601},
    {"M1225", 922, "SIM-M1225", &RowCPid1225(), true, 0x0600},
    {"M1225_USB2", 923, "SIM-M1225-USB2", &RowCPid1225(), false, 0x0600},
};

class Model1227DriverTest : public uncooled_f::testing::TwoReadoutSimTest<CPid1227, Row1227> {
 protected:
  bool Is1227() const { return GetParam().row == &RowCPid1227(); }
  // The vertical offset the camera's FPGA version asks for at `index`.
  uint32_t YOffset(uint8_t index) const { return YOffset1227(*GetParam().row, index, GetParam().version); }
};

TEST_P(Model1227DriverTest, OpensOnItsChipIdWithTheCapabilityByte) {
  const ModelRecord& r = *Models().at(GetParam().record);
  EXPECT_EQ(r.family, std::string(Is1227() ? "M1227" : "M1225"));
  EXPECT_EQ((r.info.flag & kFlagUsb3) != 0, GetParam().usb3);
  CPid1227& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFFFF), 1u);
  EXPECT_EQ(Requests(0, 0x10), 1u);
  EXPECT_GE(Reads(0, 0xFEFF), 1u);
  // From 0x0600 usm and denoise in the camera; the revision byte 0x38 adds the base's 0x20000.
  EXPECT_EQ(d.GetCaps() & ~0x10000u, 0x3002082Bu);
  EXPECT_EQ(d.m_clock_factor, 49.005);
  EXPECT_EQ(d.line_length(), 690u);
  EXPECT_EQ(d.min_frame(), 3728u);
  EXPECT_EQ(d.window_width(), 5440u);
  EXPECT_EQ(d.window_height(), 3648u);
  EXPECT_EQ(d.FrameRead().still_reads, 2);
  uint16_t version = 0;
  ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
  EXPECT_EQ(version, GetParam().version);
  EXPECT_TRUE(Writes(0).empty());
  Unplug();
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, *GetParam().row, 0x183B, 0xFFFF),
            HRESULT(0x8007001F));
  EXPECT_TRUE(Writes(0).empty());
}

// Each readout mode in both depths: the start-up, the mode's table and full window with its
// offsets, the line length and wait by record and depth, continuous readout and the FPGA
// start, the frame memory; exposure and gain; frames stamped at 102.094 MHz; the stop.
TEST_P(Model1227DriverTest, StartsInEveryReadoutModeAndDepthWithStampedFrames) {
  for (const uint8_t index : {uint8_t(0), uint8_t(1), uint8_t(2)}) {
    for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
      SCOPED_TRACE(::testing::Message() << "index " << int(index) << " format " << int(format));
      const bool deep = format != 0;
      const cooled_b::Mode5440 mode = cooled_b::ModeOf5440(index);
      CPid1227& d = StartedIn(index, format);
      EXPECT_EQ(ValuesOf(0, 0x0200), Values{deep ? 1u : 0u});
      EXPECT_EQ(Sensor(0x0058), 0x37u);  // the start-up's second row
      EXPECT_EQ(Sensor(0x05D3), 0x14u);  // port 0x1005's last
      EXPECT_EQ(SensorValues(0, 0x0000), (Values{0x02, 0x00}));  // standby, then released
      EXPECT_EQ(Sensor(0x0001), 0x11u);                           // the start-up's last row
      EXPECT_EQ(Sensor(0x0003), ReadoutModeTable1227(index)[0].value & 0xFFu);
      EXPECT_EQ(Reg(0x2000), index);
      EXPECT_EQ(Reg(0xA200), mode.width / 4);
      EXPECT_EQ(Reg(0xA400), mode.height);
      EXPECT_EQ(Reg(0xA600), mode.x_offset / 4);
      EXPECT_EQ(Reg(0xA800), YOffset(index));
      const uint32_t base = cooled_b::LineLengthBase5440(index, GetParam().usb3, deep);
      EXPECT_EQ(d.line_base(), base);
      EXPECT_EQ(Reg(0x8000), cooled_b::LineLength5440(base, d.m_bandwidth));
      EXPECT_EQ(Reg(0xEC28), ReadoutWait1227(GetParam().usb3, deep));
      EXPECT_EQ(d.min_frame(), mode.frame_min);
      EXPECT_EQ(Reg(0x0A00), 0xFFFFu);
      EXPECT_EQ(Reg(0xEE00), 1u);
      EXPECT_EQ(Reg(0x5C00), LinePacking(mode.width, mode.height, deep).word);
      EXPECT_EQ(Reg(0xB600), FrameRing(uint64_t(mode.width) * mode.height * (deep ? 2 : 1)).depth);
      if (!Is1227()) {
        EXPECT_EQ(ValuesOf(0, 0xF400), Values{4});  // Bayer 4, demosaic 2
        EXPECT_EQ(ValuesOf(0, 0xF600), Values{2});
      }
      ASSERT_EQ(d.SetPrecise(50), S_OK);
      size_t mark = cam->trace().Mark();
      ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
      EXPECT_EQ(Requests(mark, 0xDA), 1u);  // one pair request
      const cooled_b::Exposure5440 e =
          cooled_b::ExposureOf5440(10000, {d.line_length(), mode.frame_min, d.m_precise, index});
      EXPECT_EQ(Sensor(0x000B) | Sensor(0x000C) << 8, e.shutter & 0xFFFF);
      EXPECT_EQ(Engine(0x4000, 0x5000), e.frame);
      EXPECT_EQ(Engine(0xEC05, 0xEC06), 490050u);
      EXPECT_EQ(Engine(0xEC30, 0xEC31), uint64_t(e.shutter) * d.line_length());
      mark = cam->trace().Mark();
      ASSERT_EQ(d.SetExpoGainInternal(150), S_OK);
      EXPECT_EQ(SensorValues(mark, 0x0009), Values{0xAB});
      EXPECT_EQ(SensorValues(mark, 0x000A), Values{0x02});
      if (index != 0) ExpectFrames(d, 3, mode.width, mode.height, format);
      mark = cam->trace().Mark();
      EXPECT_EQ(d.StopCamera(), S_OK);
      EXPECT_EQ(ValuesOf(mark, 0x0A00), Values{0});
      EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
      Unplug();
    }
  }
}

// The full readout streams too, read through a region of its sensor (a frame is 20 MB).
TEST_P(Model1227DriverTest, TheFullReadoutStreamsThroughARegion) {
  CPid1227& d = StartedIn(0);
  ASSERT_EQ(d.SetPrecise(50), S_OK);
  const RoiRect r = d.AlignRoi({5, 3, 37, 61});
  uncooled_a::testing::ExpectRect(r, {0, 0, 256, 64});
  size_t mark = cam->trace().Mark();
  d.WriteRoiRegisters(r);
  EXPECT_EQ(Reg(0xA200), 64u);
  EXPECT_EQ(Reg(0xA400), 64u);
  EXPECT_EQ(Reg(0xA600), 92u / 4);
  EXPECT_EQ(Reg(0xA800), YOffset(0));
  EXPECT_EQ(d.window_width(), 256u);
  EXPECT_FALSE(ValuesOf(mark, 0xEC05).empty());  // the exposure again through the frame rate
  ExpectFrames(d, 3, 256, 64, 0);
  // At the bottom right corner: edges on the grid, 448 x 48 from (4992, 3600).
  const RoiRect corner = d.AlignRoi({5000, 3600, 5440, 3648});
  uncooled_a::testing::ExpectRect(corner, {4992, 3600, 5440, 3648});
  d.WriteRoiRegisters(corner);
  EXPECT_EQ(Reg(0xA600), (4992u + 92) / 4);
  EXPECT_EQ(Reg(0xA800), 3600u + YOffset(0));
  ExpectFrames(d, 2, 448, 48, 0);
}

TEST_P(Model1227DriverTest, BandwidthLineLengthAndFrameRateBounds) {
  CPid1227& d = StartedIn(0);
  ASSERT_EQ(d.SetPrecise(50), S_OK);
  ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
  EXPECT_EQ(Reg(0x8000), GetParam().usb3 ? 690u : 8194u);
  EXPECT_EQ(d.GetMaxFrameRate(), GetParam().usb3 ? 190u : 16u);
  EXPECT_EQ(d.GetMinFrameRate(), GetParam().usb3 ? 11u : 1u);
  ASSERT_EQ(d.SetBandwidth(70, false), S_OK);
  EXPECT_EQ(Reg(0x8000), GetParam().usb3 ? 986u : 11704u);  // 985.7 is odd: one more; 11704.3 even
  d.m_pixel_format = 2;
  const size_t mark = cam->trace().Mark();
  d.SetHighBitDepth(true);
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{1});
  EXPECT_FALSE(ValuesOf(mark, 0xEC05).empty());  // the frame rate re-applied
  ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
  EXPECT_EQ(Reg(0x8000), GetParam().usb3 ? 1380u : 16386u);
  EXPECT_EQ(Reg(0xEC28), GetParam().usb3 ? 1500u : 31000u);
  EXPECT_EQ(d.GetMaxFrameRate(), GetParam().usb3 ? 95u : 8u);
  // Index 2 full window: its units of 4, rows and offsets.
  d.m_pixel_format = 0;
  CPid1227& e = StartedIn(2);
  e.WriteRoiRegisters({});
  EXPECT_EQ(Reg(0xA200), 456u);
  EXPECT_EQ(Reg(0xA400), 1216u);
  EXPECT_EQ(Reg(0xA600), 8u);
  EXPECT_EQ(Reg(0xA800), Is1227() ? 13u : 14u);
  EXPECT_EQ(e.GetMinFrameRate(), GetParam().usb3 ? 34u : 9u);
}

// A refused write is answered and the frame rate is not set again; the kept line length is
// the one the next exposure uses.
TEST_P(Model1227DriverTest, BandwidthAnswersItsFirstFailedWrite) {
  CPid1227& d = StartedIn(0);
  ASSERT_EQ(d.SetPrecise(50), S_OK);
  const size_t mark = cam->trace().Mark();
  camsim::Faults faults;
  faults.stall_request = 0x0B;  // single register writes
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.SetBandwidth(50, true)));
  cam->SetFaults({});
  EXPECT_TRUE(ValuesOf(mark, 0xEC05).empty());  // no exposure from the frame rate
  EXPECT_EQ(d.line_length(), cooled_b::LineLength5440(d.line_base(), 50));
}

TEST_P(Model1227DriverTest, TriggerModesCountsStrobeAndSequencer) {
  CPid1227& d = StartedIn(2);
  const cooled_b::Mode5440 m = cooled_b::ModeOf5440(2);
  ASSERT_EQ(d.SetPrecise(100), S_OK);
  ExpectSoftwareTriggerEntered(d, 0x0A00);
  size_t mark = ExpectCountOfThree(d);
  EXPECT_EQ(Requests(mark, 0xDA), 0u);  // the pulse register by register
  mark = ExpectCancelThenContinuous(d, 0x0A00, m.width, m.height);
  EXPECT_EQ(Reg(0xEC03), 3u);  // continuous leaves the kept count
  EXPECT_EQ(d.m_burst_count, 3u);
  ExpectAZeroCountRefused(d);
  // The strobe is the I/O part's: as asked, and an exposure change leaves it alone.
  ExpectStrobeTicks(d, 4900, 49005);
  ASSERT_EQ(d.SetExpoTimeInternal(20000), S_OK);
  EXPECT_EQ(Engine(0xEC1C, 0xEC1D), 4900u);
  // The sequencer: a step's exposure register by register, its gain code one above the sensor's.
  mark = ExpectSequencerStepOne(d);
  const cooled_b::Exposure5440 e = cooled_b::ExposureOf5440(10000, {d.line_length(), d.min_frame(), d.m_precise, 2});
  EXPECT_EQ(Engine(0xEC41, 0xEC42), 490050u);
  EXPECT_EQ(Reg(0xEC43), e.shutter);
  EXPECT_EQ(Engine(0xEC45, 0xEC44), e.frame);
  EXPECT_EQ(Engine(0xEC38, 0xEC39), uint64_t(e.shutter) * d.line_length());
  EXPECT_EQ(Reg(0xEC40), 0x0401u);
  EXPECT_EQ(Requests(mark, 0xDA), 0u);
  ASSERT_EQ(d.SetSequencerGain(1, 0), S_OK);  // a gain of 0 takes the floor, never a division by 0
  EXPECT_EQ(Reg(0xEC40), 0x0001u);
  ExpectSequencerOffExternalThenVideo(d, 0x0A00, 0xEC05, m.width, m.height);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// A mode the camera does not know changes nothing, and the stream is started again.
TEST_P(Model1227DriverTest, AnUnknownTriggerModeStillRestartsTheStream) {
  CPid1227& d = StartedIn(2);
  ExpectAnUnknownTriggerModeRestartsTheStream(d, 1824, 1216);
}

// A cancel whose flush fails still starts the stream again and answers the failure.
TEST_P(Model1227DriverTest, AFailedCancelStillResumesTheStream) { ExpectFailedCancelResumes(StartedIn(2, 0, 1)); }

// A start in a trigger mode enters it again with the kept source; a count of 3 brings frames.
TEST_P(Model1227DriverTest, AStartInTriggerModeArmsTheTrigger) {
  CPid1227& d = OpenRecord();
  stream_ = Stream();
  d.m_trigger_mode = 1;
  d.m_trigger_source = 5;
  ASSERT_EQ(d.StartCamera(2), S_OK);
  ExpectStartedArmed(d, 0x0A00, 1824, 1216);
}

// The still switch: readout stopped, the sensor in standby, the new mode with its window,
// the gain again and the sensor restarted; a still request reads two frames and answers
// the second.
TEST_P(Model1227DriverTest, TheStillSwitchAndItsTwoReads) {
  CPid1227& d = StartedIn(2);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(1, 1, 0), S_OK);
  EXPECT_EQ(d.index(), 1u);
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 0xFFFF}));
  EXPECT_EQ(SensorValues(mark, 0x0000), (Values{0x03, 0x02, 0x00}));
  EXPECT_EQ(SensorValues(mark, 0x0001), Values{0x11});
  EXPECT_EQ(ValuesOf(mark, 0x2000), Values{1});
  EXPECT_EQ(Reg(0xA200), 2736u / 4);
  EXPECT_FALSE(SensorValues(mark, 0x0009).empty());  // the gain again
  mark = cam->trace().Mark();
  buffer_.assign(size_t(2736) * 1824 + 68, 0);
  PlbFrame still;
  still.data = buffer_.data();
  still.still = 1;
  EXPECT_EQ(d.ReadFrame(still, 2736, 1824, nullptr), 1);
  EXPECT_EQ(cam->trace().CountSince(mark, OpKind::kFrame), 2u);
  PlbFrame live;
  live.data = buffer_.data();
  mark = cam->trace().Mark();
  EXPECT_EQ(d.ReadFrame(live, 2736, 1824, nullptr), 1);
  EXPECT_EQ(cam->trace().CountSince(mark, OpKind::kFrame), 1u);
  // A refused write ends the restart list: the continuous readout stays off.
  camsim::Faults faults;
  faults.stall_after = 8;  // 0x0A00, 0x1000 = 3, the six-row table, 0x2000, 0xA200 ... then refused
  faults.stall_next = 64;
  mark = cam->trace().Mark();
  cam->SetFaults(faults);
  EXPECT_EQ(d.SwitchStill(2, 1, 0), S_OK);  // its caller takes no result
  cam->SetFaults({});
  EXPECT_EQ(ValuesOf(mark, 0x0A00), Values{0});
}

TEST_P(Model1227DriverTest, RealtimeSharpenAndDenoise) {
  CPid1227& d = StartedIn(0);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetRealtime(1), S_OK);  // above FPGA 0x0500: 0xB600 = 0 frees the ring
  EXPECT_EQ(ValuesOf(mark, 0xB600), Values{0});
  ASSERT_EQ(d.SetRealtime(0), S_OK);
  EXPECT_EQ(Reg(0xB600), d.ring_depth());
  EXPECT_EQ(d.ring_depth(), FrameRing(uint64_t(5440) * 3648).depth);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSharpen(300), S_OK);
  const uint32_t s = Is1227() ? 300u : 100u;
  EXPECT_EQ(ValuesOf(mark, 0x4200), Values{s});
  EXPECT_EQ(ValuesOf(mark, 0x4300), Values{s});
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetDenoise(0), S_OK);
  EXPECT_EQ(Requests(mark, 0xDA), 1u);
  EXPECT_EQ(ValuesOf(mark, 0x4100), Values{8});
  EXPECT_EQ(ValuesOf(mark, 0x9000), Values{15});
}

// A version word that never comes fails the open with the read's failure; nothing is
// written and the version stays unknown (so no capability bit of a later FPGA).
TEST_P(Model1227DriverTest, AVersionWordThatNeverComesFailsTheOpen) {
  cam = &sim.Plug(*camsim::FindProfile(GetParam().model));
  camsim::Faults faults;
  faults.stall_after = 10;  // the USB open's six requests, the chip-id read (two), the byte, the version's first
  faults.stall_next = 64;
  cam->SetFaults(faults);
  config = std::make_unique<Implcfg>("TestCam", "ini=" + (dir / "cam.ini").string());
  driver = std::make_unique<CPid1227>(*GetParam().row, Models().at(GetParam().record), config.get(), sim.Path(*cam));
  EXPECT_TRUE(FAILED(driver->OpenUSB(nullptr)));
  cam->SetFaults({});
  EXPECT_GE(Reads(0, 0xFEFF), 1u);
  EXPECT_TRUE(Writes(0).empty());
  EXPECT_EQ(driver->version(), 0u);
  EXPECT_EQ(driver->GetCaps() & 0x28u, 0u);
}

// A failed start-up write ends the start-up with its result; the rows after it are not sent.
TEST_P(Model1227DriverTest, AFailedStartUpWriteEndsTheStartUp) {
  CPid1227& d = OpenRecord();
  camsim::Faults faults;
  faults.stall_after = 3;
  faults.stall_next = 64;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.InitSensor()));
  cam->SetFaults({});
  EXPECT_EQ(ValuesOf(0, 0x1000).size(), 2u);
  EXPECT_TRUE(ValuesOf(0, 0x2000).empty());
  EXPECT_TRUE(ValuesOf(0, 0xEE00).empty());
}

// The version thresholds on both sides: no frame memory and the realtime bypass at 0xB000
// up to 0x04FF (and at exactly 0x0500 the bypass stays there), the ring from 0x0500; 1227's
// binned vertical offset 15 below 0x0601 and 13 from it.
TEST_P(Model1227DriverTest, FpgaVersionThresholdsOnBothSides) {
  const struct {
    uint16_t version;
    bool ring;
    uint16_t realtime_reg;
  } cases[] = {{0x04FF, false, 0xB000}, {0x0500, true, 0xB000}, {0x0501, true, 0xB600}, {0x0600, true, 0xB600},
               {0x0601, true, 0xB600}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::hex << c.version);
    CPid1227& d = OpenWithVersion(GetParam().record, GetParam().model, *GetParam().row, c.version);
    stream_ = Stream();
    ASSERT_EQ(d.StartCamera(1), S_OK);
    EXPECT_EQ(ValuesOf(0, 0xB600).empty(), !c.ring);
    EXPECT_EQ(Reg(0xA800), YOffset1227(*GetParam().row, 1, c.version));
    EXPECT_EQ(Reg(0xA800), Is1227() ? (c.version >= 0x0601 ? 13u : 15u) : 14u);
    EXPECT_EQ(d.GetCaps() & 0x28u, c.version >= 0x0600 ? 0x28u : 0u);
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SetRealtime(1), S_OK);
    EXPECT_EQ(ValuesOf(mark, c.realtime_reg), Values{c.realtime_reg == 0xB000 ? 1u : 0u});
    ExpectFrames(d, 2, 2736, 1824, 0);
    Unplug();
  }
}

// A refused readout-table write ends the table, not the mode switch: the window, line
// length and the gain still follow.
TEST_P(Model1227DriverTest, ARefusedReadoutTableWriteEndsOnlyTheTable) {
  CPid1227& d = StartedIn(0);
  d.m_resolution = 2;
  camsim::Faults faults;
  faults.stall_next = 1;
  cam->SetFaults(faults);
  const size_t mark = cam->trace().Mark();
  (void)d.WriteReadoutMode();
  cam->SetFaults({});
  EXPECT_TRUE(ValuesOf(mark, 0x2000).empty());
  EXPECT_EQ(ValuesOf(mark, 0xA200), Values{456});
  EXPECT_EQ(ValuesOf(mark, 0x8000), Values{cooled_b::LineLength5440(d.line_base(), d.m_bandwidth)});
  EXPECT_FALSE(SensorValues(mark, 0x0009).empty());
}

INSTANTIATE_TEST_SUITE_P(Records, Model1227DriverTest, ::testing::ValuesIn(kRecords1227),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::uncooled_f
