// The table that picks a vector binning form's row kernel by factor, method and
// colour, shared by the 8-bit and 16-bit forms so both choose the same way.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "kernels/binning.h"

namespace ostrel::binning_detail {

template <class Sample>
using BinRowsFn = void (*)(Sample*, uint32_t width, uint32_t outWidth, uint32_t outHeight,
                           uint32_t limit);

// Kernel<F, A, Colour>::Run is the row kernel of factor F, method A, Bayer or mono.
template <class Sample, template <uint32_t, uint8_t, bool> class Kernel, size_t... I>
constexpr auto MakeBinRowTable(std::index_sequence<I...>) {
  // [factor - kBinFactorMin][method][colour]
  return std::array<std::array<std::array<BinRowsFn<Sample>, 2>, 3>, sizeof...(I)>{{
      {{{&Kernel<I + kBinFactorMin, kBinSaturatingSum, false>::Run,
         &Kernel<I + kBinFactorMin, kBinSaturatingSum, true>::Run},
        {&Kernel<I + kBinFactorMin, kBinUnclippedSum, false>::Run,
         &Kernel<I + kBinFactorMin, kBinUnclippedSum, true>::Run},
        {&Kernel<I + kBinFactorMin, kBinAverage, false>::Run,
         &Kernel<I + kBinFactorMin, kBinAverage, true>::Run}}}...}};
}

template <class Sample, template <uint32_t, uint8_t, bool> class Kernel>
void RunBinRows(Sample* samples, uint32_t width, uint32_t outWidth, uint32_t outHeight,
                uint32_t factor, uint8_t method, bool colour, uint32_t limit) {
  static constexpr auto kTable = MakeBinRowTable<Sample, Kernel>(
      std::make_index_sequence<kBinFactorMax - kBinFactorMin + 1>{});
  const size_t m = method == kBinSaturatingSum ? 0 : method == kBinUnclippedSum ? 1 : 2;
  kTable[factor - kBinFactorMin][m][colour ? 1 : 0](samples, width, outWidth, outHeight, limit);
}

}  // namespace ostrel::binning_detail
