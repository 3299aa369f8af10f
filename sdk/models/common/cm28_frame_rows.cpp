#include "models/common/cm28_frame_rows.h"

#include <iterator>

#include "models/frame/usb_constants.h"

namespace ostrel::models::group2 {
namespace {

constexpr UsbConstants kSonyCmosUsb = UsbConstantsOf(SensorBase::kSonyCmos);

constexpr OpenTailStep kVersionTail[] = {{.op = OpenTailOp::kVersionWord, .reg = 0xFE00}};
constexpr OpenTailStep kRevisionVersionTail[] = {{.op = OpenTailOp::kRevisionByte},
                                                 {.op = OpenTailOp::kVersionWord, .reg = 0xFE00}};

// Both forms poll 0xFF00 every 100 ms for at least 2000 ms; the version word goes to the
// USB base or, for CM2801, to the model's own member: the model reads it from the outcome.
constexpr OpenForm kOpenVersion{.chip_reg = 0xFF00, .tail = kVersionTail};
constexpr OpenForm kOpenRevisionVersion{.chip_reg = 0xFF00, .tail = kRevisionVersionTail};

constexpr VersionedTrailer kFooter68[] = {{0,
                                           {.length = 68,
                                            .from = FieldFrom::kTrailerStart,
                                            .counter_at = 48,
                                            .stamp_at = 56,
                                            .divisor = 100.0}}};

// The product ids are not in the driver tables: they are the catalogue's records of the
// same sensor geometry and colour (4128 x 2808; 1600 x 1100 mono and colour; 2032 x 2046).
// CM2802 and CM2803 share one line of the table; each class keeps a row of its own.
// clang-format off
constexpr FrameRow kRows[] = {
    {.label = "CM2801", .subsystem = 28, .pids = {0x156C, 0x156D}, .base = SensorBase::kSonyCmos,
     .io = IoMixin::kIoUsb, .io_clock = 48.0, .usb = kSonyCmosUsb, .chip_id = 0x294A,
     .open = &kOpenVersion, .trailer = kFooter68, .start_form = kStartSensor,
     .stop_form = kStopSonyStandby, .still_form = kStillRestart, .caps = 0x30040443,
     .ring_bytes = 512000000, .ring_margin = 4096},
    {.label = "CM2802", .subsystem = 28, .pids = {0x1565, 0x1566}, .base = SensorBase::kSonyCmos,
     .io = IoMixin::kIoUsb, .io_clock = 50.0, .usb = kSonyCmosUsb, .chip_id = 0x425A,
     .open = &kOpenRevisionVersion, .trailer = kFooter68, .start_form = kStartSensor,
     .stop_form = kStopPortStandby, .caps = 0x30005043, .ring_bytes = 512000000,
     .ring_margin = 4096},
    {.label = "CM2803", .subsystem = 28, .pids = {0x1567, 0x1568}, .base = SensorBase::kSonyCmos,
     .io = IoMixin::kIoUsb, .io_clock = 50.0, .usb = kSonyCmosUsb, .chip_id = 0x425A,
     .open = &kOpenRevisionVersion, .trailer = kFooter68, .start_form = kStartSensor,
     .stop_form = kStopPortStandby, .caps = 0x30000043, .ring_bytes = 512000000,
     .ring_margin = 4096},
    {.label = "CM2804", .subsystem = 28, .pids = {0x156A, 0x156B}, .base = SensorBase::kSonyCmos,
     .io = IoMixin::kIoUsb, .io_clock = 50.0, .usb = kSonyCmosUsb, .chip_id = 0x1200,
     .open = &kOpenVersion, .trailer = kFooter68, .start_form = kStartSensor,
     .stop_form = kStopLinkIdle, .still_form = kStillFrameCount, .caps = 0x30004003,
     .ring_bytes = 512000000, .ring_margin = 4104},
};
// clang-format on

}  // namespace

std::span<const FrameRow> FrameRows() {
  return kRows;
}

const FrameRow& FrameRowOf(std::string_view label) {
  for (const FrameRow& row : kRows) {
    if (row.label == label) return row;
  }
  return kRows[std::size(kRows) - 1];
}

}  // namespace ostrel::models::group2
