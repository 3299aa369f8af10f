// The bodies of the 14E5 design, the 1920 x 1200 sensors whose frame timing the camera's
// FPGA generates (cameras 14E5 and 13BD, and the other rows of CFpga1920Model in
// fpga_1920_model.h). The driver writes the frame length to 0x4000 / 0x5000 and
// the line length to 0x8000; the sensor takes only its shutter line, gain and modes. Line
// lengths and exposure lines count periods of the I/O clock (50 MHz on 14E5, 37.125 MHz
// on 13BD). Everything travels as register pairs: bulk pair lists (request 0xDA) for
// groups, single writes or the host's pair list for tables.
//
// 14E5 reads out at nine resolutions (binning or skipping by 2 and 4 each way, the
// pipeline's bin/skip choice picking the readout code) and has a black level; 13BD has
// one resolution.
//
// The bodies below are free functions over the values they need, so the other FPGA-timed
// 1920 x 1200 drivers (uncooled_d's among them) call them with their own rows:
// - the exposure (lines from t - 14 us at the I/O clock, the frame length from the precise
//   value, the 10-line shutter margin, the FPGA's ticks) and its 11-pair list;
// - the frame-rate bounds;
// - the window, the frame-memory ring with its line packing, the line length by link and
//   depth, the trigger-sync list and the start-up tables.
//
// Every tick count is computed in 64 bits and saturates at its 32-bit registers; no
// formula divides by a precise value or a line length of 0 (the frame runs at its
// shortest until both are known); an exposure at or below the 14 us offset is 0 ticks and
// one line, never t - 14 wrapped.
//
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "base/sensor/cam.h"
#include "base/usb/cusb.h"
#include "base/usb/vendor_request.h"
#include "models/common/io_line_design.h"
#include "models/common/step_chain.h"
#include "models/frame/hw_list.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_c {

inline constexpr uint32_t kCaps14E5 = 0x30000003;
inline constexpr uint32_t kOffset14E5 = 14;        // microseconds taken off an exposure
inline constexpr uint32_t kMargin14E5 = 10;        // shutter margin, lines
inline constexpr uint32_t kTriggerLines14E5 = 1254;  // lines of one triggered frame for the FPGA
// The sensor's update hold on these sensors is page 2 address 0x0C.
inline constexpr uint8_t kHold14E5 = 0x0C;

// The I/O block of these cameras is camera 14D5's register-pair design (a continuous
// count leaves trigger mode, step exposure at 0xEC41 / 0xEC42 and its gain at 0xEC40, the
// triggered frame's ticks at 0xEC24 / 0xEC25, no frame period or start line) on the
// camera's clock with its count pulse.
uncooled_a::IoLineRow IoLine14E5(double ticks_per_us, uncooled_a::PulseForm count_pulse);

// ---- Exposure ---------------------------------------------------------------------------

struct ExposureInputs14E5 {
  uint32_t time_us = 0;
  uint32_t line_length = 0;  // L, I/O clock periods
  uint32_t precise = 0;      // frames per second x 10; 0 before the first frame-rate set
  uint32_t vmax_min = 0;     // the shortest frame, lines
  uint32_t numerator = 0;    // the frame length of one frame a second x 10 at L = 1
  double io_clock = 50.0;    // FPGA ticks a microsecond
};

struct Exposure14E5 {
  uint32_t lines = 0;       // at least 1
  uint32_t rate_frame = 0;  // the frame length the precise value asks, at least vmax_min
  uint32_t vmax = 0;        // the frame length written (32 bits, saturated)
  uint32_t shs = 0;         // the shutter line
  uint64_t expo_ticks = 0;
  uint64_t offset_ticks = 0;
  uint64_t frame_ticks = 0;  // one triggered frame: L x 1254
  friend bool operator==(const Exposure14E5&, const Exposure14E5&) = default;
};

