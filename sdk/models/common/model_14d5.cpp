/*
 * Builds the register lists that set up the sensor and its FPGA, and sends those for window and
 * bandwidth through a RegisterPort. The list builders touch no state; they turn a size, a link
 * description or a flag into pairs, in the order in which they must be written. SendWindow12 and
 * SetBandwidth12 do the sending and share Window12State: the first stores width and height, the
 * second reads them back. A window therefore has to be set before the bandwidth, and the start
 * pairs, readout mode and run pairs follow one another at start-up.
 */
#include "models/common/model_14d5.h"

#include <algorithm>
#include <cmath>

#include "base/log/trace_log.h"
#include "base/usb/usb_requests.h"
#include "models/frame/frame_math.h"
#include "models/frame/gain_codes.h"
#include "models/frame/open_form.h"
#include "models/frame/roi_align.h"
#include "models/common/io_family_timing.h"
#include "models/common/step_chain.h"
#include "models/common/chip_250a.h"
#include "models/common/chip_264a.h"
#include "models/common/uncooled_c_frame_rows.h"
#include "models/common/sensor_port_timing.h"
#include "models/common/uncooled_c_stop_still_forms.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_c {

using uncooled_a::Page;

namespace {

// The list's rows by single writes; results are not looked at.
void WriteEach(RegisterPort& port, const HwList& list) {
  for (const HwTriple& t : list.triples()) (void)port.WriteRegister(t.reg, t.value);
}

}  // namespace

const uncooled_a::IoLineRow kIoLine14D5{.ticks_per_us = 50.0,
                                        .form = uncooled_a::IoListForm::kPairs,
                                        .continuous = uncooled_a::ContinuousRule::kLeaveTriggerMode,
                                        .count_pulse = uncooled_a::PulseForm::kRegisterByRegister,
                                        .step_exposure = {{0xEC41, 0xEC42, 0}},
                                        .step_gain = 0xEC40,
                                        .readout = {{0xEC24, 0xEC25, 0}},
                                        .period = {{0, 0, 0}},
                                        .start_line = {{0, 0, 0}}};

// The hold, line address and 0xEC28 words keep the Band12 defaults. USB 3 binned is the one pair
// whose deep value is not twice the 8-bit one.
const Band12 kBand14D5{.usb3_full = {500, 1000},
                       .usb3_binned = {396, 510},
                       .usb2_full = {5470, 10940},
                       .usb2_binned = {2780, 5560},
                       .margin = 46,
                       .binned_min = 1070};

// ---- Window and bandwidth -------------------------------------------------------------------

uint32_t BaseLine12(const Band12& band, const Link12& link) {
  // Any index other than 0 counts as binned. USB 2, index 1 and deep gives 5560.
  const std::array<uint32_t, 2>& pair = link.usb3 ? (link.index == 0 ? band.usb3_full : band.usb3_binned)
                                                  : (link.index == 0 ? band.usb2_full : band.usb2_binned);
  return pair[link.deep ? 1 : 0];
}

uint32_t MinFrame12(const Band12& band, const Link12& link, uint32_t height) {
  // A full window of 2048 lines needs 2094. The binned minimum ignores the height, so a smaller
  // binned crop does not lower it.
  return link.index == 0 ? height + band.margin : band.binned_min;
}

HwList Window12List(const Link12& link, uint32_t w, uint32_t h, uint32_t x, uint32_t y, const WindowForm12& form) {
  const bool fours = link.new_fpga || form.unit_always_4;
  const uint32_t unit = fours ? 4 : 8;
  const bool fine = link.fpga_version >= kFineCropVersion14D5;
  HwList l;
  if (link.index == 0) {
    // The sensor window is 16 pixels wider than the picture, and the FPGA skips 8 of them on the
    // left: 8 / unit is 2 in units of 4 and 1 in units of 8. x and y go to the sensor alone here.
    uncooled_a::SensorWindowBytes(l, form.page, form.first, w, h, x, y);
    return l.Fpga(0xA200, w / unit).Fpga(0xA400, h).Fpga(0xA600, 8 / unit).Fpga(0xA800, form.full_row[fine ? 1 : 0]);
  }
  const bool ten = form.binned_row == BinnedRow12::kFromVersion0402 ? fine
                   : form.binned_row == BinnedRow12::kFromNewFpga   ? link.new_fpga
                                                                    : false;
  // Binned, the FPGA does the cropping, so x and y go into its words. With x = 100, units of 4
  // give (100 + 4) >> 2 = 26 and units of 8 give 108 >> 3 = 13; the shift drops any remainder.
  return l.Fpga(0xA200, w / unit)
      .Fpga(0xA400, h)
      .Fpga(0xA600, (x + (form.binned_from_8 ? 8 : unit)) >> (fours ? 2 : 3))
      .Fpga(0xA800, y + (ten ? 10 : 12));
}

HwList LinePacking12List(uint32_t w, uint32_t h, bool deep) {
  // f counts the full blocks in a line and e the words left over. For w = 2448 at 8 bits, 306
  // words make f = 4 and e = 50; with h = 2048, 0x5E00 is 2048 x 5 = 10240, as the part-filled
  // block counts as one more.
  const uint32_t e = (deep ? w >> 2 : w >> 3) & 0x3F;
  const uint32_t f = deep ? w >> 8 : w >> 9;
  return HwList().Fpga(0x5C00, e * 256 + f).Fpga(0x5E00, h * (e != 0 ? f + 1 : f));
}

void SetSensorWindow12(RegisterPort& port, Window12State& s, const Link12& link, uint32_t w, uint32_t h, uint32_t x,
                       uint32_t y, const WindowForm12& form) {
  // Masked before the list is built, so that the words sent and the size kept come from the same
  // 16-bit values.
  w &= 0xFFFF, h &= 0xFFFF, x &= 0xFFFF, y &= 0xFFFF;
  SendWindow12(port, s, link, w, h, Window12List(link, w, h, x, y, form));
}

