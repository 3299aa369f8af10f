// Family A3's arithmetic as tables of cases, one class column: exposure to lines, frame
// length, shutter and exposure copy at both resolutions; line lengths by board, speed,
// resolution, link, depth and FPGA version; the region rule; the first board's window
// rows and line packing; the fourth revision's frame ring.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "models/common/family_a3.h"
#include "models/common/family_a_timing.h"

namespace ostrel::models::cooled_a {
namespace {

// Builds the expected triple by hand, apart from the code under test: register 0x0440 with data
// 0x46 gives 0x1004 and 0x4046. Data must fit in one byte, or it would spill into the address half
// of the value, which is why callers mask it.
HwTriple Sensor(uint16_t reg, uint16_t data) {
  return {kTargetFpga, uint16_t(0x1000 + (reg >> 8)), uint16_t((reg & 0xFF) << 8 | data)};
}
HwTriple Fpga(uint16_t reg, uint16_t value) {
  return {kTargetFpga, reg, value};
}

// Checks the computed numbers first and then the full register list built from the expected ones,
// so a wrong value and a wrong write show up separately.
TEST(FamilyA3Arithmetic, ExposureLinesFrameShutterAndCopy) {
  struct Case {
    const char* what;
    const A3Row* row;
    uint32_t time_us, line;
    uint8_t index;
    uint32_t base;
    uint32_t lines;
    uint64_t frame;
    uint32_t shutter, copy;
  };
  // The cases sit on the edges of each branch. The 19295 and 19300 us rows fall on either side of
  // the 2244-line limit: 385800 ticks round to 2243 lines and 385900 to 2244, while the frame
  // stays 2256. The 64-row window lowers that limit to 108, so 1162 lines already stretch the
  // frame to 1174. For the fourth revision the copy column is 0 and is not compared.
  const Case cases[] = {
      {"full frame, 10 ms", &kCTecA3Mono, 10000, 172, 0, 2200, 1162, 2256, 1094, 199900},
      {"one line short of the long frame", &kCTecA3Color, 19295, 172, 0, 2200, 2243, 2256, 13,
       385800},
      {"c of base + 44 lengthens the frame", &kCTecA3Color, 19300, 172, 0, 2200, 2244, 2256, 12,
       385900},
      {"a 64-row window", &kCTecA3Mono, 10000, 172, 0, 64, 1162, 1174, 12, 199900},
      {"binned below 1142 lines", &kCTecA3Mono, 5000, 130, 1, 2200, 768, 1156, 388, 99900},
      {"binned from 1142 lines", &kCTecA3Color, 10000, 130, 1, 2200, 1538, 1552, 14, 199900},
      {"below 5 us: one line and no copy", &kCTecA3Mono, 3, 172, 0, 2200, 1, 2256, 2255, 0},
      {"line length 0: one line", &kCTecA3Color, 10000, 0, 0, 2200, 1, 2256, 2255, 199900},
      {"1000 s: the copy saturates", &kCTecA3Mono, 1000000000, 172, 0, 2200, 116279069, 116279081,
       12, 0xFFFFFFFF},
      {"fourth revision at 1/50 us", &kCTecA3ColorRev4, 10000, 440, 0, 2200, 1136, 2256, 1120, 0},
      {"fourth revision, line length 0", &kCTecA3ColorRev4, 10000, 0, 1, 1100, 1, 1156, 1155, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.row->frame.label) + ": " + c.what);
    const A3Exposure e = A3ExposureOf(*c.row, c.time_us, c.line, c.index, c.base);
    EXPECT_EQ(e.lines, c.lines);
    EXPECT_EQ(e.frame, c.frame);
    EXPECT_EQ(e.shutter, c.shutter);
    // Order matters here, because the comparison is on whole vectors: the hold opens, three
    // shutter bytes follow, the hold closes, and the frame length comes last.
    std::vector<HwTriple> want = {Sensor(0x0234, 1), Sensor(0x0440, c.shutter & 0xFF),
                                  Sensor(0x0441, (c.shutter >> 8) & 0xFF),
                                  Sensor(0x0442, (c.shutter >> 16) & 0xFF), Sensor(0x0234, 0)};
    const uint16_t high = uint16_t(c.frame >> 16), low = uint16_t(c.frame);
    if (c.row->board == A3Board::kRev4) {
      want.insert(want.end(), {Fpga(0x0500, high), Fpga(0x0600, low)});
    } else {
      // The saturated copy is the reason for checking the value itself: 1000 s is 19999999900
      // ticks, far beyond 32 bits, while the line count 116279069 still fits.
      EXPECT_EQ(e.copy.value, c.copy);
      want.insert(want.end(),
                  {Fpga(0x4000, high), Fpga(0x5000, low), Fpga(0xEC05, uint16_t(c.copy >> 16)),
                   Fpga(0xEC06, uint16_t(c.copy))});
    }
    // Comparing the entire list also catches an extra row, such as an exposure copy on the fourth
    // revision, which must not have one.
    EXPECT_EQ(e.list.triples(), want);
  }
}

TEST(FamilyA3Arithmetic, LineLengthByBoardSpeedResolutionLinkDepthAndVersion) {
  struct Case {
    const A3Row* row;
    uint16_t level;
    uint8_t index;
    bool usb3, deep;
    uint16_t version;
    uint32_t length;
  };
  // Neighbouring rows isolate one input at a time. The colour board at 0x0400 and 0x03FF pins the
  // version limit (880 against 344), and high depth doubles 330 to 660 there but leaves the
  // monochrome 688 alone. Level 3, index 2 and level 5 lie outside the tables and fall back to
  // 2000, doubled to 4000 for the colour board in high depth.
  const Case cases[] = {
      {&kCTecA3Mono, 0, 0, true, true, 0x0300, 688},
      {&kCTecA3Mono, 0, 1, true, false, 0x0300, 260},
      {&kCTecA3Mono, 2, 0, true, true, 0x0300, 344},
      {&kCTecA3Mono, 2, 0, false, true, 0x0300, 3096},
      {&kCTecA3Mono, 1, 1, false, false, 0x0300, 1080},
      {&kCTecA3Color, 0, 0, true, false, 0x0400, 880},
      {&kCTecA3Color, 0, 0, true, false, 0x03FF, 344},
      {&kCTecA3Color, 2, 1, true, true, 0x0400, 660},
      {&kCTecA3Color, 1, 1, true, true, 0x0300, 360},
      {&kCTecA3ColorRev4, 2, 0, true, false, 0x0420, 440},
      {&kCTecA3ColorRev4, 1, 0, false, true, 0x0420, 4320},
      {&kCTecA3ColorRev4, 3, 0, true, false, 0x0420, 2000},
      {&kCTecA3Mono, 2, 2, true, false, 0x0300, 2000},
      {&kCTecA3Color, 5, 0, true, true, 0x0400, 4000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << c.row->frame.label << " level " << c.level << " index " << int(c.index)
                 << " usb3 " << c.usb3 << " deep " << c.deep << " version " << c.version);
    EXPECT_EQ(A3LineLength(*c.row, c.level, c.index, c.usb3, c.deep, c.version), c.length);
  }
}

TEST(FamilyA3Arithmetic, RegionRule) {
  struct Case {
    const char* what;
    const A3Row* row;
    uint8_t index;
    RoiRect in, out;
  };
  // Rectangles are left, top, right, bottom. In the right-edge case 3190 to 3195 first snaps to
  // 3184 to 3200, only 16 wide, and since there is no room on the right the left edge moves to
  // 3136 to reach 64. The last case stays 16 x 12, because the minimum does not apply at index 1.
  const Case cases[] = {
      {"all zero at index 0: the whole frame", &kCTecA3Mono, 0, {0, 0, 0, 0}, {0, 0, 3200, 2200}},
      {"all zero at index 1 stays zero", &kCTecA3Color, 1, {0, 0, 0, 0}, {0, 0, 0, 0}},
      {"narrow at the right edge grows left",
       &kCTecA3Mono,
       0,
       {3190, 0, 3195, 100},
       {3136, 0, 3200, 100}},
      {"monochrome grid 8 x 4", &kCTecA3Mono, 0, {13, 6, 203, 331}, {8, 4, 208, 332}},
      {"colour grid 16", &kCTecA3ColorRev4, 0, {13, 6, 203, 331}, {0, 0, 208, 336}},
      {"low at the top grows down", &kCTecA3Color, 0, {0, 0, 200, 20}, {0, 0, 208, 64}},
      {"index 1: grid only", &kCTecA3Mono, 1, {10, 10, 20, 20}, {8, 8, 24, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.row->frame.label) + ": " + c.what);
    EXPECT_EQ(A3AlignRoi(*c.row, c.in, c.index), c.out);
  }
}

// In the full-frame case the size registers hold more than the requested window: 0x0210 is 512 +
// 16 and 0x0108 is 256 + 8, while the start registers hold 320 and 32 unchanged.
TEST(FamilyA3Arithmetic, FirstBoardWindowRows) {
  // Index 0, 512 x 256 at (320, 32): the sensor's window and the FPGA window.
  EXPECT_EQ(A3WindowList(kCTecA3Mono, 0x0300, 0, 512, 256, 320, 32).triples(),
            (std::vector<HwTriple>{Sensor(0x0304, 0x03), Sensor(0x0320, 0x40), Sensor(0x0321, 0x01),
                                   Sensor(0x0322, 0x20), Sensor(0x0323, 0x00), Sensor(0x0324, 0x10),
                                   Sensor(0x0325, 0x02), Sensor(0x0326, 0x08), Sensor(0x0327, 0x01),
                                   Fpga(0xA200, 128), Fpga(0xA400, 256), Fpga(0xA600, 2),
                                   Fpga(0xA800, 20)}));
  // The monochrome row uses version 0x0500, above the limit, to prove that the newer offsets
  // depend on the board as well as on the version.
  struct Binned {
    const A3Row* row;
    uint16_t version;
    uint16_t start, top;
  };
  // Index 1 at (64, 10): the FPGA crops; the colour board's newer FPGA starts one column
  // group and two rows earlier.
  for (const Binned& c :
       {Binned{&kCTecA3Mono, 0x0500, 18, 28}, Binned{&kCTecA3Color, 0x03FF, 18, 28},
        Binned{&kCTecA3Color, 0x0400, 17, 26}}) {
    SCOPED_TRACE(::testing::Message() << c.row->frame.label << " version " << c.version);
    EXPECT_EQ(
        A3WindowList(*c.row, c.version, 1, 800, 600, 64, 10).triples(),
        (std::vector<HwTriple>{Sensor(0x0304, 0), Sensor(0x0305, 0), Fpga(0xA200, 200),
                               Fpga(0xA400, 600), Fpga(0xA600, c.start), Fpga(0xA800, c.top)}));
  }
}

// Packing covers both depths and both FPGA layouts at full size, plus a width that divides evenly
// into blocks.
TEST(FamilyA3Arithmetic, LinePackingAndTheFrameRing) {
  struct Packing {
    uint32_t w, h;
    bool deep, new_fpga;
    std::array<uint16_t, 3> regs;
  };
  // The second register of the old layout is a word and the third a block total: 15400 is 7 x 2200
  // and 28600 is 13 x 2200. In the new layout the total moves to the second register and its upper
  // half, 0 here, to the third.
  for (const Packing& c : {Packing{3200, 2200, false, false, {0, 0x1006, 15400}},
                           Packing{3200, 2200, true, false, {0, 0x200C, 28600}},
                           Packing{3200, 2200, false, true, {0x0803, 8800, 0}},
                           Packing{3200, 2200, true, true, {0x1006, 15400, 0}},
                           Packing{1024, 64, false, true, {0x0001, 64, 0}}}) {
    SCOPED_TRACE(::testing::Message()
                 << c.w << " x " << c.h << " deep " << c.deep << " new " << c.new_fpga);
    const A3Packing p = A3PackingOf(c.w, c.h, c.deep, c.new_fpga);
    EXPECT_EQ(p.new_fpga, c.new_fpga);
    EXPECT_EQ(p.regs, c.regs);
  }
  // The fourth revision's ring (the shared writer of this sensor's fourth-revision board).
  struct Ring {
    bool deep;
    uint32_t slot;
    uint16_t depth;
    uint16_t transfer_low, transfer_mid;
  };
  // A slot is the frame plus 4096 bytes: 3200 x 2200 + 4096 = 7044096, or 14084096 at two bytes
  // per pixel. The transfer words multiply to the frame without that extra: 0x0400 x 6875 =
  // 7040000.
  for (const Ring& c :
       {Ring{false, 7044096, 71, 0x0400, 6875}, Ring{true, 14084096, 35, 0x0400, 13750}}) {
    SCOPED_TRACE(c.deep);
    EXPECT_EQ(RingOf(3200, 2200, c.deep).slot_bytes, c.slot);
    EXPECT_EQ(RingOf(3200, 2200, c.deep).depth, c.depth);
    const std::vector<HwTriple> rows = RingList(3200, 2200, c.deep, false).triples();
    // An assertion that stops the test, because the lines after it index up to row 7 and would
    // read past the end of a shorter list.
    ASSERT_EQ(rows.size(), 8u);
    EXPECT_EQ(rows[0], Fpga(0xB600, c.depth));
    EXPECT_EQ(rows[5], Fpga(0x5A00, c.transfer_low));
    EXPECT_EQ(rows[6], Fpga(0x5C00, c.transfer_mid));
    EXPECT_EQ(rows[7], Fpga(0x5E00, 0));
  }
}

}  // namespace
}  // namespace ostrel::models::cooled_a
