#include "kernels/demosaic_bilinear.h"

#include "kernels/bayer_border.h"

namespace ostrel {
namespace {

// One image row of the block area, columns [2, x_end). The row's layout is fixed at
// compile time so every output position is a constant: FirstGreen tells whether the
// cell at even x is green, Own is the position of the row's red or blue cells. A green
// cell's left and right neighbours carry Own, its upper and lower ones the other colour.
template <typename T, int C, bool FirstGreen, int Own>
void BilinearRow(const T* up, const T* mid, const T* down, T* out, int32_t x_begin,
                 int32_t x_end) {
  constexpr int kOther = 2 - Own;
  auto green_cell = [&](int32_t x) {
    T* o = out + size_t(x) * C;
    o[1] = T((uint32_t(mid[x]) + up[x - 1]) >> 1);
    o[Own] = T((uint32_t(mid[x - 1]) + mid[x + 1]) >> 1);
    o[kOther] = T((uint32_t(up[x]) + down[x]) >> 1);
  };
  auto colour_cell = [&](int32_t x) {
    T* o = out + size_t(x) * C;
    o[Own] = mid[x];
    o[1] = T((uint32_t(mid[x - 1]) + mid[x + 1] + up[x] + down[x]) >> 2);
    o[kOther] = T((uint32_t(up[x - 1]) + up[x + 1] + down[x - 1] + down[x + 1]) >> 2);
  };
  for (int32_t x = x_begin; x < x_end; x += 2) {
    if constexpr (FirstGreen) {
      green_cell(x);
      colour_cell(x + 1);
    } else {
      colour_cell(x);
      green_cell(x + 1);
    }
  }
}

// The row's layout chosen once per row, not per pixel.
template <typename T, int C>
void BilinearRowOf(const T* up, const T* mid, const T* down, T* out, int32_t x_begin,
                   int32_t x_end, bool first_green, int32_t own) {
  if (first_green) {
    if (own == 2) BilinearRow<T, C, true, 2>(up, mid, down, out, x_begin, x_end);
    else BilinearRow<T, C, true, 0>(up, mid, down, out, x_begin, x_end);
  } else {
    if (own == 2) BilinearRow<T, C, false, 2>(up, mid, down, out, x_begin, x_end);
    else BilinearRow<T, C, false, 0>(up, mid, down, out, x_begin, x_end);
  }
}

template <typename T>
void BilinearRowAny(const T* up, const T* mid, const T* down, T* out, int32_t x_begin,
                    int32_t x_end, bool first_green, int32_t own, int32_t channels) {
  if (channels == 4) BilinearRowOf<T, 4>(up, mid, down, out, x_begin, x_end, first_green, own);
  else BilinearRowOf<T, 3>(up, mid, down, out, x_begin, x_end, first_green, own);
}

const BilinearRowForms kBilinearRowPlain = {SimdLevel::kPlain, BilinearRowAny<uint8_t>,
                                             BilinearRowAny<uint16_t>};

// Each output row is written by its own border fill and then its own block row, and
// both read only raw rows, so rows may run in any grouping.
template <typename T>
void Row(const DemosaicArgs<T>& a, int32_t y, const T* const* rows, T* out) {
  if constexpr (sizeof(T) == 1) FillBayerBorderRow(a, y, rows, out); else FillBayerBorderRow16(a, y, rows, out);
  if (a.height - 2 <= 2 || a.width - 2 <= 2) return;
  const int32_t y_end = 2 + 2 * (((a.height - 5) >> 1) + 1);
  if (y < 2 || y >= y_end) return;
  const int32_t x_end = 2 + 2 * (((a.width - 5) >> 1) + 1);
  const BilinearRowForms& forms = BilinearRowFormsFor(ActiveSimdLevel());
  // Cells at x = 2 (even) and x = 3 (odd) of this row.
  const uint8_t even = a.Colour(2, y), odd = a.Colour(3, y);
  const bool first_green = even == 1;
  const int32_t own = first_green ? odd : even;
  if constexpr (sizeof(T) == 1) {
    forms.row8(rows[0], rows[1], rows[2], out, 2, x_end, first_green, own, a.out_channels);
  } else {
    forms.row16(rows[0], rows[1], rows[2], out, 2, x_end, first_green, own, a.out_channels);
  }
}

template <typename T>
void Bilinear(const DemosaicArgs<T>& a) {
  if (!DemosaicArgsUsable(a)) return;
  for (int32_t y = 0; y < a.height; ++y) {
    // The ends of the raw row read next and of the output row written next, which the
    // border fill reaches first: the vector steps' own prefetches come later. A
    // prefetch never faults.
    const T* next = a.RawRow(y + 2 < a.height ? y + 2 : y);
    const T* nextOut = a.OutRow(y + 1 < a.height ? y + 1 : y);
    __builtin_prefetch(next);
    __builtin_prefetch(next + a.width - 1);
    __builtin_prefetch(nextOut, 1);
    __builtin_prefetch(nextOut + size_t(a.width - 1) * a.out_channels, 1);
    // Rows outside the frame are never read: any pointer serves.
    const T* rows[3] = {a.RawRow(y > 0 ? y - 1 : y), a.RawRow(y), a.RawRow(y + 1 < a.height ? y + 1 : y)};
    Row(a, y, rows, a.OutRow(y));
  }
}

}  // namespace

// The vector forms, compiled for their instruction sets in their own file.
extern const BilinearRowForms kBilinearRow128;
extern const BilinearRowForms kBilinearRow256;

const BilinearRowForms& BilinearRowFormsFor(SimdLevel level) {
  return FormsOfLevel(level, kBilinearRowPlain, kBilinearRow128, kBilinearRow256);
}

void DemosaicBilinear(const DemosaicArgs8& args) { Bilinear(args); }
void DemosaicBilinear16(const DemosaicArgs16& args) { Bilinear(args); }
void DemosaicBilinearRow(const DemosaicArgs8& args, int32_t y, const uint8_t* const* rows, uint8_t* out) {
  Row(args, y, rows, out);
}
void DemosaicBilinearRow16(const DemosaicArgs16& args, int32_t y, const uint16_t* const* rows, uint16_t* out) {
  Row(args, y, rows, out);
}

}  // namespace ostrel
