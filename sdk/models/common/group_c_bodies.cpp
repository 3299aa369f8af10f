/*
 * Turns exposure times, line lengths and window sizes into line counts, rate bounds and register
 * rows, and switches the camera between triggered and ordinary exposures. Apart from that switch,
 * which writes to the camera at once, the functions send nothing themselves: a row list takes
 * effect only when the caller sends it. Line length and Vmin come in as arguments, so results must
 * be computed again after either changes.
 */
#include "models/common/group_c_bodies.h"

#include <algorithm>
#include <cmath>

#include "base/sensor/sensor_service.h"
#include "base/usb/cusb.h"
#include "base/usb/vendor_request.h"
#include "models/common/cooled_model.h"
#include "models/common/family_a1.h"
#include "models/frame/frame_math.h"

namespace ostrel::models::cooled_c {

int64_t ExpoTimeToLines2(uint32_t time_us, uint32_t line_length, uint32_t vmin) {
  const uint64_t x = uint64_t(65531 - int64_t(uint16_t(vmin)) > 0 ? 65531 - uint16_t(vmin) : 0) * 1000000ull;
  const int64_t step = std::max<int64_t>(int64_t(x / 324000000ull), 1);
  // The offset comes from the whole product, not from line_length times the truncated step: at
  // line length 1000 and Vmin 1259 it is 198370, where 1000 x 198 would give 198000.
  const int64_t d = int64_t(uint64_t(line_length) * x / 324000000ull);
  const int64_t t = time_us;
  return t > d ? (t - d) / step + 1 : -((d - t) / step) - 1;
}

int64_t ExpoTimeToLines3(uint32_t time_us, uint32_t line_length, uint32_t vmin) {
  const double x = double(65531 - int64_t(uint16_t(vmin)) > 0 ? 65531 - uint16_t(vmin) : 0) * 1000000.0;
  const auto nearest = [](double v) { return v > 4294967295.0 ? 0 : int64_t(std::floor(v + 0.5)); };
  const int64_t step = std::max<int64_t>(nearest(x / 324000000.0), 1);
  const int64_t d = nearest(double(line_length) * x / 324000000.0);
  const int64_t t = time_us;
  return t > d ? (t - d) / step + 1 : -((d - t) / step) - 1;
}

uint32_t PreciseMax1920(uint32_t line_length, uint8_t mode) {
  if (line_length == 0) return 0;
  // Line length 5000 gives q = 2, n = 15 and 1274 rows in mode 0, so the answer is 508. With q at
  // least 1, n stays within 0 to 30.
  const uint64_t q = std::max<uint64_t>((uint64_t(line_length) + 1620) * 1000000ull / 3240000000ull, 1);
  const uint16_t n = uint16_t(30 / q);
  const uint32_t rows = n + (mode == 0 ? 1259u : 640u);
  return uint32_t(std::trunc(3240000000.0 / (double(line_length) * rows)));
}

uint32_t PreciseMin1920(uint32_t line_length) {
  if (line_length == 0) return 0;
  return uint32_t(std::trunc(3240000000.0 / (double(line_length) * 65535)));
}

uint32_t PreciseMinLater1600(uint32_t line_length_base) {
  const uint32_t product = line_length_base * 0xFFFFFEu;  // kept to 32 bits, as the camera's driver does
  return product == 0 ? 1 : 500000000u / product + 1;
}

HwList Window3200List(uint8_t mode, uint32_t w, uint32_t h, uint32_t x, uint32_t y, const Window3200Board& board) {
  HwList l;
  if (mode == 0) {
    cooled_a::SensorWindowRows(l, w, h, x, y);
    return l.Fpga(board.width_reg, w / 4).Fpga(board.height_reg, h).Fpga(board.x_reg, 2).Fpga(board.y_reg, board.crop_y);
  }
  // With the crop off, the position has to go into the output window instead: x = 400, y = 200
  // become 101 and 217 on the later board.
  cooled_a::SensorByte(l, 0x0304, 0x00);
  cooled_a::SensorByte(l, 0x0305, 0x00);
  return l.Fpga(board.width_reg, w / 4)
      .Fpga(board.height_reg, h)
      .Fpga(board.x_reg, x / 4 + board.bin_x)
      .Fpga(board.y_reg, y + board.bin_y);
}

DdrFrames3200 DdrFrames3200Of(uint32_t w, uint32_t h, bool deep, bool realtime) {
  const uint64_t pixels = uint64_t(w) * h;
  const RingLayout ring = FrameRing(deep ? pixels * 2 : pixels);
  DdrFrames3200 out;
  out.frames = ring.depth;
  out.ring.Fpga(0xB600, realtime ? 0 : ring.depth)
      .Fpga(0xB800, ring.slot_bytes & 0xFFF8)
      .Fpga(0xBA00, ring.slot_bytes >> 16)
      .Fpga(0xBC00, ring.ring_bytes & 0xFFFF)
      .Fpga(0xBE00, ring.ring_bytes >> 16);
  // 3200 x 2200 not deep gives q = 440004 = 6875 x 64 + 4, hence 0x5A00 = 0x0400 and 0x5C00 =
  // 6875.
  const uint64_t q = pixels / (deep ? 8 : 16) + 4;
  out.transfer.Fpga(0x5A00, uint32_t(q % 64) * 256)
      .Fpga(0x5C00, uint32_t(q / 64) & 0xFFFF)
      .Fpga(0x5E00, uint32_t(q / 64 >> 16) & 0xFFFF);
  return out;
}

bool PlbIsHcg(const ModelRecord& model, const uint32_t* pipeline_flags) {
  return ConversionGainOf(model, pipeline_flags) == 1;
}

HRESULT ApplyTriggerMode2(CUsb& usb, uint8_t on) {
  HRESULT hr = S_OK;
  if (on != 0) {
    if (FAILED(hr = WriteRegister(&usb, 0x0100, 0)) || FAILED(hr = usb.DdrFlush())) return hr;
  } else {
    HwList ordinary;
    ordinary.Fpga(0x1F03, 0);
    cooled_a::SensorByte(ordinary, 0x0202, 0xA1);
    cooled_a::SensorByte(ordinary, 0x0200, 0x04);
    if (FAILED(hr = SendHwList(usb, ordinary)) || FAILED(hr = usb.DdrFlush()) ||
        FAILED(hr = WriteRegister(&usb, 0x0100, 0xFFFF)))
      return hr;
  }
  // Reached only when the steps above have succeeded; `on` goes out as passed, so 0x81 is written
  // as 0x0081.
  return WriteRegister(&usb, 0xEC00, on);
}

}  // namespace ostrel::models::cooled_c
