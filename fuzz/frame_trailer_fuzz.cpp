// The model drivers' raw frame read over hostile trailer forms and hostile frames: the
// form's length, field offsets, position block, dark-frame byte, divisors and further
// bytes, the version word that picks a form, the request's region, format and preset
// trailer length, and the bytes the camera sends all come from the input. The reader
// and the trailer decoder must never read or write outside the frame buffer (sized
// exactly, so the address sanitizer sees a byte past it), and a refused request must
// neither read nor change the buffer.
//
// Input (little-endian): [0] switches (bit 0 fields from the end, 1 decodes, 2 stored,
// 3 preset, 4 integer quotient, 5 plain count, 6 still request, 7 index 12 rounded up),
// [1] pixel format, [2-3] width, [4-5] height, [6] region flag, [7-14] region left,
// top, right, bottom (i16), [15-50] length, counter, stamp, further u32, further u64,
// position block, further bytes, dark-frame byte (i32), rows (u32 each), [51-58]
// divisor, [59-66] overclock divisor (doubles as they are), [67] overclock level,
// [68-71] the request's trailer length, [72-73] version word, [74-75] the version the
// second form starts at, [76] reads of a still request, [77-80] buffer bytes,
// [81] read answers (2 bits per read: 1, 0, -1, -3), [82-85] a trailer start for the
// decoder alone, then the camera's bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "models/frame/raw_frame.h"

namespace {

constexpr size_t kHeader = 86;

template <class T>
T Take(const uint8_t* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ostrel;
  if (size < kHeader) return 0;
  const uint8_t switches = data[0];
  TrailerForm form;
  form.from = (switches & 0x01) != 0 ? FieldFrom::kBytesEnd : FieldFrom::kTrailerStart;
  form.decodes = (switches & 0x02) != 0;
  form.stored = (switches & 0x04) != 0;
  form.preset = (switches & 0x08) != 0;
  form.integer_quotient = (switches & 0x10) != 0;
  form.length = Take<uint32_t>(data + 15);
  form.counter_at = Take<uint32_t>(data + 19);
  form.stamp_at = Take<uint32_t>(data + 23);
  form.extra32_at = Take<uint32_t>(data + 27);
  form.extra64_at = Take<uint32_t>(data + 31);
  form.gps_at = Take<uint32_t>(data + 35);
  form.extra_bytes = Take<uint32_t>(data + 39);
  form.flag200_byte = Take<int32_t>(data + 43);
  form.extra_rows = Take<uint32_t>(data + 47);
  form.divisor = Take<double>(data + 51);
  form.overclock_divisor = Take<double>(data + 59);

  // The hostile form below the version the second (ordinary) form starts at.
  const VersionedTrailer rows[] = {
      {0, form},
      {Take<uint16_t>(data + 74), {.length = 68, .from = FieldFrom::kBytesEnd, .counter_at = 20, .stamp_at = 12}},
  };
  FrameReadPlan plan = TrailerPlan(rows, Take<uint16_t>(data + 72), data[67]);
  plan.packed12 = (switches & 0x80) != 0 ? Packed12::kUp16 : Packed12::kDown;
  plan.plain = (switches & 0x20) != 0;
  plan.still_reads = data[76] & 3;
  plan.capacity = 1 + Take<uint32_t>(data + 77) % (1u << 18);

  const uint8_t* camera = data + kHeader;
  const size_t camera_bytes = size - kHeader;
  std::vector<uint8_t> buffer(plan.capacity, 0xC3);
  PlbFrame frame;
  frame.pixel_format = data[1];
  frame.data = buffer.data();
  frame.still = (switches & 0x40) != 0 ? 1 : 0;
  frame.region_active = frame.use_effective = data[6] & 1;
  frame.effective = {Take<int16_t>(data + 7), Take<int16_t>(data + 9), Take<int16_t>(data + 11),
                     Take<int16_t>(data + 13)};
  frame.trailer_length = Take<uint32_t>(data + 68);
  const uint32_t width = Take<uint16_t>(data + 2), height = Take<uint16_t>(data + 4);

  int reads = 0;
  const RawRead read = [&](uint8_t* to, uint32_t bytes, uint32_t) -> int32_t {
    if (bytes > plan.capacity) __builtin_trap();
    // The device fills what it sends; the rest of the request stays as it was.
    std::memcpy(to, camera, std::min<size_t>(bytes, camera_bytes));
    static constexpr int32_t kAnswers[] = {1, 0, -1, -3};
    return kAnswers[(data[81] >> (2 * (reads++ & 3))) & 3];
  };
  const bool sized = RawFrameBytes(frame, width, height, plan).has_value();
  const int32_t result = ReadRawFrameWith(read, frame, width, height, plan);
  if (result == -1 && reads == 0) {
    for (const uint8_t b : buffer)
      if (b != 0xC3) __builtin_trap();  // refused, yet written
  }
  if (reads != 0 && !sized) __builtin_trap();  // read a request it could not size

  // The decoder alone, over the camera's bytes exactly, with any trailer start.
  PlbFrameInfo info;
  const std::vector<uint8_t> sent(camera, camera + camera_bytes);
  (void)DecodeTrailer(form, sent, Take<uint32_t>(data + 82), data[67], info);
  return 0;
}
