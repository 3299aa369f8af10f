// What the link-trained group-F cameras (122B, 122D) share beside the group's mechanisms:
// the trailer that follows the request's own trailer length, the counted software trigger
// of the I/O block, and the speed-level table form. Free functions and constants; the
// drivers send the lists.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

#include "base/sensor/cio_usb.h"
#include "base/usb/cusb.h"
#include "models/frame/frame_row.h"
#include "models/frame/trailer_form.h"

namespace ostrel::models::uncooled_f {

// The software trigger source of the I/O block.
inline constexpr uint8_t kSoftwareSourceF = 5;

// Twenty bytes after the pixels and the request's trailer length as the pipeline left it
// (bounded by the frame's rule), the counter 20 and the tick count 12 bytes before the end.
constexpr TrailerForm TrailerPresetPlus20(double divisor) {
  TrailerForm form = TrailerFromEnd(20, divisor);
  form.stored = false;
  form.preset = true;
  return form;
}

// A value of a speed level's row, levels past the last taking the last row.
template <class Row, size_t N>
constexpr const Row& SpeedRowOf(const std::array<Row, N>& rows, uint16_t level) {
  return rows[std::min<size_t>(level, N - 1)];
}

// The line packing of a w x h window, one write at a time whatever each answers: 0x5A00 =
// rest x 256 + whole blocks of 1024 pixels (512 deep), 0x5C00 / 0x5E00 = started blocks x h,
// low and high half. The last write answers.
HRESULT WriteLinePackingF(CUsb& usb, uint32_t w, uint32_t h, bool deep);

// The first failed result of writes made one after the other whatever each answered; 0
// when all went through.
inline HRESULT FirstFailureF(std::span<const HRESULT> results) {
  for (const HRESULT hr : results) {
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

// A count n (1 to 0xFFFE) of the I/O block: the burst count, then, with the software
// source kept, the pulse 0xEC0A = 0, 1, 0 one write at a time. The first failure is
// answered; a count of 0 is the I/O block's refusal (0x80070057) and writes nothing.
HRESULT CountedTriggerF(CUsb& usb, CIoUsb& io, uint16_t count);

}  // namespace ostrel::models::uncooled_f
