// The 2448 x 2048 camera 14D5 on the sensor with chip id 0x250A (binned 2 x 2 to 1224 x
// 1024 at index 1, the FPGA cropping the binned picture): a row of CModel120B (kCModel14D5
// in model_120b.h), 10CA's with its start answering the depth word. The sensor is written
// through the FPGA's page window (0x1000 + page, address << 8 | data) in register pairs
// only: single writes, host register lists and one request-0xDA bulk list for the
// exposure. The sensor counts lines at 74.25 MHz; the FPGA's exposure counter runs at the
// I/O clock, 50 ticks a microsecond, or 48.001 on an FPGA older than 0x0300, which the open
// finds: such a board also takes its window in units of 8 pixels, packs no lines, skips the
// flush on trigger changes and sends a 60-byte trailer.
//
// What this file holds is the sensor's and the design's shared part: the start pairs,
// readout-mode list and trigger switch of the 0x250A sensor; the window writer
// (SetSensorWindow12) and the bandwidth body (SetBandwidth12), free functions over the
// members they share (Window12State), so the register-pair sensor-port drivers with the
// same member layout call them as they are.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

#include "base/sensor/cio_usb.h"
#include "base/sensor/register_port.h"
#include "base/usb/usb_requests.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/common/step_chain.h"
#include "models/common/io_line_design.h"
#include "models/common/uncooled_model.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_c {

inline constexpr double kSensorClock14D5 = 74.25;          // line clocks a microsecond
inline constexpr uint64_t kFrameNumerator14D5 = 742500000;  // the clock in Hz x 10
inline constexpr uint32_t kOffset14D5 = 14;                 // microseconds the exposure loses
inline constexpr uint32_t kMargin14D5 = 15;                 // lines between shutter and frame end
inline constexpr uint32_t kMax20Bits = 0xFFFFF;             // the sensor's shutter and frame length
inline constexpr uint32_t kCaps14D5 = 0x30000003;           // from FPGA 0x0500 on
inline constexpr uint16_t kCapsVersion14D5 = 0x0500;
inline constexpr uint16_t kFineCropVersion14D5 = 0x0402;    // binned crop row y + 10 from here, else y + 12

// The I/O design of the board: register pairs, a continuous count leaves trigger mode,
// the count's pulse three single writes, sequencer steps at 0xEC41 / 0xEC42 and 0xEC40.
extern const uncooled_a::IoLineRow kIoLine14D5;

// ---- Window and bandwidth, shared with the register-pair sensor-port drivers -----------

// The members the window writer and the bandwidth body read and write.
struct Window12State {
  std::atomic<uint32_t> line_length{0};
  std::atomic<uint32_t> width{0};
  std::atomic<uint32_t> height{0};
  std::atomic<uint32_t> min_frame{0};
  std::atomic<uint32_t> base_line{0};
};

// What the camera is doing when a window or a bandwidth is written.
struct Link12 {
  uint8_t index = 0;  // 0 full readout, 1 binned
  bool deep = false;
  bool usb3 = true;
  bool new_fpga = true;       // FPGA 0x0300 or later
  uint16_t fpga_version = 0;  // the open's version word
  bool own_blocks = false;    // the camera lays out its transfer blocks itself: no line packing here
};

// A model's line lengths at 100 % ({8 bits, high depth} by record and index) and its
// frame minimum: the window height + `margin` at index 0, `binned_min` at index 1; the
// line length's hold and bytes on page 2 and the link's 0xEC28 word (USB 3, USB 2).
struct Band12 {
  std::array<uint32_t, 2> usb3_full{}, usb3_binned{}, usb2_full{}, usb2_binned{};
  uint32_t margin = 46;
  uint32_t binned_min = 1070;
  std::array<uint16_t, 2> ec28{900, 9000};
  uint8_t hold = 0x08;
  uint8_t line_first = 0x14;
};
// 14D5 and 10CA: USB 3 500 / 1000 full, 396 / 510 binned; USB 2 5470 / 10940, 2780 / 5560.
extern const Band12 kBand14D5;