void SendWindow12(RegisterPort& port, Window12State& s, const Link12& link, uint32_t w, uint32_t h,
                  const HwList& window) {
  w &= 0xFFFF, h &= 0xFFFF;
  s.height.store(h, std::memory_order_relaxed);
  s.width.store(w, std::memory_order_relaxed);
  if (link.index == 0) {
    const std::vector<uint16_t> pairs = cooled_a::HostPairsOf(window);
    (void)port.WriteRegisterList(pairs.data(), uint32_t(pairs.size()));
  } else {
    WriteEach(port, window);
  }
  if (link.new_fpga && !link.own_blocks) {
    WriteEach(port, LinePacking12List(w, h, link.deep));
  }
}

HwList Bandwidth12List(uint32_t line_length, bool usb3, const Band12& band) {
  // The hold brackets both bytes, so the sensor does not run on a new low byte with an old high
  // one. A length of 500 (0x01F4) goes out as 0xF4, then 0x01.
  HwList l;
  Page(l, 2, band.hold, 1);
  Page(l, 2, band.line_first, line_length & 0xFF);
  Page(l, 2, uint8_t(band.line_first + 1), (line_length >> 8) & 0xFF);
  Page(l, 2, band.hold, 0);
  return l.Fpga(0xEC28, band.ec28[usb3 ? 0 : 1]);
}

HRESULT SetBandwidth12(RegisterPort& port, Window12State& s, const Link12& link, const Band12& band, uint8_t percent) {
  const uint32_t w = s.width.load(std::memory_order_relaxed), h = s.height.load(std::memory_order_relaxed);
  // Before any window is sent the height is 0, and index 0 stores the bare margin.
  s.min_frame.store(MinFrame12(band, link, h), std::memory_order_relaxed);
  // Packing depends on the depth as well as the size, so it is sent again here for the kept
  // window.
  if (link.new_fpga && !link.own_blocks) {
    WriteEach(port, LinePacking12List(w, h, link.deep));
  }
  const uint32_t base = BaseLine12(band, link);
  s.base_line.store(base, std::memory_order_relaxed);
  // A lower percentage lengthens the line: base 500 at 50 gives 1000. The state is stored before
  // the write, so it holds the new values even when a failure is returned.
  const uint32_t l = LineLengthFor(base, percent);
  s.line_length.store(l, std::memory_order_relaxed);
  const std::vector<uint16_t> pairs = cooled_a::HostPairsOf(Bandwidth12List(l, link.usb3, band));
  return port.WriteRegisterList(pairs.data(), uint32_t(pairs.size()));
}

// ---- Readout mode, trigger switch, start-up -------------------------------------------------

HwList ReadoutMode14D5(uint8_t index) {
  const bool binned = index != 0;
  HwList l;
  l.Fpga(0x2000, binned ? 1 : 0);
  Page(l, 5, 0x00, binned ? 0x00 : 0x03);
  return Page(l, 2, 0x0D, binned ? 0x11 : 0x00);
}

HwList TriggerSync14D5(bool on) {
  const uint32_t v = on ? 1 : 0;
  HwList l;
  // Readout stops before standby, and the mode bytes change only between standby and run. The FPGA
  // gets its matching flag last, once the sensor is reading out again.
  Page(l, 2, 0x0A, 0x01);
  Page(l, 2, 0x00, 1);
  Page(l, 2, 0x0B, v);
  Page(l, 2, 0xAE, v);
  Page(l, 2, 0x00, 0);
  l.Wait(5);
  Page(l, 2, 0x0A, 0x00);
  return l.Fpga(0xEC00, v);
}

HwList StartPairs14D5() {
  HwList l;
  Page(l, 2, 0x89, 0x16);
  Page(l, 2, 0x8A, 0x00);
  Page(l, 2, 0x8B, 0x16);
  Page(l, 2, 0x8C, 0x00);
  l.Wait(10);
  // These entries are already whole register and value pairs, so they bypass Page, which composes
  // its own: page 2, {0x05, 0x10} becomes register 0x1002, value 0x0510.
  for (const ListTriple& p : uncooled_a::kMain13) l.Fpga(p.reg, p.value);
  constexpr std::pair<uint8_t, uint8_t> kPage2[] = {{0x05, 0x10}, {0x0B, 0x00}, {0x0D, 0x00}, {0x0C, 0x01},
                                                    {0x16, 0x01}, {0x0E, 0x01}, {0x19, 0x00}, {0x1B, 0x00},
                                                    {0x22, 0xF0}, {0x1C, 0x10}, {0x9E, 0x0A}, {0xA0, 0x08}};
  // Written after the main table, so these values stand wherever both set the same address. They
  // leave 0x0B and 0x0D at 0, trigger mode off and full readout, which is why the readout mode
  // list has to come later.
  for (const auto& [address, data] : kPage2) Page(l, 2, address, data);
  Page(l, 4, 0x54, 0x10);
  Page(l, 4, 0x55, 0x00);
  Page(l, 4, 0x12, 0x08);
  Page(l, 2, 0x36, 0xC0);
  return Page(l, 2, 0xAF, 0x0E);
}

HwList RunPairs14D5() {
  HwList l;
  // The same run, wait and readout order that ends TriggerSync14D5.
  Page(l, 2, 0x00, 0);
  l.Wait(5);
  Page(l, 2, 0x0A, 0x00);
  Page(l, 7, 0x20, 0x1F);
  Page(l, 7, 0x40, 0x00);
  return l.Fpga(0xEE00, 1);
}

}  // namespace ostrel::models::uncooled_c
