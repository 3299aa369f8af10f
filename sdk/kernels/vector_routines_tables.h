// Fixed tables shared by the colour conversions, the focus measure and the unsharp
// mask: the BT.601 conversion factors as truncated integer tables, the grey weights
// as byte tables, and the Gaussian weights of the sharpening blur.
//
// The tables are computed at compile time; the compiler rounds every float and
// double product exactly as the processor would, so they equal tables built at load.
#pragma once

#include <array>
#include <cstdint>

namespace ostrel {

namespace detail {

// trunc(a x factor) with a = k - bias, the product in single precision.
constexpr std::array<int32_t, 256> YuvFactorTable(int bias, float factor) {
  std::array<int32_t, 256> t{};
  for (int k = 0; k < 256; ++k) t[k] = static_cast<int32_t>(static_cast<float>(k - bias) * factor);
  return t;
}

// trunc(k x factor), the product in double precision.
constexpr std::array<uint8_t, 256> GreyWeightTable(double factor) {
  std::array<uint8_t, 256> t{};
  for (int k = 0; k < 256; ++k) t[k] = static_cast<uint8_t>(static_cast<double>(k) * factor);
  return t;
}

}  // namespace detail

// Luma: trunc((k - 16) x 1.164); colour differences: trunc((k - 128) x factor).
inline constexpr std::array<int32_t, 256> YuvTableY = detail::YuvFactorTable(16, 1.164f);
inline constexpr std::array<int32_t, 256> YuvTable1596 = detail::YuvFactorTable(128, 1.596f);
inline constexpr std::array<int32_t, 256> YuvTable0391 = detail::YuvFactorTable(128, 0.391f);
inline constexpr std::array<int32_t, 256> YuvTable0813 = detail::YuvFactorTable(128, 0.813f);
inline constexpr std::array<int32_t, 256> YuvTable2018 = detail::YuvFactorTable(128, 2.018f);

// Grey weights; the three entries for 255 add up to 254, so a grey sum fits a byte.
inline constexpr std::array<uint8_t, 256> GreyTableR = detail::GreyWeightTable(0.299);
inline constexpr std::array<uint8_t, 256> GreyTableG = detail::GreyWeightTable(0.587);
inline constexpr std::array<uint8_t, 256> GreyTableB = detail::GreyWeightTable(0.114);

// Fills `n` weights that sum to 1: n <= 0 writes nothing; n <= 7 takes the first n
// entries of the binomial row n / 2 (an even n gets a one-sided kernel) and
// normalises them; n >= 8 samples a Gaussian with sigma = ((n - 1) / 2 - 1) x 0.3 + 0.8.
void GetGaussianKernel(double* weights, int32_t n);

}  // namespace ostrel
