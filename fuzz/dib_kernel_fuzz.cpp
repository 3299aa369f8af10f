// Kernel and structuring-element records as a user's kernel file gives them,
// applied to small pictures by the convolution and the morphology routines.
//
// Input: u8 routine, u8 passes, i8 strength, a kernel record, a picture (8 or 24
// bits); see imaging/dib_fuzz_format.h. A kernel the convolution refuses must
// leave the picture as it was.
#include <cstdlib>
#include <vector>

#include "imaging/dib_filters.h"
#include "imaging/dib_fuzz_format.h"
#include "imaging/dib_morphology.h"

namespace {

using namespace kestrix;

constexpr int kGreyAndColour[] = {8, 24};

bool PointsInsideBox(const FilterKernel& k) {
  if (k.width < 1 || k.height < 1 || k.anchorX < 0 || k.anchorX >= k.width || k.anchorY < 0 || k.anchorY >= k.height ||
      k.count < 1 || int64_t(k.count) > int64_t(k.width) * k.height || k.points == nullptr) {
    return false;
  }
  for (int i = 0; i < k.count; ++i) {
    const int64_t dx = k.points[i].dx, dy = k.points[i].dy;
    if (dx < -int64_t(k.anchorX) || dx > int64_t(k.width) - 1 - k.anchorX || dy > k.anchorY ||
        dy < int64_t(k.anchorY) - (k.height - 1)) {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::Reader in(data, size);
  const uint8_t routine = in.U8();
  const int passes = in.U8() % 4;
  const int strength = int8_t(in.U8());
  const fuzzing::KernelRecord record = fuzzing::ReadKernel(in);
  Dib dib = fuzzing::ReadPicture(in, 4096, kGreyAndColour);
  if (!dib) return 0;
  const FilterKernel& k = record.kernel;
  const bool grey = dib.bitCount() == 8;
  switch (routine % 5) {
    case 0: {
      const std::vector<uint8_t> before(dib.data(), dib.data() + dib.size());
      const int result = DibConvolve(dib, k, passes, strength);
      if (!PointsInsideBox(k) || k.weights == nullptr) {
        if (result != 0 || std::vector<uint8_t>(dib.data(), dib.data() + dib.size()) != before) std::abort();
      }
      break;
    }
    case 1: grey ? DibErodeGrey(dib, k.points, k.count, passes) : DibErodeColor(dib, k.points, k.count, passes); break;
    case 2: grey ? DibDilateGrey(dib, k.points, k.count, passes) : DibDilateColor(dib, k.points, k.count, passes); break;
    case 3: grey ? DibOpenGrey(dib, k, passes) : DibOpenColor(dib, k, passes); break;
    default: grey ? DibCloseGrey(dib, k, passes) : DibCloseColor(dib, k, passes); break;
  }
  if (grey) DibGradient(dib, k);
  return 0;
}
