#include "kernels/demosaic_vng.h"

#include <vector>

#include "base/log/trace_log.h"
#include "kernels/bayer_border.h"
#include "kernels/demosaic_vng_forms.h"

// The plain form: the cell formulas over one 32-bit lane.
#define OSTREL_LANES_TARGET
#include "kernels/demosaic_vng_body.h"

namespace ostrel {

namespace vng_detail {

// The vector forms, compiled for their instruction sets in their own files.
extern const VngRunForms kVngRun128;
extern const VngRunForms kVngRun256;
constexpr VngRunForms kVngRunPlain = VngRunFormsOf<simd::LanesScalar>(SimdLevel::kPlain);

const VngRunForms& VngRunFormsFor(SimdLevel level) {
  switch (level) {
    case SimdLevel::k256: return kVngRun256;
    case SimdLevel::k128: return kVngRun128;
    case SimdLevel::kPlain: break;
  }
  return kVngRunPlain;
}

}  // namespace vng_detail

namespace {

using vng_detail::VngRun;
using vng_detail::VngRunForms;

// Raw rows split into even and odd columns, five at a time (rows y - 2 .. y + 2 of
// the image row being computed), each split once.
template <typename T>
class SplitRows {
 public:
  SplitRows(const DemosaicArgs<T>& a, size_t half) : a_(a), half_(half), planes_(10 * half) {}

  void Split(int32_t row) {
    const T* raw = a_.RawRow(row);
    int32_t* even = Plane(row, 0);
    int32_t* odd = Plane(row, 1);
    const int32_t w = a_.width;
    for (int32_t x = 0; x + 1 < w; x += 2) {
      even[x >> 1] = raw[x];
      odd[x >> 1] = raw[x + 1];
    }
    if (w & 1) even[w >> 1] = raw[w - 1];
  }
  // Column parity `parity` of raw row `row` (one of the five split last).
  int32_t* Plane(int32_t row, int32_t parity) {
    return planes_.data() + (size_t(row % 5) * 2 + size_t(parity)) * half_;
  }

 private:
  const DemosaicArgs<T>& a_;
  size_t half_;
  std::vector<int32_t> planes_;
};

bool UseVectorForms() { return (PrivateFlag() & kFlagUseSimd) != 0; }

template <typename T>
void Vng(const DemosaicArgs<T>& a) {
  if (!DemosaicArgsUsable(a)) return;
  if constexpr (sizeof(T) == 1) FillBayerBorder(a); else FillBayerBorder16(a);
  if (a.width < 5 || a.height < 5) return;  // no inner pixels
  const VngRunForms& plain = vng_detail::VngRunFormsFor(SimdLevel::kPlain);
  const VngRunForms& form =
      vng_detail::VngRunFormsFor(UseVectorForms() ? ActiveSimdLevel() : SimdLevel::kPlain);
  const int32_t max = SampleMax<T>(a.bit_depth);
  const size_t half = size_t(a.width + 1) / 2;
  SplitRows<T> rows(a, half);
  // Results by column parity and output position, cell j at index j.
  std::vector<int32_t> results(6 * half);
  auto result = [&](int32_t parity, int32_t position) {
    return results.data() + size_t(3 * parity + position) * half;
  };
  for (int32_t r = 0; r < 4; ++r) rows.Split(r);
  for (int32_t y = 2; y < a.height - 2; ++y) {
    rows.Split(y + 2);
    for (int32_t parity = 0; parity < 2; ++parity) {
      VngRun run;
      for (int32_t dy = -2; dy <= 2; ++dy)
        for (int32_t dx = -2; dx <= 2; ++dx) {
          const int32_t column = parity + dx;  // of cell 0
          run.p[dy + 2][dx + 2] = rows.Plane(y + dy, column & 1) + (column >> 1);
        }
      run.max = max;
      const uint8_t c = a.Colour(parity, y);
      const bool green = c == 1;
      const uint8_t first = green ? a.Colour(parity + 1, y) : 1;
      const uint8_t second = green ? a.Colour(parity, y + 1) : uint8_t(2 - c);
      run.own = result(parity, c);
      run.first = result(parity, first);
      run.second = result(parity, second);
      // Inner pixels 2 .. width - 3: cells 1 .. (width - 3 - parity) / 2.
      const size_t end = size_t((a.width - 3 - parity) / 2 + 1);
      const auto kernel = green ? form.green : form.colour;
      const size_t j = kernel(run, 1, end);
      if (j < end) (green ? plain.green : plain.colour)(run, j, end);
    }
    T* out = a.OutRow(y);
    for (int32_t x = 2; x < a.width - 2; ++x) {
      T* o = out + size_t(x) * a.out_channels;
      const size_t j = size_t(x >> 1);
      for (int32_t k = 0; k < 3; ++k) o[k] = T(result(x & 1, k)[j]);
    }
  }
}

}  // namespace

void DemosaicVng(const DemosaicArgs8& args) { Vng(args); }
void DemosaicVng16(const DemosaicArgs16& args) { Vng(args); }

}  // namespace ostrel