uint32_t BaseLine12(const Band12& band, const Link12& link);
uint32_t MinFrame12(const Band12& band, const Link12& link, uint32_t height);

// Where the sensor-port cameras' window writers differ; the defaults are this camera's.
enum class BinnedRow12 : uint8_t {
  kFromVersion0402,  // y + 10 from FPGA version 0x0402, else y + 12
  kFromNewFpga,      // y + 10 on an FPGA from 0x0300, else y + 12
  kAlways12,
};
struct WindowForm12 {
  uint8_t page = 5, first = 0x10;  // the sensor window's page and first address
  bool unit_always_4 = false;      // FPGA words in units of 4 pixels whatever the FPGA's age
  bool binned_from_8 = false;      // binned 0xA600 from x + 8, else from x + the unit
  BinnedRow12 binned_row = BinnedRow12::kFromVersion0402;
  std::array<uint8_t, 2> full_row{14, 14};  // full-frame 0xA800 below version 0x0402 / from it
};

// The window's pairs (the form's defaults). Index 0: the sensor window on page 5 from address 0x10 (x, y,
// w + 16, h + 8, low byte first) and the FPGA's 0xA200 = w / u, 0xA400 = h, 0xA600 = 8 / u,
// 0xA800 = 14; index 1: 0xA200 = w / u, 0xA400 = h, 0xA600 = (x + u) >> 2 (>> 3 on an old
// FPGA), 0xA800 = y + 10 from version 0x0402, else y + 12. u = 4, or 8 on an old FPGA.
HwList Window12List(const Link12& link, uint32_t w, uint32_t h, uint32_t x, uint32_t y,
                    const WindowForm12& form = {});

// The line packing: 64-word blocks, e = (w >> 3) & 0x3F and f = w >> 9 (w >> 2 and w >> 8
// deep); 0x5C00 = e x 256 + f, 0x5E00 = h x (f + 1 when e is not 0, else f), low 16 bits.
HwList LinePacking12List(uint32_t w, uint32_t h, bool deep);

// The window (its size kept first): index 0 as one register list, index 1 by single
// writes, then on a new FPGA the line packing. Results are not looked at.
void SetSensorWindow12(RegisterPort& port, Window12State& s, const Link12& link, uint32_t w, uint32_t h, uint32_t x,
                       uint32_t y, const WindowForm12& form = {});
// The same for a window list the caller made (`w` x `h` kept, the list sent by the index's
// road, then the line packing on a new FPGA).
void SendWindow12(RegisterPort& port, Window12State& s, const Link12& link, uint32_t w, uint32_t h,
                  const HwList& window);

// The bandwidth's line length L = base x 100 / p (even, 2 ... 0xFFFE) inside the hold on
// page 2 0x14 / 0x15, and 0xEC28 = 900 on USB 3, else 9000 (by default; a band names its own).
HwList Bandwidth12List(uint32_t line_length, bool usb3, const Band12& band = kBand14D5);

// The frame minimum and the packing of the kept window, the base line length and L kept,
// then the line length's list, whose failure is answered. The caller re-applies the frame
// rate when it wants it.
HRESULT SetBandwidth12(RegisterPort& port, Window12State& s, const Link12& link, const Band12& band, uint8_t percent);

// ---- Readout mode, trigger switch, start-up -------------------------------------------------
// (exposure and gain: 10CA's row of sensor_port_timing.h)

// The readout mode: 0x2000 = 1, page 5 0x00 = 0x00, page 2 0x0D = 0x11 binned; else 0,
// 0x03, 0x00.
HwList ReadoutMode14D5(uint8_t index);

// The sensor's trigger switch: standby, trigger mode on page 2 0x0B and 0xAE, run, 5 ms,
// readout start, then 0xEC00.
HwList TriggerSync14D5(bool on);

// The start-up's pairs before the readout mode: the four page-2 words, 10 ms, the main
// table (186 pairs) and the 17 fixed pairs.
HwList StartPairs14D5();
// Its last pairs: run, 5 ms, readout start, page 7 0x20 / 0x40, 0xEE00 = 1.
HwList RunPairs14D5();

}  // namespace ostrel::models::uncooled_c
