// The preview filters, the reference-frame choice, the frame matcher and exposure
// fusion on arbitrary headers (sides up to 64), pixels and parameters. Blocks are as
// large as their header says (or only the header when it describes no block), so a
// read past what the header allows shows at once.
//
// Input: byte 0 the operation (0..7 the filters in the order nlm, bm3d, bilateral,
// clahe, unsharp mask, llc, edge-preserving, detail enhance; 8 entropy; 9 matcher;
// 10 hdr), bytes 1..8 parameters, then a 40-byte header, then the pixels (repeated
// over the block).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "pixwork/pixwork.h"

namespace {

constexpr int kMaxSide = 64;

struct Input {
  const uint8_t* data;
  size_t size;
  uint8_t At(size_t i) const { return i < size ? data[i] : 0; }
  // Bytes from `from` on, repeated to fill `out`.
  void Spread(size_t from, uint8_t* out, size_t bytes) const {
    const size_t left = from < size ? size - from : 0;
    for (size_t i = 0; i < bytes; ++i) out[i] = left > 0 ? data[from + i % left] : uint8_t(i * 29);
  }
};

constexpr size_t kParams = 1;
constexpr size_t kHeader = 9;
constexpr size_t kPixels = kHeader + sizeof(BITMAPINFOHEADER);

// The block the header describes, the bare header when it describes none, or nothing
// for a picture above the size limit (the calls take a header's word for the size).
std::vector<uint8_t> BlockOf(const Input& in, size_t pixelsFrom) {
  BITMAPINFOHEADER h{};
  uint8_t raw[sizeof h];
  in.Spread(kHeader, raw, sizeof raw);
  std::memcpy(&h, raw, sizeof h);
  const int64_t height = h.biHeight < 0 ? -int64_t(h.biHeight) : int64_t(h.biHeight);
  const dib_layout::Layout l = dib_layout::LayoutOf(h.biSize, h.biWidth, height, h.biBitCount);
  std::vector<uint8_t> block(sizeof h);
  if (l.valid && h.biCompression == BI_RGB) {
    if (h.biWidth > kMaxSide || height > kMaxSide) return {};
    block.resize(size_t(l.blockSize));
    in.Spread(pixelsFrom, block.data() + sizeof h, block.size() - sizeof h);
  }
  std::memcpy(block.data(), &h, sizeof h);
  return block;
}

int Param(const Input& in, int i) { return int(int8_t(in.At(kParams + size_t(i)))); }

void RunFilter(int op, const Input& in, BITMAPINFOHEADER* dib) {
  const int a = Param(in, 0), b = Param(in, 1), c = Param(in, 2), d = Param(in, 3);
  switch (op) {
    case 0: pxop_nlm(dib, float(a) / 4.f, float(b) / 4.f, c % 16, d % 32); break;
    case 1: pxop_bm3d(dib, float(a) / 16.f, b, c); break;
    case 2: pxop_bilateral(dib, a, b); break;
    case 3: pxop_clahe(dib, a * 2); break;
    case 4: pxop_unsharp_mask(dib, a, b * 2, c * 2); break;
    case 5: pxop_llc(dib, a); break;
    case 6: pxop_edgepreservingsmooth(dib, a, b * 2, c); break;
    default: pxop_detailenhance(dib, a * 2, b); break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Input in{data, size};
  const int op = in.At(0) % 11;
  if (op < 8) {
    std::vector<uint8_t> block = BlockOf(in, kPixels);
    if (block.empty()) return 0;
    RunFilter(op, in, reinterpret_cast<BITMAPINFOHEADER*>(block.data()));
    return 0;
  }
  const int width = Param(in, 0) % (kMaxSide + 8);
  const int height = Param(in, 1) % (kMaxSide + 8);
  const size_t frameBytes = width > 0 && height > 0 ? size_t(dib_layout::Stride(width, 24)) * size_t(height) : 0;
  if (op == 8) {
    const int count = Param(in, 2) % 4;
    std::vector<std::vector<uint8_t>> frames(3, std::vector<uint8_t>(frameBytes));
    std::vector<const uint8_t*> pointers;
    for (size_t i = 0; i < frames.size(); ++i) {
      in.Spread(kPixels + i * 7, frames[i].data(), frames[i].size());
      pointers.push_back(frames[i].data());
    }
    pxop_entropy(count < 0 ? nullptr : pointers.data(), count, width, height);
    return 0;
  }
  if (op == 9) {
    std::vector<uint8_t> frame(frameBytes);
    std::vector<uint8_t> reference(frameBytes);
    in.Spread(kPixels, frame.data(), frame.size());
    in.Spread(kPixels + 3, reference.data(), reference.size());
    pxop_matcher(frameBytes ? frame.data() : nullptr, frameBytes ? reference.data() : nullptr, width, height);
    return 0;
  }
  // Exposure fusion of the block with copies of itself made darker or brighter, and
  // optionally with a picture of its own header.
  const std::vector<uint8_t> first = BlockOf(in, kPixels);
  if (first.empty()) return 0;
  std::vector<std::vector<uint8_t>> blocks(3, first);
  const size_t offset = first.size() > sizeof(BITMAPINFOHEADER) ? size_t(dib_layout::LayoutOf(
                            dib_layout::HeaderOf(first.data())).pixelOffset) : first.size();
  for (size_t i = offset; i < first.size(); ++i) {
    blocks[1][i] = uint8_t(first[i] / 2);
    blocks[2][i] = uint8_t(first[i] | 0x80);
  }
  if ((Param(in, 2) & 1) && !BlockOf(in, kPixels + 1).empty()) blocks[2] = BlockOf(in, kPixels + 1);
  std::vector<const BITMAPINFOHEADER*> pointers;
  for (const auto& b : blocks) pointers.push_back(reinterpret_cast<const BITMAPINFOHEADER*>(b.data()));
  const int count = Param(in, 3) % 4;
  std::free(pxop_hdr(pointers.data(), count < 0 ? -count : count));
  return 0;
}
