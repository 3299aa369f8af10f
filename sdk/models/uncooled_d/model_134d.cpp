#include "models/uncooled_d/model_134d.h"

#include "models/common/model_150f.h"

namespace ostrel::models::uncooled_d {

using uncooled_a::Row541a;
using onboard_isp::RowIoLineIsp;

namespace {

constexpr HwTriple Pg134D(uint8_t page, uint16_t word) { return {kTargetFpga, uint16_t(0x1000 + page), word}; }
constexpr HwTriple Fp134D(uint16_t reg, uint16_t value) { return {kTargetFpga, reg, value}; }

// The sensor maker's register set-up in window order: its first row, the rows the mode
// lists rewrite, placeholder rows over pages 0x07-0x1A that no operation uses (their
// values come with the sensor's register documentation), and its last row.
constexpr auto kTableB134D = uncooled_c::BridgeSetUpTable<329>(
    std::array{Pg134D(2, 0x04A8), Pg134D(2, 0xD0D0), Pg134D(2, 0xD114), Pg134D(2, 0xD2D0), Pg134D(2, 0xD314),
               Pg134D(2, 0xE502), Pg134D(4, 0x3E33), Pg134D(7, 0x2119), Pg134D(7, 0x22B2), Pg134D(7, 0x4686)},
    std::array{Pg134D(0x1A, 0xBC85)}, 0x07, 0x1A);

// Readout mode rows of the monochrome camera: the sensor's rows (the first one the bin
// word; skipping writes the design's skip word 0x3C08 in its place), then the design
// adds 0x0400, 0x0D00 and 0x0E00.
constexpr HwTriple kMode134DFull[] = {Pg134D(2, 0x3C00), Pg134D(2, 0xD0D0), Pg134D(2, 0xD114), Pg134D(2, 0xD2D0),
                                      Pg134D(2, 0xD314), Pg134D(2, 0xE202), Pg134D(2, 0xE304), Pg134D(2, 0xE502),
                                      Pg134D(2, 0xE606), Pg134D(4, 0x3E33), Pg134D(7, 0x2119), Pg134D(7, 0x22B2),
                                      Pg134D(7, 0x4686)};
constexpr HwTriple kMode134DHalf[] = {Pg134D(2, 0x3C10), Pg134D(2, 0xD068), Pg134D(2, 0xD10A), Pg134D(2, 0xD268),
                                      Pg134D(2, 0xD30A), Pg134D(2, 0xE204), Pg134D(2, 0xE308), Pg134D(2, 0xE504),
                                      Pg134D(2, 0xE60C), Pg134D(4, 0x3E4B), Pg134D(7, 0x21C9), Pg134D(7, 0x22B0),
                                      Pg134D(7, 0x4632), Fp134D(0x1F03, 0x08F0)};
constexpr HwTriple kMode134DQuarter[] = {Pg134D(2, 0x3C10), Pg134D(2, 0xD0D0), Pg134D(2, 0xD108), Pg134D(2, 0xD2D0),
                                         Pg134D(2, 0xD308), Pg134D(2, 0xE204), Pg134D(2, 0xE30C), Pg134D(2, 0xE504),
                                         Pg134D(2, 0xE610), Pg134D(4, 0x3E4B), Pg134D(7, 0x21C9), Pg134D(7, 0x22B0),
                                         Pg134D(7, 0x4632), Fp134D(0x1F03, 0x0478)};

// The colour camera's whole lists: the 2 x 2 readout at both reduced indexes.
constexpr HwTriple kMode134FFull[] = {
    Pg134D(2, 0x3C00), Pg134D(2, 0xD0D0), Pg134D(2, 0xD114), Pg134D(2, 0xD2D0), Pg134D(2, 0xD314), Pg134D(2, 0xE202),
    Pg134D(2, 0xE306), Pg134D(2, 0xE502), Pg134D(2, 0xE606), Pg134D(4, 0x3E33), Pg134D(7, 0x2191), Pg134D(7, 0x22B1),
    Pg134D(7, 0x4664), Fp134D(0x0400, 0),  Fp134D(0x0D00, 0),  Fp134D(0x0E00, 0)};
constexpr HwTriple kMode134FHalf[] = {
    Pg134D(2, 0x3C08), Pg134D(2, 0xD068), Pg134D(2, 0xD10A), Pg134D(2, 0xD268), Pg134D(2, 0xD30A), Pg134D(2, 0xE204),
    Pg134D(2, 0xE308), Pg134D(2, 0xE502), Pg134D(2, 0xE60C), Pg134D(4, 0x3E4B), Pg134D(7, 0x210D), Pg134D(7, 0x22B1),
    Pg134D(7, 0x4643), Pg134D(8, 0x0D04),  Fp134D(0x0400, 1),  Fp134D(0x0D00, 0),  Fp134D(0x0E00, 0)};
constexpr HwTriple kMode134FQuarter[] = {
    Pg134D(2, 0x3C08), Pg134D(2, 0xD068), Pg134D(2, 0xD10A), Pg134D(2, 0xD268), Pg134D(2, 0xD30A), Pg134D(2, 0xE204),
    Pg134D(2, 0xE308), Pg134D(2, 0xE502), Pg134D(2, 0xE60C), Pg134D(4, 0x3E4B), Pg134D(7, 0x210D), Pg134D(7, 0x22B1),
    Pg134D(7, 0x4643), Pg134D(8, 0x0D04),  Fp134D(0x0400, 3),  Fp134D(0x0D00, 1),  Fp134D(0x0E00, 1)};

Row1359 Compose134D() {
  Row1359 r;
  static_cast<Row541a&>(r) = uncooled_a::kUa26;
  r.frame.label = "CPid134D";
  r.frame.subsystem = 38;
  r.frame.pids = {0x134D, 0x134E};
  // One readout is the window's rows (not its columns) plus 120: the sensor is not square.
  // Both strobe pairs travel in the exposure's list, from the times the strobe slots keep.
  r.exposure.readout_from_width = false;
  r.exposure.strobe = StrobeStep::kInsideList;
  r.usb3_index0 = {1067, 2134};
  r.usb3_other = {573, 1146};
  r.usb2 = {12670, 6804};
  r.min_frame = {{{1, 120, 0}, {1, 100, 2740}, {2, 100, 2740}}};
  r.window = {{{.hadd = 40, .crop_b = 0x4C},
               {.hadd = 20, .crop_b = 46, .crop_apart = true, .skip_b = 46, .skip_a_add = 3},
               {.wmul = 2, .hmul = 2, .hadd = 20, .crop_a = 0, .crop_b = 20, .crop_apart = true, .skip_b = 20,
                .skip_a_add = 0}}};
  r.table_b = kTableB134D;
  r.mode_full = kMode134DFull;
  r.mode_reduced = kMode134DHalf;
  r.mode_index2 = kMode134DQuarter;
  r.mode_skip_word = 0x3C08;
  return r;
}

}  // namespace

const Row1359& RowCPid134D() {
  static const Row1359 row = Compose134D();
  return row;
}

// The processor variant over the monochrome camera's row, as the 4496 x 4496 colour
// camera is over its twin.
const RowIoLineIsp& IspRowCPid134F() {
  static const RowIoLineIsp row = [] {
    RowIoLineIsp r{RowCPid134D(), onboard_isp::kOc31.processor,
                   {.fixed_width = 5340,
                    .vadd = 40,
                    .round8 = false,
                    .start_row = 75,
                    .pages_apart = true,
                    .reduced = {{{4, 1, 4, 1, 46}, {2, 2, 2, 2, 46}}}},
                   {kMode134FFull, kMode134FHalf, kMode134FQuarter},
                   {.count = 2, .set_words = 2}};
    Row541a& s = r;
    s.frame.label = "CPid134F";
    s.frame.pids = {0x134F, 0x1350};
    s.min_frame = {{{1, 120, 0}, {0, 2760, 0}, {0, 2760, 0}}};
    s.start_row = 75;
    s.skip_only = true;
    s.x_from_left = true;
    s.clamp_precise = true;
    s.timing_index0 = true;
    return r;
  }();
  return row;
}

const Row1359& RowCPid134F() {
  static const Row1359 row = [] {
    Row1359 r;
    static_cast<Row541a&>(r) = IspRowCPid134F();
    r.colour = &IspRowCPid134F();
    r.colour_0300 = &IspRowCPid134F();
    return r;
  }();
  return row;
}

std::span<const HwTriple> StartTableB134D() { return kTableB134D; }

}  // namespace ostrel::models::uncooled_d
