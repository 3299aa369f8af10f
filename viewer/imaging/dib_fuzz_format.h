#pragma once
// The byte layouts the Dib fuzz targets read, shared with the seed writer that
// builds their corpus from the test fixtures.
//
// Picture:   u8 form (index into kFuzzForms), u8 width, u8 height, then bytes that
//            fill the colour table and the rows, repeated as needed.
// Kernel:    i32 width, height, anchorX, anchorY, count, offset, then up to
//            kMaxFuzzPoints entries of i32 dx, dy, weight (count is cut to the
//            entries present, as a kernel file reader would).
// Operation: u8 code, u8 a, u8 b, i8 c, i8 d.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "imaging/dib.h"
#include "imaging/filter_kernel.h"

namespace kestrix::fuzzing {

inline constexpr int kFuzzForms[] = {1, 4, 8, 24, 32, 30, 33, 36, 42, 48};
inline constexpr size_t kMaxFuzzPoints = 128;
inline constexpr size_t kMaxSide = 24;

// Reads bytes front to back; past the end it answers zeros.
class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t U8() { return pos_ < size_ ? data_[pos_++] : 0; }
  int32_t I32() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t(U8()) << (8 * i);
    return int32_t(v);
  }
  size_t Left() const { return size_ - pos_; }
  const uint8_t* Here() const { return data_ + pos_; }
  void Skip(size_t n) { pos_ += n < Left() ? n : Left(); }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

// A picture of one of `forms`, its colour table and rows filled from `bytes`
// (the rest of the input, repeated); takes at most `budget` bytes of it.
inline Dib ReadPicture(Reader& in, size_t budget, std::span<const int> forms = kFuzzForms) {
  const int bits = forms[in.U8() % forms.size()];
  const int width = 1 + in.U8() % int(kMaxSide), height = 1 + in.U8() % int(kMaxSide);
  const dib_layout::Layout l = dib_layout::LayoutOf(40, width, height, uint32_t(bits));
  Dib dib = Dib::allocate(size_t(l.blockSize));
  if (!dib) return dib;
  BITMAPINFOHEADER h = dib_layout::MakeHeader(width, height, uint16_t(bits));
  h.biXPelsPerMeter = 3780;
  std::memcpy(dib.data(), &h, sizeof h);
  const size_t fill = size_t(l.blockSize) - 40, take = in.Left() < budget ? in.Left() : budget;
  for (size_t i = 0; i < fill; ++i) dib.data()[40 + i] = take == 0 ? uint8_t(i * 37) : in.Here()[i % take];
  in.Skip(take);
  return Dib::adopt(dib.release());
}

// Writes the picture header bytes of ReadPicture (the fill follows separately).
inline void WritePictureHeader(std::vector<uint8_t>& out, int formIndex, int width, int height) {
  out.push_back(uint8_t(formIndex));
  out.push_back(uint8_t(width - 1));
  out.push_back(uint8_t(height - 1));
}

// A kernel record and the arrays it points to.
struct KernelRecord {
  FilterKernel kernel;
  std::vector<KernelPoint> points;
  std::vector<int32_t> weights;
};

inline KernelRecord ReadKernel(Reader& in) {
  KernelRecord r;
  FilterKernel& k = r.kernel;
  k.width = in.I32();
  k.height = in.I32();
  k.anchorX = in.I32();
  k.anchorY = in.I32();
  k.count = in.I32();
  k.offset = in.I32();
  const size_t present = k.count > 0 ? std::min<size_t>(size_t(k.count), std::min(kMaxFuzzPoints, in.Left() / 12)) : 0;
  for (size_t i = 0; i < present; ++i) {
    const int32_t dx = in.I32(), dy = in.I32();
    r.points.push_back({dx, dy});
    r.weights.push_back(in.I32());
  }
  if (k.count > 0) k.count = int32_t(present);
  k.points = r.points.empty() ? nullptr : r.points.data();
  k.weights = r.weights.empty() ? nullptr : r.weights.data();
  k.name = "fuzz";
  return r;
}

inline void WriteI32(std::vector<uint8_t>& out, int32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(uint32_t(v) >> (8 * i)));
}

inline void WriteKernel(std::vector<uint8_t>& out, const FilterKernel& k) {
  for (int32_t v : {k.width, k.height, k.anchorX, k.anchorY, k.count, k.offset}) WriteI32(out, v);
  for (int32_t i = 0; i < k.count; ++i) {
    WriteI32(out, k.points[i].dx);
    WriteI32(out, k.points[i].dy);
    WriteI32(out, k.weights[i]);
  }
}

}  // namespace kestrix::fuzzing
