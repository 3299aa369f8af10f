// The image view's corrections, the strided resize and the raw demosaic on arbitrary
// headers, sizes and arguments. Every buffer is exactly as large as the arguments say
// a sound call may touch, so a read or write past what was checked shows at once.
//
// Input: byte 0 the operation (0 awf, 1 sharpening, 2 retinex, 3 deinterlace, 4
// decolorization, 5 resize, 6 demosaic), then the operation's arguments, then pixels.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "pixwork/pixwork.h"

namespace {

constexpr int64_t kMaxSide = 64;
constexpr int32_t kInvalidArg = int32_t(0x80070057u);
constexpr int32_t kOutOfMemory = int32_t(0x8007000Eu);

struct Reader {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  uint8_t Byte() { return at < size ? data[at++] : 0; }
  template <typename T>
  T Value() {
    T v{};
    uint8_t bytes[sizeof(T)] = {};
    for (uint8_t& b : bytes) b = Byte();
    std::memcpy(&v, bytes, sizeof v);
    return v;
  }
  BITMAPINFOHEADER Header() { return Value<BITMAPINFOHEADER>(); }
  // The rest of the input, repeated over `out`.
  void Fill(uint8_t* out, size_t bytes) {
    const size_t left = at < size ? size - at : 0;
    for (size_t i = 0; i < bytes; ++i) out[i] = left > 0 ? data[at + i % left] : uint8_t(i * 37);
  }
};

int64_t SideOfHeight(int32_t height) {
  return height < 0 ? -int64_t(height) : int64_t(height);
}

bool Small(const BITMAPINFOHEADER& h) {
  return h.biWidth <= kMaxSide && SideOfHeight(h.biHeight) <= kMaxSide;
}

// A block of the size the header describes (whatever its sign of height), or empty when
// the header is beyond the fuzzer's sizes; a header the layout refuses gets its 40 bytes
// and a little more, which the call must refuse without reading.
std::vector<uint8_t> BlockFor(const BITMAPINFOHEADER& h, Reader& in) {
  const dib_layout::Layout l =
      dib_layout::LayoutOf(h.biSize, h.biWidth, SideOfHeight(h.biHeight), h.biBitCount);
  size_t bytes = sizeof h + 16;
  if (l.valid) {
    if (!Small(h)) return {};
    bytes = size_t(l.blockSize);
  }
  std::vector<uint8_t> block(bytes);
  std::memcpy(block.data(), &h, sizeof h);
  in.Fill(block.data() + sizeof h, block.size() - sizeof h);
  return block;
}

void Correction(uint8_t op, Reader& in) {
  const BITMAPINFOHEADER h = in.Header();
  std::vector<uint8_t> block = BlockFor(h, in);
  if (block.empty()) return;
  auto* dib = reinterpret_cast<BITMAPINFOHEADER*>(block.data());
  int32_t status = 0;
  switch (op) {
    case 0:
      status = pxop_awf(dib);
      break;
    case 1:
      status = pxop_laplaciansharp(dib);
      break;
    case 2:
      status = pxop_amsr(dib);
      break;
    case 3:
      status = pxop_deinterlace(dib);
      break;
    default: {
      int32_t code = 1;
      BITMAPINFOHEADER* grey = pxop_decolor(dib, &code);
      if ((grey != nullptr) != (code == 0)) std::abort();
      std::free(grey);
      return;
    }
  }
  if (status != 0 && status != kInvalidArg && status != kOutOfMemory) std::abort();
}

// Bytes a sound resize may touch: stride x (height - 1) + row bytes.
size_t RegionBytes(const BITMAPINFOHEADER& h, int64_t stride) {
  if (!Small(h) || h.biWidth < 1 || stride < 0) return 1;
  const int64_t height = SideOfHeight(h.biHeight);
  if (height < 1) return 1;
  const int64_t rowBytes = int64_t(h.biWidth) * (dib_layout::StoredBitsPerPixel(h.biBitCount) / 8);
  return size_t(std::max<int64_t>(1, stride * (height - 1) + rowBytes));
}

void Resize(Reader& in) {
  const BITMAPINFOHEADER source = in.Header();
  const BITMAPINFOHEADER target = in.Header();
  const int64_t sourceStride = in.Value<int16_t>();
  const int64_t targetStride = in.Value<int16_t>();
  const int mode = int8_t(in.Byte());
  if (!Small(source) || !Small(target)) return;
  std::vector<uint8_t> src(RegionBytes(source, sourceStride));
  in.Fill(src.data(), src.size());
  const int64_t effective = targetStride == 0
                                ? int64_t(dib_layout::Stride(target.biWidth, target.biBitCount))
                                : targetStride;
  // Stride 0 writes the padding of every row, the last one's included.
  const size_t dstBytes =
      RegionBytes(target, effective) + (targetStride == 0 ? size_t(effective) : 0);
  std::vector<uint8_t> dst(dstBytes, 0x5A);
  const std::vector<uint8_t> before = dst;
  const int status =
      pixwork_resizeV2(&source, sourceStride, src.data(), &target, targetStride, dst.data(), mode);
  if (status < 0 && dst != before) std::abort();  // a refusal writes nothing
}

void Demosaic(Reader& in) {
  const int32_t width = int8_t(in.Byte());
  const int32_t height = int8_t(in.Byte());
  const int32_t bits = in.Byte() % 20;
  static constexpr char kCodes[][5] = {"GBRG", "RGGB", "BGGR", "GRBG", "MONO", "YYYY", "YUY2"};
  const uint8_t pick = in.Byte();
  uint32_t code;
  if (pick < std::size(kCodes)) {
    std::memcpy(&code, kCodes[pick], 4);
  } else {
    code = in.Value<uint32_t>();
  }
  const int32_t reserved = in.Byte() % 3 == 0 ? int8_t(in.Byte()) : 0;
  const int32_t mode = int8_t(in.Byte()) % 5;
  const bool deep = bits > 8;
  const bool sized = width > 0 && height > 0;
  const size_t sample = deep ? 2 : 1;
  std::vector<uint8_t> src(sized ? size_t(width) * size_t(height) * sample : 1);
  in.Fill(src.data(), src.size());
  const size_t stride = sized ? (size_t(width) * 3 * sample + 3) / 4 * 4 : 0;
  std::vector<uint8_t> dst(sized ? stride * size_t(height) : 1, 0x5A);
  const std::vector<uint8_t> before = dst;
  const int32_t status =
      pixwork_demosaic(src.data(), dst.data(), width, height, bits, code, reserved, mode);
  if (status != 0 && dst != before) std::abort();
  if (status == 0 && !sized) std::abort();  // accepted a size the buffers do not have
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader in{data, size};
  const uint8_t op = in.Byte() % 7;
  if (op <= 4) {
    Correction(op, in);
  } else if (op == 5) {
    Resize(in);
  } else {
    Demosaic(in);
  }
  return 0;
}
