// Grabs: the newest frame or the held still as a packed bitmap in the caller's buffer.
#include <cstring>

#include "engine.h"
#include "rastio/dib_layout.h"

using namespace vgrab;

namespace {


// Samples deeper than 8 bits take two bytes each: a 12-bit sensor value fills 2 bytes, an 8-bit
// one fills 1.
size_t RawSampleBytes(const RawSamples& raw) { return raw.bits > 8 ? 2 : 1; }

// A depth of 0 means the frame carries no raw samples. The size test guards the copy in
// vgrab_grab, which reads width x height samples without looking at the vector's length again.
bool HasRaw(const Frame& f) {
  return f.raw.bits > 0 && f.raw.data.size() >= size_t(f.width) * size_t(f.height) * RawSampleBytes(f.raw);
}

// 24 bits can be had from any frame because WriteRows narrows deeper rows. 48 bits needs either
// 48-bit rows or raw samples deeper than 8 bits, so a plain 8-bit source does not offer it.
bool Available(const Frame& f, int32_t format) {
  switch (format) {
    case kVgrabRgb24: return true;
    case kVgrabRgb48: return f.bits == 48 || (HasRaw(f) && f.raw.bits > 8);
    case kVgrabRaw: return HasRaw(f);
    default: return false;
  }
}

// Raw samples are packed without row padding, RGB rows are padded to the bitmap stride. A 7 x 5
// raw frame of 12 bits gives 7 * 5 * 2 = 70 bytes. The factors are widened first so that the
// product is formed in 64 bits.
uint64_t PixelBytes(const Frame& f, int32_t format) {
  if (format == kVgrabRaw) return uint64_t(f.width) * uint64_t(f.height) * RawSampleBytes(f.raw);
  return uint64_t(BitmapStride(f.width, format == kVgrabRgb48 ? 48 : 24)) * uint64_t(f.height);
}

// The crop rectangle (left, top, right, bottom) must lie in the picture; all zero is
// the whole picture.
bool CropInside(const Frame& f, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  if (left == 0 && top == 0 && right == 0 && bottom == 0) return true;
  // Right and bottom are exclusive, so they may equal the width and height; an empty or reversed
  // rectangle is refused.
  return left >= 0 && top >= 0 && left < right && top < bottom && right <= f.width && bottom <= f.height;
}

// Rows in the frame's bottom-up order, converted between 24 and 48 bits as asked.
void WriteRows(const Frame& f, int32_t out_bits, uint8_t* out) {
  const size_t out_stride = BitmapStride(f.width, out_bits);
  const size_t samples = size_t(f.width) * 3;
  for (int32_t y = 0; y < f.height; ++y) {
    // The frame's own stride may differ from the bitmap's, so both row starts are computed
    // separately.
    const uint8_t* in = f.rows.data() + size_t(y) * f.stride;
    uint8_t* o = out + size_t(y) * out_stride;
    if (f.bits == out_bits) {
      std::memcpy(o, in, samples * size_t(out_bits / 24));
    } else if (out_bits == 24) {
      // The 16-bit samples are stored low byte first.
      for (size_t i = 0; i < samples; ++i) o[i] = Narrow16(uint32_t(in[2 * i] | in[2 * i + 1] << 8));
    } else {
      // Writing the byte twice spreads 0..255 over the full 16-bit range: 0x80 becomes 0x8080 and
      // 0xFF becomes 0xFFFF.
      for (size_t i = 0; i < samples; ++i) o[2 * i] = o[2 * i + 1] = in[i];  // v * 257
    }
    // The padding is cleared so that old bytes of the caller's buffer do not end up in the bitmap.
    std::memset(o + samples * size_t(out_bits / 24), 0, out_stride - samples * size_t(out_bits / 24));
  }
}

// The returned reference keeps the frame alive while it is copied, even if a newer one is
// published meanwhile. The result is null when there is no such frame.
FramePtr FrameToGrab(HVgrab h, bool still) {
  if (still) return h->HeldStill();
  const PublishedPtr newest = h->Newest();
  return newest != nullptr ? newest->frame : nullptr;
}

}  // namespace

// Returns the bytes written, header included, or 0 when refused. Every check comes before the
// first write, so a refused call leaves the buffer and info as they were.
uint64_t vgrab_grab(HVgrab h, void* buffer, FrameInfo* info, uint64_t length, int32_t format, int32_t still,
                    int32_t crop_left, int32_t crop_top, int32_t crop_right, int32_t crop_bottom) {
  if (h == nullptr || buffer == nullptr) return 0;
  if (format == -1) format = h->capture_format();
  const FramePtr frame = FrameToGrab(h, still != 0);
  if (frame == nullptr || !Available(*frame, format)) return 0;
  const Frame& f = *frame;
  if (!CropInside(f, crop_left, crop_top, crop_right, crop_bottom)) return 0;
  // 64-bit: a deep still of a big sensor passes 4 GB.
  const uint64_t pixels = PixelBytes(f, format);
  const uint64_t total = sizeof(BITMAPINFOHEADER) + pixels;
  if (length < total) return 0;

  BITMAPINFOHEADER header{};
  header.biSize = sizeof header;
  header.biWidth = f.width;
  header.biHeight = f.height;  // positive: bottom-up rows
  header.biPlanes = 1;
  // The field has 32 bits; a larger picture puts 0 there, and the full size is then known from the
  // return value.
  header.biSizeImage = pixels <= UINT32_MAX ? uint32_t(pixels) : 0;
  auto* out = static_cast<uint8_t*>(buffer);
  if (format == kVgrabRaw) {
    header.biBitCount = uint16_t(f.raw.bits);
    header.biCompression = f.raw.fourcc;
    std::memcpy(out + sizeof header, f.raw.data.data(), size_t(pixels));
  } else {
    header.biCompression = BI_RGB;
    header.biBitCount = format == kVgrabRgb48 ? 48 : 24;
    WriteRows(f, header.biBitCount, out + sizeof header);
  }
  // Copied bytewise because the caller's buffer need not be aligned for the header structure.
  std::memcpy(out, &header, sizeof header);
  if (info != nullptr) std::memcpy(info, &f.info, sizeof(FrameInfo));
  return total;
}

// Answers for the newest frame only, not the held still, and without the crop and length checks of
// vgrab_grab. A different frame may be the newest by the time the grab is made.
int vgrab_can_grab(HVgrab h, int32_t format) {
  if (h == nullptr) return 0;
  if (format == -1) format = h->capture_format();
  const FramePtr frame = FrameToGrab(h, false);
  return frame != nullptr && Available(*frame, format) ? 1 : 0;
}

int32_t vgrab_grab_still(HVgrab h, int32_t raw, int32_t type) {
  return h != nullptr ? h->RequestStill(raw, type) : kEInvalidArg;
}

int vgrab_can_grab_still(HVgrab h) { return h != nullptr && h->Started() ? 1 : 0; }
