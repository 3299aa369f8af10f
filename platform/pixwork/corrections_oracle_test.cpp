// The Wiener filter, the Laplacian sharpening and the retinex against independent
// computations of their formulas (oracles/corrections_oracle.py, NumPy and SciPy).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "pixwork/oracle_support.h"
#include "pixwork/picture_test_support.h"
#include "pixwork/pixwork.h"

namespace {

using pixwork_test::Picture;
using pixwork_test::ScratchFolder;

// Samples top row first, channels interleaved, as the oracle reads and writes them.
std::vector<uint8_t> RawSamples(Picture& p) {
  std::vector<uint8_t> raw;
  const size_t rowBytes = size_t(p.width()) * size_t(p.channels()) * (p.deep() ? 2 : 1);
  for (int y = 0; y < p.height(); ++y) raw.insert(raw.end(), p.row(y), p.row(y) + rowBytes);
  return raw;
}

// The oracle's result for `op` on the picture; fails the test with the oracle's own
// message (which names a missing package) when it does not run.
std::vector<uint8_t> Oracle(const char* op, Picture& p) {
  ScratchFolder folder;
  EXPECT_FALSE(folder.path().empty());
  const std::filesystem::path in = folder.path() / "in.raw", out = folder.path() / "out.raw",
                              log = folder.path() / "oracle.log";
  const std::vector<uint8_t> raw = RawSamples(p);
  std::ofstream(in, std::ios::binary)
      .write(reinterpret_cast<const char*>(raw.data()), std::streamsize(raw.size()));
  std::ostringstream command;
  command << PIXWORK_PYTHON << ' ' << PIXWORK_ORACLE << ' ' << op << ' ' << in.string() << ' '
          << out.string() << ' ' << p.height() << ' ' << p.width() << ' ' << p.channels() << ' '
          << p.maximum() << " 2> " << log.string();
  const int status = std::system(command.str().c_str());
  std::ifstream messages(log);
  const std::string said((std::istreambuf_iterator<char>(messages)),
                         std::istreambuf_iterator<char>());
  EXPECT_EQ(status, 0) << "the oracle did not run: " << said;
  std::ifstream result(out, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(result)),
                             std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes.size(), raw.size()) << said;
  return bytes;
}

// Largest difference and the share of samples within `tolerance`.
struct Agreement {
  unsigned worst = 0;
  double within = 0;
};

Agreement Compare(Picture& p, const std::vector<uint8_t>& oracle, unsigned tolerance) {
  const std::vector<uint8_t> ours = RawSamples(p);
  Agreement a;
  if (oracle.size() != ours.size()) return {~0u, 0.0};
  const size_t width = p.deep() ? 2 : 1;
  size_t ok = 0;
  const size_t n = ours.size() / width;
  for (size_t i = 0; i < n; ++i) {
    unsigned x = ours[i * width], y = oracle[i * width];
    if (width == 2) {
      x |= unsigned(ours[i * 2 + 1]) << 8;
      y |= unsigned(oracle[i * 2 + 1]) << 8;
    }
    const unsigned d = x > y ? x - y : y - x;
    a.worst = std::max(a.worst, d);
    ok += d <= tolerance;
  }
  a.within = double(ok) / double(n);
  return a;
}

// 97 x 61 pictures with smooth shading, edges and noise, in the three sample forms.
Picture TestPicture(uint16_t form, uint32_t seed) {
  Picture p(97, 61, form);
  std::mt19937 rng(seed);
  std::normal_distribution<double> noise(0.0, 6.0);
  const double scale = p.maximum() / 255.0;
  p.forEach([&](int x, int y, int c) {
    double v =
        90 + 50 * std::sin(x / 11.0 + c) + 40 * std::cos(y / 7.0) + (x > 40 && y < 30 ? 60 : 0);
    v += noise(rng);
    p.set(x, y, c, unsigned(std::clamp(std::lround(v * scale), 0L, long(p.maximum()))));
  });
  return p;
}

struct OracleCase {
  const char* op;
  int32_t (*run)(BITMAPINFOHEADER*);
  unsigned tolerance;  // at `share` of the samples
  double share;
  unsigned everywhere;  // at every sample
  bool levelsOf255;     // deep tolerances in levels of 255 (257 units), else in units
};

TEST(PixworkCorrectionsOracle, ResultsFollowTheirFormulas) {
  const OracleCase cases[] = {
      {"awf", pxop_awf, 1, 1.0, 1, false},
      {"laplacian", pxop_laplaciansharp, 1, 1.0, 1, false},
      // The retinex's reduced-copy blurs and Gaussian tails differ from the oracle's.
      {"retinex", pxop_amsr, 3, 0.99, 8, true},
  };
  for (const OracleCase& k : cases)
    for (uint16_t form : {uint16_t(24), uint16_t(8), uint16_t(48)}) {
      Picture p = TestPicture(form, form + 1u);
      const std::vector<uint8_t> oracle = Oracle(k.op, p);
      ASSERT_EQ(k.run(p.header()), 0) << k.op << " " << form;
      const unsigned scale = form == 48 && k.levelsOf255 ? 257 : 1;
      const Agreement a = Compare(p, oracle, k.tolerance * scale);
      EXPECT_GE(a.within, k.share) << k.op << " " << form << " bits";
      EXPECT_LE(a.worst, k.everywhere * scale) << k.op << " " << form << " bits";
    }
}

}  // namespace
