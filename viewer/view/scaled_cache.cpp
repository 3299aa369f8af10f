#include "view/scaled_cache.h"

#include <cstring>

#include "pixwork/pixwork.h"

namespace kestrix {

namespace {

bool IsDeep(int bits) { return DibIsDeepBitCount(bits); }
bool IsGrey16(int bits) { return bits >= 9 && bits <= 16; }

uint64_t RowBytes(uint64_t width, int bitCount) { return ((width * uint64_t(bitCount) + 31) / 32) * 4; }

// Address of the stored pixel (x, y from the top) of a bottom-up picture.
const uint8_t* PixelRow(const Dib& dib, size_t yFromTop) {
  return DibGetBits(dib) + (dib.height() - 1 - yFromTop) * DibStride(dib);
}
uint8_t* PixelRow(Dib& dib, size_t yFromTop) {
  return DibGetBits(dib) + (dib.height() - 1 - yFromTop) * DibStride(dib);
}

int RectWidth(const RECT& r) { return r.right - r.left; }
int RectHeight(const RECT& r) { return r.bottom - r.top; }

bool SourceInside(const Dib& picture, const RECT& s) {
  return s.left >= 0 && s.top >= 0 && s.right > s.left && s.bottom > s.top &&
         uint64_t(s.right) <= picture.width() && uint64_t(s.bottom) <= picture.height();
}

// The resampler on S of a true-colour or deep picture.
int ResampleDirect(const Dib& picture, const RECT& s, Dib& target, int imageInterp) {
  BITMAPINFOHEADER part = picture.header();
  part.biSize = sizeof(BITMAPINFOHEADER);
  part.biWidth = RectWidth(s);
  part.biHeight = RectHeight(s);
  part.biCompression = 0;
  part.biSizeImage = 0;
  const size_t bytesPerPixel = DibIsDeep(picture) ? 6 : size_t(picture.bitCount()) / 8;
  // Bottom-up: S's first stored row is its bottom row.
  const uint8_t* first = PixelRow(picture, size_t(s.bottom) - 1) + size_t(s.left) * bytesPerPixel;
  return pixwork_resizeV2(&part, int64_t(DibStride(picture)), first, &target.header(), 0, DibGetBits(target),
                          imageInterp);
}

// Nearest sampling of palette indices, centre of each target pixel.
void SampleNearest8(const Dib& picture, const RECT& s, Dib& target) {
  const size_t w = target.width();
  const size_t h = target.height();
  const int64_t sw = RectWidth(s);
  const int64_t sh = RectHeight(s);
  for (size_t y = 0; y < h; ++y) {
    const int64_t sy = s.top + (int64_t(2 * y + 1) * sh) / int64_t(2 * h);
    const uint8_t* src = PixelRow(picture, size_t(sy));
    uint8_t* dst = PixelRow(target, y);
    for (size_t x = 0; x < w; ++x) dst[x] = src[s.left + (int64_t(2 * x + 1) * sw) / int64_t(2 * w)];
  }
}

// A grey ramp's values go through the resampler as equal channels of a 24-bit
// picture and come back from one channel, so grey pictures are as smooth as
// colour ones.
int ResampleGrey8(const Dib& picture, const RECT& s, Dib& target, int imageInterp) {
  const size_t sw = size_t(RectWidth(s));
  const size_t sh = size_t(RectHeight(s));
  Dib wide = DibAllocateLike(picture, sw, sh, 24);
  Dib scaled = DibAllocateLike(picture, target.width(), target.height(), 24);
  if (wide.empty() || scaled.empty()) return -1;
  for (size_t y = 0; y < sh; ++y) {
    const uint8_t* src = PixelRow(picture, size_t(s.top) + y) + s.left;
    uint8_t* dst = PixelRow(wide, y);
    for (size_t x = 0; x < sw; ++x) std::memset(dst + 3 * x, src[x], 3);
  }
  ZeroRowPadding(wide);
  const int result = pixwork_resizeV1(&wide.header(), &scaled.header(), imageInterp);
  if (result < 0) return result;
  for (size_t y = 0; y < target.height(); ++y) {
    const uint8_t* src = PixelRow(scaled, y);
    uint8_t* dst = PixelRow(target, y);
    for (size_t x = 0; x < target.width(); ++x) dst[x] = src[3 * x];
  }
  return 0;
}

// 4-bit pictures have no drawable form of their own: each index widened to a byte.
Dib Unpack4To8(const Dib& picture) {
  Dib out = DibAllocateLike(picture, picture.width(), picture.height(), 8);
  if (out.empty()) return out;
  std::memset(DibColours(out), 0, 256 * sizeof(RGBQUAD));
  std::memcpy(DibColours(out), DibColours(picture), 16 * sizeof(RGBQUAD));
  for (size_t y = 0; y < picture.height(); ++y) {
    const uint8_t* src = PixelRow(picture, y);
    uint8_t* dst = PixelRow(out, y);
    for (size_t x = 0; x < picture.width(); ++x) dst[x] = (x % 2 == 0) ? src[x / 2] >> 4 : src[x / 2] & 0x0f;
  }
  ZeroRowPadding(out);
  return out;
}

}  // namespace

uint64_t PackedDibBytes(uint64_t width, uint64_t height, int bitCount) {
  const uint64_t colours = bitCount <= 8 ? (uint64_t(1) << bitCount) * 4 : 0;
  return sizeof(BITMAPINFOHEADER) + colours + RowBytes(width, bitCount) * height;
}

bool IsGrayPaletteDib(const Dib& dib) noexcept {
  if (dib.empty() || dib.bitCount() != 8) return false;
  const RGBQUAD* c = DibColours(dib);
  for (int i = 0; i < 256; ++i) {
    if (c[i].rgbRed != i || c[i].rgbGreen != i || c[i].rgbBlue != i) return false;
  }
  return true;
}

ScaledCachePlan PlanScaledCache(int bits, int sourceWidth, int sourceHeight, int width, int height,
                                int imageInterp, uint64_t budget) {
  const bool sameSize = sourceWidth == width && sourceHeight == height;
  if (IsDeep(bits) || IsGrey16(bits)) {
    const int form = IsDeep(bits) ? 24 : 8;
    const bool fits = PackedDibBytes(uint64_t(width), uint64_t(height), form) <= budget;
    // Deep pictures at their own size need no second copy; reduced grey ones
    // are resampled even then.
    const bool copy = imageInterp != 0 && fits && (IsGrey16(bits) || !sameSize);
    return {copy ? CacheForm::kScaledCopy : CacheForm::kWholeConverted, form};
  }
  if (bits == 4) return {CacheForm::kWholeConverted, 8};
  if ((bits == 24 || bits == 8) && !sameSize && imageInterp != 0 &&
      PackedDibBytes(uint64_t(width), uint64_t(height), bits) <= budget) {
    return {CacheForm::kScaledCopy, bits};
  }
  return {};
}

int ResamplePart(const Dib& picture, const RECT& source, Dib& target, int imageInterp) {
  if (picture.empty() || target.empty() || !SourceInside(picture, source)) return -1;
  if (picture.bitCount() == 8) {
    if (IsGrayPaletteDib(picture) && imageInterp != PIXWORK_RESIZE_NEAREST) {
      return ResampleGrey8(picture, source, target, imageInterp);
    }
    SampleNearest8(picture, source, target);
    ZeroRowPadding(target);
    return 0;
  }
  return ResampleDirect(picture, source, target, imageInterp);
}

ScaledCache BuildScaledCache(const Dib& picture, const RECT& source, int width, int height, int imageInterp,
                             uint64_t budget) {
  ScaledCache cache;
  if (picture.empty() || width <= 0 || height <= 0 || !SourceInside(picture, source)) return cache;
  const int bits = picture.bitCount();
  const ScaledCachePlan plan =
      PlanScaledCache(bits, RectWidth(source), RectHeight(source), width, height, imageInterp, budget);
  if (plan.form == CacheForm::kNone) return cache;

  if (IsDeep(bits) && plan.form == CacheForm::kScaledCopy) {
    // Resampling the deep samples first and reducing only the w x h result spares
    // a reduced copy of the whole picture on every zoom or scroll.
    Dib deep = DibAllocateLike(picture, size_t(width), size_t(height), bits);
    if (!deep.empty() && ResamplePart(picture, source, deep, imageInterp) >= 0) {
      cache.picture = Dib48To24(deep);
      if (cache.valid()) {
        cache.source = source;
        return cache;
      }
    }
  }

  Dib converted;
  const Dib* from = &picture;
  if (IsDeep(bits)) {
    converted = Dib48To24(picture);
  } else if (IsGrey16(bits)) {
    converted = DibGrey16To8(picture);
  } else if (bits == 4) {
    converted = Unpack4To8(picture);
  }
  if (bits != 24 && bits != 8) {
    if (converted.empty()) return cache;
    from = &converted;
  }
  if (plan.form == CacheForm::kScaledCopy) {
    Dib copy = DibAllocateLike(*from, size_t(width), size_t(height), plan.bitCount);
    if (!copy.empty() && ResamplePart(*from, source, copy, imageInterp) >= 0) {
      cache.picture = std::move(copy);
      cache.source = source;
      return cache;
    }
    // Short of memory or refused: a converted picture still draws whole.
    if (converted.empty()) return cache;
  }
  cache.picture = std::move(converted);
  cache.source = {0, 0, int(picture.width()), int(picture.height())};
  cache.whole = true;
  return cache;
}

}  // namespace kestrix
