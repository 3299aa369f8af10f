// What the uncooled group-A classes share: the driver anatomy (the cooled group-A frame
// without cooling controls: sensor part on CSonyCmos, pipeline part PlUsb, the row's
// open form and trailer), the sensor window's page words, the exposure rule that counts
// the shutter back from a minimum frame length, and the bodies named by chip id or
// register that other groups' classes call too.
//
// Runs on it (UncooledModel<D>): every uncooled class, of uncooled_a to uncooled_f and
// onboard_isp and the uncooled ones here (the chip_* and model_* files, CFrameMemory,
// CFpga1920Model, FpgaTimed1920, CIoSeries).
//
// Threads: not locked; the camera object serialises open, start, stop and settings.
#pragma once

#include <cstdint>

#include "base/sensor/register_port.h"
#include "base/usb/cusb.h"
#include "models/common/cooled_model.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/frame/open_form.h"
#include "models/frame/step_list.h"
#include "models/frame/trailer_form.h"
#include "win/hresult.h"

namespace ostrel::models::uncooled_a {

// The anatomy is the cooled frame's: a class that names no cooling controls keeps the
// sensor base's answers for cooler, fan, heater and temperature.
template <class D>
using UncooledModel = cooled_a::CooledModel<D>;

// The frame row of an uncooled group-A class: CSonyCmos without the I/O mix-in, its own
// start and stop sequences, no frame memory.
constexpr FrameRow UncooledFrameRow(std::string_view label, uint16_t pid, uint16_t twin, uint16_t chip_id,
                                    const OpenForm* open, std::span<const VersionedTrailer> trailer) {
  return {.label = label,
          .subsystem = 34,
          .pids = {pid, twin},
          .base = SensorBase::kSonyCmos,
          .io = IoMixin::kNone,
          .usb = UsbConstantsOf(SensorBase::kSonyCmos),
          .chip_id = chip_id,
          .open = open,
          .trailer = trailer,
          .start_form = kOwnForm,
          .stop_form = kOwnForm};
}

// Four bytes after the pixels and the request's own trailer length before them: read,
// never decoded (no counter or time stamp in them).
inline constexpr VersionedTrailer kTrailerPlus4[] = {
    {0, {.length = 4, .decodes = false, .stored = false, .preset = true}}};

// ---- Sensor window ----------------------------------------------------------------------

// Camera register 0x1000 + page with the address in the value's high byte.
constexpr uint16_t PageWord(uint8_t address, uint8_t data) { return uint16_t(address << 8 | data); }
inline HwList& Page(HwList& list, uint8_t page, uint8_t address, uint32_t data) {
  return list.Fpga(uint16_t(0x1000 + page), PageWord(address, uint8_t(data)));
}
// Page 2 address 0x08 (0x0C on the 0x174A sensor): the sensor's hold, so a group of
// words takes effect at one frame.
inline HwList& Hold(HwList& list, bool on, uint8_t address = 0x08) { return Page(list, 2, address, on ? 1 : 0); }

// The sensor's readout window as four split words from `first` on `page`: x (13 bits),
// y (12 bits), w + 16 (13 bits) and h + 8 (12 bits), each low byte first.
HwList& SensorWindowBytes(HwList& list, uint8_t page, uint8_t first, uint32_t w, uint32_t h, uint32_t x,
                          uint32_t y);
// The window on page 5 from address 0x10.
HwList& SensorWindow5(HwList& list, uint32_t w, uint32_t h, uint32_t x, uint32_t y);

// ---- Exposure -----------------------------------------------------------------------------

struct ShutterTiming {
  uint32_t lines = 0;    // the exposure in lines (at least 1)
  uint32_t frame = 0;    // V
  uint32_t shutter = 0;  // S
  friend bool operator==(const ShutterTiming&, const ShutterTiming&) = default;
};

// Below V0 - m lines the frame is V0 and the shutter V0 - lines; otherwise V = lines + m
// (saturated at 32 bits) with shutter m. `lines` is taken as at least 1.
ShutterTiming CountBackLines(uint32_t lines, uint32_t min_frame, uint32_t margin);
// The same where the count-back stops `short_margin` lines before V0 while a longer
// exposure still takes `margin`: below V0 - short_margin lines the shutter is V0 - lines,
// from there V = lines + margin with shutter margin.
ShutterTiming CountBackLines(uint32_t lines, uint32_t min_frame, uint32_t margin, uint32_t short_margin);
// Lines = (t x k + L / 2) / L in 64 bits (0 past 32 bits, L 0 counts as 0), at least 1,
// counted back from V0.
ShutterTiming ShutterCountBack(uint32_t time_us, uint32_t k, uint32_t line_length, uint32_t min_frame,
                               uint32_t margin);
ShutterTiming ShutterCountBack(uint32_t time_us, uint32_t k, uint32_t line_length, uint32_t min_frame,
                               uint32_t margin, uint32_t short_margin);
// trunc(t x k / L + 0.5) in double precision; 0 past 32 bits and for L 0, which never divides.
uint32_t RoundedLines(uint32_t time_us, double k, uint32_t line_length);
// The same with lines = t x k / L + 0.5 in double precision, truncated (0 past 32 bits,
// and for L 0, which never divides).
ShutterTiming ShutterCountBackRounded(uint32_t time_us, double k, uint32_t line_length, uint32_t min_frame,
                                      uint32_t margin);

// The shutter's three bytes at page 2 addresses 0x8D-0x8F (bits 16-19 in the last) and
// the frame length at 0x4000 / 0x5000, inside the hold.
HwList ShutterList8D(const ShutterTiming& timing);

// ---- Gain -------------------------------------------------------------------------------

// Tenths of a decibel: trunc(200 x log10(g / 100)), gains below 100 % taken as 100 %.
uint16_t GainTenthsDb(uint32_t gain_percent);
// The code at page 4 addresses 0x04 (bits 0-7) and 0x05 (bit 8), inside the hold at
// page 2 address `hold`.
HwList GainList0404(uint32_t gain_percent, uint8_t hold = 0x08);

// ---- Start tables ----------------------------------------------------------------------

// The sensor clock rows of the 0x287A and 0x273A start sequences (page 2, 0x89-0x8C).
inline constexpr ListTriple kSensorClocks287a[] = {step::Pair(0x1002, 0x8980), step::Pair(0x1002, 0x8A0F),
                                                   step::Pair(0x1002, 0x8B80), step::Pair(0x1002, 0x8C0C)};

// The trigger-mode switch of the boards counting frames in 0x0A00: the count for the
// stored mode (0xFFFF in video mode, 0 in a trigger mode), then the stream reset between
// pauses; nothing answered.
inline constexpr Step kTriggerModeSwitch[] = {step::When(step_src::kVideo, Cond::kNonZero, 0, 1), step::Trigger(0xFFFF),
                                              step::When(step_src::kTrigger, Cond::kNonZero, 0, 1), step::Trigger(0),
                                              step::Wait(20), step::StreamReset(), step::Wait(30)};

// ---- Shared bodies ----------------------------------------------------------------------

// One register of a sensor on its own 16-bit I2C addresses: request 0x27 (device to
// host, index = the register), answering {value, status}. A status other than 8 is
// logged and the value taken all the same. A failed or short request is answered and
// leaves `*value` as it was, so a caller polling the register keeps its previous read.
HRESULT bReadSonyI2C(CUsb* usb, uint16_t reg, uint8_t* value);
// The same read where a status other than 8 is logged alike and then refused: E_FAIL,
// `*value` left as it was (the thermometers that must not take a half-done read).
HRESULT bReadSonyI2CChecked(CUsb* usb, uint16_t reg, uint8_t* value);

// The 0x287A boards' open: chip id at 0xFFFF, read every 100 ms for 2 s, no version word.
inline constexpr uint16_t kChipId287a = 0x287A;
inline constexpr OpenForm kOpenUsb287a{.chip_reg = 0xFFFF, .result = OpenResult::kZero};

// The on-chip thermometer of the 0x287A and related sensors: page 2 address 0x1D
// pulsed, then the reading at 0x321E (low byte) and 0x321F (high byte). The first failed
// request is answered and `out` left as it was.
HRESULT GetTemperature321E(RegisterPort& port, int16_t* out);

// The board thermometer (request 0x28) in tenths of a degree, truncated; a reading at or
// below -273 degrees is its failure value: E_FAIL, a log line and `out` left as it was.
HRESULT ReadBoardTenths(CUsb& usb, int16_t* out);

// The frame-memory bypass: 0xB600 = the mode's low byte; the write's result.
HRESULT SetDdrRealtimeB600(RegisterPort& port, uint8_t mode);

}  // namespace ostrel::models::uncooled_a