// Lines = round((t - 14) x clock / L) (0 past 32 bits or for L 0), at least 1; the frame
// length numerator / (L x P), at least vmax_min (precise 0 or L 0: vmax_min); shutter
// vmax - lines below vmax - 10, else vmax = lines + 10 with the shutter at 10.
Exposure14E5 ExposureOf14E5(const ExposureInputs14E5& in);
// Inside the hold the shutter line (page 2 0x9A, 0x9B: 12 bits) and the FPGA frame
// length (0x4000 / 0x5000), then the engine's exposure, offset and triggered-frame ticks
// (11 pairs).
HwList ExposureList14E5(const Exposure14E5& e, const uncooled_a::IoLineRow& io);

// ---- Frame-rate bounds ------------------------------------------------------------------

// numerator / (vmax_min x L); 0 for a product of 0.
uint32_t MaxPrecise14E5(uint32_t numerator, uint32_t vmax_min, uint32_t line_length);
// numerator / (base x 4085) + 1: the slowest frame the 12-bit shutter still spans.
uint32_t MinPrecise14E5(uint32_t numerator, uint32_t line_length_base);

// ---- Window, frame memory, line length ----------------------------------------------------

// How the FPGA packs a frame into transfer blocks.
enum class Packing14E5 : uint8_t {
  kQuarterWords,  // v = P / 16 (deep P / 8) + 4 in 64-word blocks: 0x5A00 rest << 8, 0x5C00 / 0x5E00 blocks
  kBlocks512,     // (P + 64) / 512 blocks, rest / 8 (deep (P + 32) / 256, rest / 4)
};

// One readout of the resolution table: the output size and the sensor's horizontal and
// vertical factors f, g (1, 2 or 4), and the FPGA's readout code (skipping; binning + 16).
struct Readout14E5 {
  uint16_t width = 1920, height = 1200;
  uint8_t f = 1, g = 1;
  uint8_t code = 0;
};
// The readout of 14E5's resolution `index` (0-8; others as 0).
Readout14E5 ReadoutOf14E5(uint8_t index);
// 14E5's nine readouts, and the one readout of the others.
std::span<const Readout14E5> Readouts14E5();
inline constexpr Readout14E5 kFullReadout14E5[] = {{}};
// The window of a region: all zero (or a region off the frame) the whole 1920 x 1200;
// the horizontal start counted from the right edge. {w, h, x, y}.
std::array<uint32_t, 4> WindowOfRegion1920(const RoiRect& rect);
// Multiples of 16 across and 4 down, at least 256 x 32, inside 1920 x 1200.
RoiRect AlignRoi1920(const RoiRect& rect);

// The FPGA's readout code: the skipping code, binning + 16.
uint16_t ReadoutCode14E5(const Readout14E5& r, bool skip);
// Page 3 0x00 = 3 and the sensor window (x f, y g, w f + 16, h g + 8 low byte first),
// then the FPGA's sensor width in units of 4 (f x (w / 4)), height h x g and crop start
// (`crop_x`, 10) (13 pairs).
HwList SensorWindowList14E5(uint32_t w, uint32_t h, uint32_t x, uint32_t y, const Readout14E5& r, uint16_t crop_x);
// The ring rows (0xB600 ... 0xBE00) and the packing rows (0x5A00, 0x5C00, 0x5E00).
struct Ring14E5 {
  uint16_t count = 0;
  HwList ring;
  HwList packing;
};
Ring14E5 RingOf14E5(uint32_t w, uint32_t h, bool deep, bool realtime, uint32_t margin, Packing14E5 packing);
// The sensor's readout-mode rows and the FPGA's readout switch (0x0600, 0x0800 = code,
// + 16 binned) of resolution `r` (7 pairs).
HwList ReadoutModeList14E5(const Readout14E5& r, bool reduced, bool skip);
// The trigger-sync list: standby, inside the hold page 2 0x13 = on, run (5 pairs).
HwList TriggerSyncList14E5(bool on);

