// The 2992 x 3000 sensor (chip id 0x1291) as the cooled cameras drive it: its six mode
// tables, line lengths, exposure-to-lines rule, gain code, region rule and the tables
// of the board with the I/O block (start-up, window, exposure, long-exposure state).
// Its readouts: index 0 the full 2992 x 3000, index 1 2 x 2 binned 1488 x 1500, index 2
// 3 x 3 binned 992 x 998. The sensor sits behind the camera's window registers (0x1000
// + page, value address << 8 | data); its line clock runs at 72 MHz, the I/O block's
// exposure ticks at 50 a microsecond.
#pragma once

#include <cstdint>
#include <span>

#include "base/sensor/cam.h"
#include "base/sensor/register_port.h"
#include "models/frame/hw_list.h"

namespace ostrel::models::cooled_c {

inline constexpr double kIoClock2992 = 50.0;            // I/O ticks per microsecond
inline constexpr uint32_t kLongExposure2992 = 5000000;  // us: the long-exposure state from here
inline constexpr uint16_t kShutterFpga2992 = 0x041F;    // FPGA version timing the frame itself
inline constexpr size_t kModeTableRows2992 = 80;

struct Size2992 {
  uint32_t width, height;
};
// The readout of resolution `index` (above 2 as 2).
Size2992 FullFrame2992(uint8_t index);
// The readout lines constant R of resolution `index`: 3048, 1548, 1046.
uint32_t ReadoutLines2992(uint8_t index);

// ---- Mode tables --------------------------------------------------------------------

enum class Table2992 : uint8_t { kDeep, kDeepLowNoise, k8, k8LowNoise, kBin2, kBin3 };
// The table of a readout: the binned ones by index, the full one by depth and low noise.
Table2992 ModeTableOf2992(uint8_t index, bool deep, bool low_noise);
// Its 80 camera triples (the first sets the sensor's readout mode 0x01).
std::span<const HwTriple> ModeTable2992(Table2992 table);
// The same rows as the board without the I/O block writes them, one pair per row: the two
// 8-bit full tables and both binned ones carry sensor 0xA4 = 0x00 before their last four
// rows (81 rows).
HwList ModeListNoIo2992(Table2992 table);

// ---- Line length ---------------------------------------------------------------------

// The line length of `speed` (above 2 as 2) in 72 MHz clocks. The board without the
// I/O block runs 3 x 3 binned 8-bit readout at 370 on USB 3 at speed 2 (376 with it).
uint32_t LineLength2992(uint16_t speed, uint8_t index, bool deep, bool low_noise, bool usb3, bool io_board);

// ---- Exposure ------------------------------------------------------------------------

struct Lines2992Inputs {
  uint32_t line_length = 0;  // L; 0 counts one line
  uint32_t window_height = 0;
  uint8_t index = 0;
  bool low_noise = false;
};
struct Lines2992 {
  uint32_t lines = 1;    // g, the exposure in lines
  uint32_t frame = 0;    // V
  uint32_t shutter = 3;  // s, the shutter start line
  uint32_t margin = 3;   // D, the lines the shutter leaves
  bool long_frame = false;  // the exposure fills the frame (V = g + 3)
};
// g = (72 t + L / 2) / L (1 for 0 or past 32 bits), V = H + 48, and the start line by
// readout; an exposure reaching V - 3 lengthens the frame to g + 3 with start line 3.
Lines2992 LinesOf2992(uint32_t time_us, const Lines2992Inputs& in);

struct Exposure2992IoInputs {
  Lines2992Inputs lines;
  uint16_t version = 0;  // FPGA version word
  bool trigger = false;  // a trigger mode
  uint16_t burst = 0;    // frames per trigger
};
struct Exposure2992Io {
  Lines2992 lines;
  uint64_t ticks = 0;          // E, saturated at 48 bits
  uint32_t shutter_ticks = 0;  // S, saturated at 32 bits
  uint64_t readout = 0;        // T, saturated at 48 bits
  uint32_t short_frame = 0;    // V less 30 ms of lines, as the camera takes it (modulo 2^32)
  HwList shutter_list;         // sensor 0x16 / 0x17, with 0x1F0A / 0x1F0B on the timed FPGAs
  HwList main;                 // the 15 triples
};
Exposure2992Io ExposureOf2992Io(uint32_t time_us, const Exposure2992IoInputs& in);

// The enter and leave tables of the long-exposure state.
HwList LongExposureEnter2992();
HwList LongExposureLeave2992();

// ---- Gain, black level, region ----------------------------------------------------------

HwList GainList2992(uint32_t gain_percent);
// Level in high depth, else level x 64 + 32, into 0x40-0x43 (14 bits twice).
HwList BlackLevelList2992(uint16_t level, bool deep);
// Top and bottom on 12 rows, left and right on 16 columns, at least 96 x 24; all zero
// the full readout.
RoiRect AlignRoi2992(const RoiRect& rect, uint8_t index);

// ---- Sequencer ----------------------------------------------------------------------------

// One step's exposure (9 rows from 0xEC52 = step): the ticks in 48 bits, the shutter
// value q (the start line; 1 when the frame stretches, 3 in 3 x 3 binned), the step's
// frame length and q lines of the line clock.
HwList SequencerExposureList2992(uint16_t step, uint32_t time_us, const Lines2992Inputs& in);
// 4096 - 409500 / g, the gain floored at 100 % (100 % writes 1).
HwList SequencerGainList2992(uint16_t step, uint32_t gain_percent);

// ---- Gamma ------------------------------------------------------------------------------

// The cooled pair's gamma: blocks of 1024 entries by request 0xD9 at index 0x2200 +
// block, from entry 0 while a block starts below 2^bits (12 bits: four blocks). A table
// shorter than its blocks, or deeper than 16 bits, is refused before anything is sent;
// the first failing block ends the upload with its error.
HRESULT UploadLut2992(RegisterPort& port, std::span<const uint16_t> table, uint8_t bits);
// The gamma slot's form of it: the caller's table holds at least 1024 and at least
// 2^bits entries; no table is E_POINTER, more than 16 bits E_INVALIDARG.
HRESULT UploadGamma2992(RegisterPort& port, const uint16_t* curve, uint8_t bits);

// ---- The board with the I/O block -------------------------------------------------------

// What sets the cameras of this board apart in the window: the mode constants of
// 0x0B00, the bias of the full readout's first column (0x0A00 = (x + bias) / 4; the
// binned readouts always take + 4) and the 3 x 3 binned column offset of one monochrome
// camera's later FPGAs.
struct Window2992Io {
  uint16_t full = 19, full_low_noise = 17, bin2 = 11, bin3 = 13;
  bool bin3_plain_x_from_0501 = false;
  uint16_t full_column_bias = 4;
};
// The cooled pair of this group: the monochrome and the colour camera.
inline constexpr Window2992Io kWindow2992Mono{.full = 19, .full_low_noise = 17, .bin2 = 11, .bin3 = 13};
inline constexpr Window2992Io kWindow2992Colour{
    .full = 18, .full_low_noise = 16, .bin2 = 10, .bin3 = 12, .full_column_bias = 12};
// The start-up's first table (15 rows).
HwList StartupList2992Io(bool deep);
// The window of the readout `index` (9 rows at index 0, 11 binned), all values 16 bits.
HwList WindowList2992Io(uint32_t w, uint32_t h, uint32_t x, uint32_t y, uint8_t index, bool low_noise,
                        uint16_t version, const Window2992Io& row);

}  // namespace ostrel::models::cooled_c
