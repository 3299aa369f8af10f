// A small picture of any form the Dib record knows and a sequence of operations
// with their parameters; after each one the record must still describe its own
// block.
//
// Input: a picture (see imaging/dib_fuzz_format.h, at most 512 fill bytes), then
// operations of five bytes each: code, a, b, c, d.
#include <cstdlib>
#include <vector>

#include "imaging/dib_equalize.h"
#include "imaging/dib_fuzz_format.h"
#include "imaging/dib_geometry.h"
#include "imaging/dib_histogram.h"
#include "imaging/dib_sampling.h"
#include "imaging/dib_tone.h"

namespace {

using namespace kestrix;

void CheckRecord(const Dib& dib) {
  if (!dib) return;
  Dib copy = dib.clone();
  if (!copy) return;
  const size_t size = copy.size();
  Dib again = Dib::adopt(copy.release());
  if (!again || again.size() != size) std::abort();  // the header no longer fits the block
}

void Apply(Dib& dib, uint8_t code, uint8_t a, uint8_t b, int8_t c, int8_t d) {
  switch (code % 24) {
    case 0: DibRotate(dib, float(int16_t(a | (b << 8))) / 10.0f, c & 1); break;
    case 1: DibScale(dib, 1u + a % 40u, 1u + b % 40u, int(c % 6) - 1); break;
    case 2: DibCrop(dib, RECT{c, d, c + a % 30, d + b % 30}); break;
    case 3: {
      Dib region = DibCopyRegion(dib, c, d, a % 30, b % 30);
      if (region && (a & 1)) dib = std::move(region);
      break;
    }
    case 4: DibRotate90(dib); break;
    case 5: DibRotate180(dib); break;
    case 6: DibRotate270(dib); break;
    case 7: DibAdjustBrightness(dib, int(c) * 2); break;
    case 8: DibAdjustContrast(dib, int(c) * 3); break;
    case 9: DibAdjustGamma(dib, double(a) / 32.0); break;
    case 10: {
      int low = c, high = d;
      DibApplyRange(dib, &low, &high);
      break;
    }
    case 11: DibAdjustColor(dib, a % 5, c, d, int8_t(b)); break;
    case 12: DibAdjustHms(dib, c, d, int8_t(b)); break;
    case 13: DibToGrey(dib); break;
    case 14: DibInvert(dib); DibFilterColor(dib, a % 5); DibExtractChannel(dib, b % 5); break;
    case 15: {
      int histogram[256];
      DibHistogram(dib, histogram, a % 6);
      break;
    }
    case 16: {
      int low = 0, high = 0;
      DibAutoRangeBounds(dib, &low, &high);
      DibAutoContrast(dib, a / 256.0, b / 256.0);
      DibAutoLevel(dib, c / 100.0, d / 100.0);
      break;
    }
    case 17: DibToBinary(dib, a == 255 ? DibFindThreshold(dib) : a); break;
    case 18: {
      using Local = int (*)(Dib&, int) noexcept;
      static constexpr Local kLocal[] = {DibEqualizeLocal, DibEqualizeLogLocal, DibEqualizeExpLocal, DibStretchLocal};
      kLocal[a % 4](dib, c);
      break;
    }
    case 19: DibConvertBitCount(dib, (a % 4 == 0) ? 1 : (a % 4 == 1) ? 4 : (a % 4 == 2) ? 8 : 24); break;
    case 20: DibFlipHorizontal(dib); DibFlipVertical(dib); break;
    case 21: {
      Dib converted = (a & 1) ? DibPaletteTo32(dib, b & 1) : Dib48To24(dib);
      if (converted) dib = std::move(converted);
      break;
    }
    case 22: {
      Dib cropped = DibCropTo32(dib, RECT{c, d, c + a % 30, d + b % 30});
      if (cropped) dib = std::move(cropped);
      break;
    }
    default: {
      using Global = int (*)(Dib&) noexcept;
      static constexpr Global kGlobal[] = {DibEqualize, DibEqualizeLog, DibEqualizeExp, DibStretch};
      kGlobal[a % 4](dib);
      break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::Reader in(data, size);
  Dib dib = fuzzing::ReadPicture(in, 512);
  for (int i = 0; i < 16 && in.Left() >= 5 && dib; ++i) {
    const uint8_t code = in.U8(), a = in.U8(), b = in.U8();
    const int8_t c = int8_t(in.U8()), d = int8_t(in.U8());
    Apply(dib, code, a, b, c, d);
    CheckRecord(dib);
  }
  return 0;
}