// ---- Start-up ------------------------------------------------------------------------------

// 14E5's set-up in one bulk list (37 pairs): twelve rows by the sample depth, 25 fixed.
HwList StartList14E5(bool deep);
// The twelve rows of 14E5's set-up that follow the sample depth.
HwList DepthRows14E5(bool deep);
// 13BD's set-up in one bulk list (34 fixed pairs).
std::span<const uint16_t> StartPairs13BD();
// The black level inside the hold at page 4 0x58 (bits 0-7) and 0x59 (bit 8); 8-bit
// samples take it times 4.
HwList BlackLevelList14E5(uint32_t level, bool deep);

// ---- Trigger bodies of the design's drivers ------------------------------------------------
// Driver D: the stream hold (bLegacyInit or Pause), SetTriggerSync, DdrFlush,
// CallExpoProcBoth, the I/O mix-in's source and mixed flag.

// How a trigger change holds the stream: the legacy step (0 holds, 3 releases) or the
// stream pause (1, 0).
enum class StreamHold : uint8_t { kLegacy, kPause };

template <class D>
HRESULT HoldStream14E5(D& d, StreamHold hold, bool on) {
  if (hold == StreamHold::kPause) return d.Pause(on ? 1 : 0);
  return d.bLegacyInit(on ? 0 : 3);
}

// The sensor's trigger operation by `list` in one pair request, 10 ms, then the I/O
// block's trigger register = on; a refused list is answered before the register.
HRESULT SendTriggerSync14E5(CUsb& usb, const HwList& list, const uncooled_a::IoLineRow& io, bool on);

// Trigger mode left and entered again with the stream held (`reapply`: exposure and
// gain again in between); the first failure answered, the stream released whichever
// step fails.
template <class D>
HRESULT RearmTrigger14E5(D& d, bool reapply, StreamHold hold = StreamHold::kLegacy) {
  StepChain c;
  c.Then([&] { return HoldStream14E5(d, hold, true); })
      .Wait(10)
      .Then([&] { return d.SetTriggerSync(false); })
      .Wait(1)
      .Then([&] { return d.SetTriggerSync(true); })
      .Then([&] { return reapply ? d.CallExpoProcBoth() : S_OK; })
      .Wait(1)
      .Then([&] { return d.DdrFlush(); })
      .Then([&] { return HoldStream14E5(d, hold, false); })
      .Wait(10);
  if (FAILED(c.result())) (void)HoldStream14E5(d, hold, false);
  return c.result();
}

// The trigger-mode switch with the stream held: video leaves trigger mode and re-applies
// exposure and gain; software (1) and external (2) re-sync the sensor (only coming from
// video when `resync_from_video_only`) and take the software source or the mixed flag.
template <class D>
void SwitchTriggerMode14E5(D& d, const uncooled_a::IoLineRow& io, uint8_t previous, bool resync_from_video_only,
                           StreamHold hold = StreamHold::kLegacy) {
  const uint8_t mode = d.m_trigger_mode.load(std::memory_order_relaxed);
  (void)HoldStream14E5(d, hold, true);
  win::SleepMs(10);
  if (mode == 0) {
    (void)d.SetTriggerSync(false);
    (void)uncooled_a::LeaveTriggerWritesIoLine(d, io);
    (void)d.CallExpoProcBoth();
  } else if (mode == 1 || mode == 2) {
    if (!resync_from_video_only || previous == 0) (void)d.SetTriggerSync(true);
    if (mode == 1) {
      (void)d.CIoUsb::SetTriggerSource(io.software_source);
    } else {
      (void)WriteRegister(&d, io.mixed, d.IoLineMixed() ? 1 : 0);
    }
  }
  (void)d.DdrFlush();
  (void)HoldStream14E5(d, hold, false);
  win::SleepMs(10);
}

}  // namespace ostrel::models::uncooled_c
