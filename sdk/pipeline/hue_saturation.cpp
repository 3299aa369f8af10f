/*
 * Combines hue, saturation and the camera's matrix into nine multiplication tables, so that
 * applying the matrix needs lookups and additions but no multiplication. BuildMatrix passes the
 * result of HsbMatrixOf to MatrixQ14Of, expands the integers into tables and stores the finished
 * set in one step. With an ISP it also queues a callback that gives the camera the same truncated
 * coefficients.
 */
#include "pipeline/hue_saturation.h"

#include <cmath>
#include <memory>

#include "pipeline/pipeline.h"

namespace ostrel {

// Hue is in degrees and saturation 128 means 1.0. Hue 0 with saturation 128 gives the identity;
// saturation 0 makes each row 0.299, 0.587, 0.114, so the output is grey.
std::array<double, 9> HsbMatrixOf(int32_t hue, int32_t saturation) {
  const double theta = hue * 3.141592653589793 / 180.0;
  const double S = std::sin(theta);
  const double C = std::cos(theta);
  const double s = saturation * 0.0078125;
  const double sC = s * C;
  const double sS = s * S;
  return {0.299 + 0.701 * sC + 0.16774 * sS,  0.587 - 0.587 * sC + 0.329309 * sS,
          0.114 - 0.114 * sC - 0.497049 * sS, 0.299 - 0.299 * sC - 0.328113 * sS,
          0.587 + 0.413 * sC + 0.035467 * sS, 0.114 - 0.114 * sC + 0.292646 * sS,
          0.299 - 0.299 * sC + 1.249547 * sS, 0.587 - 0.587 * sC - 1.046339 * sS,
          0.114 + 0.886 * sC - 0.203207 * sS};
}

std::array<int32_t, 9> MatrixQ14Of(const std::array<double, 9>& hsb, const double* colour) {
  std::array<int32_t, 9> q{};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      // Keep this order of summing: floating-point addition is not associative, and after
      // truncation a changed last bit can change the integer.
      double f = hsb[3 * r + 1] * colour[3 + c];
      f += hsb[3 * r + 0] * colour[c];
      f += hsb[3 * r + 2] * colour[6 + c];
      const double v = f * 16384.0;
      // A stored matrix may hold anything; keep the conversion defined.
      q[3 * r + c] = !(v == v) ? 0 : v >= 2147483647.0 ? INT32_MAX : v <= -2147483648.0 ? INT32_MIN : int32_t(v);
    }
  }
  return q;
}

namespace {

template <typename S>
void BuildMatrix(Pipeline& p, PlBuild& build) {
  auto set = std::make_shared<MatrixSet<S>>();
  set->Hue = p.Settings.Hue;
  set->Saturation = p.Settings.Saturation;
  set->MatrixActive = p.MatrixActive;
  set->HsbMatrix = HsbMatrixOf(set->Hue, set->Saturation);
  set->MatrixQ14 = MatrixQ14Of(set->HsbMatrix, p.ColorMatrix);
  const uint32_t top = (1u << p.BitDepth) - 1;
  for (int k = 0; k < 9; ++k) {
    auto& table = set->MatrixTables[k];
    const MatrixEntry<S> coefficient = set->MatrixQ14[k];
    // A coefficient of 1.0 is 16384, so level 100 stores 1638400; a sum of three lookups still
    // carries the 2^14 scale.
    for (uint32_t j = 0; j <= top; ++j) table[j] = MatrixEntry<S>(j) * coefficient;
    // Stray samples above the top level read the top level's product.
    for (size_t j = size_t(top) + 1; j < table.size(); ++j) table[j] = table[top];
  }
  std::array<double, 9> quantised{};
  // Must come before the store below, which moves `set` away. The array is captured by value
  // because the callback runs later.
  for (int k = 0; k < 9; ++k) quantised[k] = set->MatrixQ14[k] / 16384.0;
  p.Tables<S>().Matrix.store(std::move(set));
  if (PlHasIsp(p)) build.Defer([&p, quantised] { p.Callbacks.ColorMatrixCallback(quantised.data()); });
}

}  // namespace

void CalcColorMatrix(Pipeline& p, PlBuild& build) { BuildMatrix<uint8_t>(p, build); }
void CalcColorMatrix16(Pipeline& p, PlBuild& build) { BuildMatrix<uint16_t>(p, build); }

}  // namespace ostrel
