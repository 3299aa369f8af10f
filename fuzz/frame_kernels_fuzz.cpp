// Software binning and 12-bit unpacking against their out-of-place models, on
// random sizes, factors, methods, depths and contents.
//
// Input: byte 0 chooses the kernel family (raw 8-bit, raw 16-bit, RGB888, unpack),
// bytes 1..5 the factor, method, depth, width and height; the rest fills the frame
// (repeated as needed).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "kernels/binning.h"
#include "kernels/binning_reference.h"
#include "kernels/unpack_raw12.h"
#include "kernels/unpack_raw12_reference.h"

namespace {

using ostrel::reference::BinArith;

// Extra samples kept behind the image. They are compared with their old values after binning, so a
// store past the image is caught even though it stays inside the allocation.
constexpr size_t kTail = 23;

void Check(bool ok) {
  if (!ok) std::abort();
}

// Repeats the input over the frame and adds the pass number, so that later copies differ: with
// input {10, 20, 30}, index 4 holds 20 + 1 = 21. The empty case is tested first because the modulo
// and the division need a nonzero `size`.
std::vector<uint8_t> Fill(size_t bytes, const uint8_t* data, size_t size) {
  std::vector<uint8_t> out(bytes);
  for (size_t i = 0; i < bytes; ++i) out[i] = size == 0 ? uint8_t(i * 31) : uint8_t(data[i % size] + i / size);
  return out;
}

// The unclipped sum maps to a different model for RGB than for raw samples; the other methods map
// alike for both.
BinArith ArithOf(uint8_t method, bool rgb) {
  if (method == ostrel::kBinSaturatingSum) return BinArith::SaturatingSum;
  if (method == ostrel::kBinUnclippedSum) return rgb ? BinArith::PlainSum : BinArith::UnclippedSum;
  return BinArith::Average;
}

template <typename T>
void FuzzRaw(uint32_t w, uint32_t h, uint32_t factor, uint8_t method, uint32_t depth, bool colour,
             const uint8_t* data, size_t size) {
  const size_t n = size_t(w) * h;
  const std::vector<uint8_t> bytes = Fill((n + kTail) * sizeof(T), data, size);
  std::vector<T> frame((n + kTail));
  // The 16-bit case joins bytes low first (0x34, 0x12 gives 0x1234) and does not mask to `depth`,
  // so at depth 9 a sample may exceed 511.
  for (size_t i = 0; i < frame.size(); ++i)
    frame[i] = sizeof(T) == 1 ? T(bytes[i]) : T(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  // The kernel overwrites its input, so the model needs this copy.
  const std::vector<T> before = frame;
  Check(ostrel::BinRawFrame(frame.data(), w, h, depth, factor, method, colour));
  const auto expected =
      ostrel::reference::BinRaw(std::vector<uint32_t>(before.begin(), before.begin() + n), w, h,
                                factor, ArithOf(method, false), depth, 8 * sizeof(T), colour);
  for (size_t i = 0; i < expected.samples.size(); ++i) Check(frame[i] == expected.samples[i]);
  // Starts right after the binned output, not at the tail: old image samples that the smaller
  // result leaves behind must also be unchanged.
  for (size_t i = expected.samples.size(); i < frame.size(); ++i) Check(frame[i] == before[i]);
}

void FuzzRgb(uint32_t w, uint32_t h, uint32_t factor, uint8_t method, const uint8_t* data,
             size_t size) {
  const size_t n = size_t(3) * w * h;
  std::vector<uint8_t> frame = Fill(n + kTail, data, size);
  const std::vector<uint8_t> before = frame;
  ostrel::SelectBinRgb888(factor, method)(frame.data(), w, h);
  const auto expected = ostrel::reference::BinRgb888(
      std::vector<uint32_t>(before.begin(), before.begin() + n), w, h, factor, ArithOf(method, true));
  for (size_t i = 0; i < expected.samples.size(); ++i) Check(frame[i] == expected.samples[i]);
  for (size_t i = expected.samples.size(); i < frame.size(); ++i) Check(frame[i] == before[i]);
}

void FuzzUnpack(uint32_t w, uint32_t h, uint32_t extra, size_t spare, const uint8_t* data,
                size_t size) {
  const size_t need = ostrel::Raw12PackBufferBytes(w, h, extra);
  // The `spare + 1` bytes also take part in the final comparison with the model.
  std::vector<uint8_t> frame = Fill(need + spare + 1, data, size);  // never empty
  const std::vector<uint8_t> before = frame;
  // A buffer one byte short, or an odd width, is refused untouched.
  if (need > 0) {
    Check(!ostrel::UnpackRaw12Pack(frame.data(), need - 1, extra, w, h));
    Check(frame == before);
  }
  // The buffer is large enough here, so the refusal can only come from the width.
  if (w % 2 == 1) {
    Check(!ostrel::UnpackRaw12Pack(frame.data(), frame.size(), extra, w, h));
    Check(frame == before);
    return;
  }
  Check(ostrel::UnpackRaw12Pack(frame.data(), frame.size(), extra, w, h));
  Check(frame == ostrel::reference::UnpackRaw12Pack(before, extra, w, h));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 6) return 0;
  const uint32_t family = data[0] % 4;
  // Gives factors 2 to 8.
  const uint32_t factor = 2 + data[1] % 7;
  // The low nibble is dropped because its bit 0 already selects `colour`: 0x41 means method 0x40
  // with colour on.
  const uint8_t method = uint8_t(data[2] & 0xF0);  // values other than 0x00, 0x40 average
  const bool colour = (data[2] & 1) != 0;
  const uint8_t spare = data[3];
  // Reaches 0 to 1030 and both parities: byte 206 gives 1030, byte 207 wraps to 4. Width 0 and
  // height 0 are valid cases.
  const uint32_t width = data[4] * 5u % 1031;  // wide enough for several column chunks
  const uint32_t height = data[5] % 61;
  data += 6;
  size -= 6;
  switch (family) {
    case 0:
      FuzzRaw<uint8_t>(width, height, factor, method, 8, colour, data, size);
      break;
    case 1:
      // Depths run from 9 to 16.
      FuzzRaw<uint16_t>(width, height, factor, method, 9 + spare % 8, colour, data, size);
      break;
    case 2:
      FuzzRgb(width, height, factor, method, data, size);
      break;
    case 3:
      // One byte supplies both values: 255 gives 15 extra and 255 / 40 % 5 = 1 spare byte.
      FuzzUnpack(width, height, spare % 40, spare / 40 % 5, data, size);
      break;
  }
  return 0;
}
