#include "kernels/colour_matrix_rows.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "kernels/cpu_dispatch.h"

namespace ostrel {
namespace {

using Matrix = std::array<int32_t, 9>;
constexpr Matrix kIdentity = {16384, 0, 0, 0, 16384, 0, 0, 0, 16384};

// The definition, written out per colour with 64-bit sums.
template <typename In, typename Out>
void Reference(const MatrixRun<In, Out>& a) {
  const int red = a.bgr ? 2 : 0, blue = a.bgr ? 0 : 2;
  const int at[3] = {red, 1, blue};
  for (int32_t i = 0; i < a.pixels; ++i) {
    const In* s = a.src + size_t(i) * size_t(a.channels);
    const int64_t rgb[3] = {std::min<int64_t>(s[red], a.top), std::min<int64_t>(s[1], a.top),
                            std::min<int64_t>(s[blue], a.top)};
    int64_t v[3];
    for (int k = 0; k < 3; ++k) {
      int64_t sum = 0;
      for (int j = 0; j < 3; ++j) sum += int64_t{a.q[3 * k + j]} * rgb[j];
      v[k] = std::clamp<int64_t>(sum >> 14, 0, a.top);
    }
    Out* d = a.dst + size_t(i) * size_t(a.channels);
    for (int k = 0; k < 3; ++k) d[at[k]] = a.table ? a.table[v[k]] : Out(v[k]);
  }
}

// `count` elements that end where an inaccessible page begins: a read past the end
// stops the test instead of passing unseen.
template <typename T>
class GuardedBuffer {
 public:
  explicit GuardedBuffer(size_t count) : count_(count) {
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    data_pages_ = (count * sizeof(T) + page - 1) / page * page;
    total_ = data_pages_ + page;
    void* base = mmap(nullptr, total_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED) throw std::bad_alloc();
    base_ = static_cast<uint8_t*>(base);
    mprotect(base_ + data_pages_, page, PROT_NONE);
  }
  ~GuardedBuffer() { munmap(base_, total_); }
  GuardedBuffer(const GuardedBuffer&) = delete;
  GuardedBuffer& operator=(const GuardedBuffer&) = delete;

  T* data() { return reinterpret_cast<T*>(base_ + data_pages_) - count_; }
  size_t size() const { return count_; }
  void Assign(const std::vector<T>& v) { std::copy(v.begin(), v.end(), data()); }
  std::vector<T> Copy() { return std::vector<T>(data(), data() + count_); }

 private:
  size_t count_;
  size_t data_pages_ = 0, total_ = 0;
  uint8_t* base_ = nullptr;
};

// The forms this processor runs.
std::vector<SimdLevel> RunnableLevels() {
  std::vector<SimdLevel> levels;
  for (SimdLevel l : {SimdLevel::kPlain, SimdLevel::k128, SimdLevel::k256})
    if (CpuSupportsSimdLevel(l)) levels.push_back(l);
  return levels;
}

template <typename In, typename Out>
void RunForm(SimdLevel level, const MatrixRun<In, Out>& a) {
  const MatrixRunForms& forms = MatrixRunFormsFor(level);
  EXPECT_EQ(forms.level, level);
  if constexpr (sizeof(In) == 1) forms.narrow(a);
  else if constexpr (sizeof(Out) == 1) forms.wide_to_narrow(a);
  else forms.wide(a);
}

// Row sums of exactly the largest magnitude 32-bit lanes hold for `top`, with mixed
// signs, and the same one step past it.
Matrix AtTheLimit(uint32_t top, int32_t past) {
  const int64_t limit = ((int64_t{1} << 31) - 1) / top + past;  // may pass INT32_MAX (top 1)
  const int32_t a = int32_t(limit / 2), b = int32_t(limit / 4), c = int32_t(limit - limit / 2 - limit / 4);
  return {a, -b, c, -c, a, b, b, c, -a};
}

struct MatrixCase {
  std::string name;
  Matrix q;
};

std::vector<MatrixCase> MatrixCases(uint32_t top, std::mt19937& rng) {
  std::uniform_int_distribution<int32_t> coefficient(-40000, 40000);
  Matrix random{};
  for (int32_t& c : random) c = coefficient(rng);
  return {
      {"identity", kIdentity},
      {"typical", {26214, -6554, -3276, -4915, 24576, -3277, -1638, -9830, 27852}},
      {"negative", {-16384, -8192, 4096, 8192, -32768, -100, -1, -1, -1}},
      {"at the 16-bit edges", {32767, -32768, 32767, -32768, 32767, 0, 0, -32768, 32767}},
      {"just past 16 bits", {32768, -100, 0, 0, 16384, 0, 0, 0, -32769}},
      {"random", random},
      {"at the 32-bit limit", AtTheLimit(top, 0)},
      {"past the 32-bit limit", AtTheLimit(top, 1)},
      {"largest", {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MIN, INT32_MAX, 0, 1 << 20, -(1 << 20), INT32_MAX}},
  };
}

// Samples: a quarter at 0 or the type's maximum, a quarter above top, the rest within.
template <typename T>
std::vector<T> Samples(size_t count, uint32_t top, std::mt19937& rng) {
  constexpr uint32_t kMax = (1u << (8 * sizeof(T))) - 1;
  std::uniform_int_distribution<uint32_t> within(0, top), any(0, kMax), pick(0, 7);
  std::vector<T> v(count);
  for (T& s : v) {
    switch (pick(rng)) {
      case 0: s = 0; break;
      case 1: s = T(kMax); break;
      case 2: case 3: s = T(any(rng)); break;
      default: s = T(within(rng)); break;
    }
  }
  return v;
}

constexpr int32_t kLengths[] = {0, 1, 7, 8, 9, 15, 16, 17, 33, 3840};

// Every runnable form equals the reference over tops, matrices, channels, orders, with
// and without a table, apart and in place, and over run lengths that leave every kind
// of tail. The table and the pixels end at an inaccessible page.
template <typename In, typename Out>
void ExpectFormsMatchReference(std::initializer_list<uint32_t> tops) {
  std::mt19937 rng(1234);
  constexpr int32_t kLongest = 3840;
  for (uint32_t top : tops) {
    GuardedBuffer<Out> table(size_t(top) + 1);
    table.Assign(Samples<Out>(table.size(), 0xFFFF, rng));
    for (const MatrixCase& m : MatrixCases(top, rng))
      for (int channels : {3, 4})
        for (bool bgr : {true, false})
          for (bool with_table : {false, true})
            for (bool in_place : {false, true}) {
              if constexpr (sizeof(In) != sizeof(Out)) {
                if (in_place) continue;
              }
              for (int32_t pixels : kLengths) {
                if (pixels == kLongest && (channels == 4 || !bgr) && m.name != "typical") continue;
                const size_t samples = size_t(pixels) * size_t(channels);
                const std::vector<In> input = Samples<In>(samples, top, rng);
                const std::vector<Out> before = Samples<Out>(samples, 0xFFFF, rng);
                MatrixRun<In, Out> a;
                a.pixels = pixels;
                a.channels = channels;
                a.bgr = bgr;
                a.q = m.q.data();
                a.top = top;
                a.table = with_table ? table.data() : nullptr;

                std::vector<Out> expected;
                if constexpr (sizeof(In) == sizeof(Out)) {
                  if (in_place) expected = input;
                }
                if (!in_place) expected = before;
                {
                  std::vector<In> src = input;
                  MatrixRun<In, Out> r = a;
                  r.src = in_place ? reinterpret_cast<const In*>(expected.data()) : src.data();
                  r.dst = expected.data();
                  Reference(r);
                }
                for (SimdLevel level : RunnableLevels()) {
                  GuardedBuffer<In> src(samples);
                  src.Assign(input);
                  GuardedBuffer<Out> dst(samples);
                  if (!in_place) dst.Assign(before);
                  a.src = src.data();
                  a.dst = dst.data();
                  if constexpr (sizeof(In) == sizeof(Out)) {
                    if (in_place) a.dst = reinterpret_cast<Out*>(src.data());
                  }
                  RunForm(level, a);
                  const std::vector<Out> got =
                      in_place ? std::vector<Out>(reinterpret_cast<Out*>(src.data()),
                                                  reinterpret_cast<Out*>(src.data()) + samples)
                               : dst.Copy();
                  ASSERT_EQ(got, expected)
                      << SimdLevelName(level) << " form, top " << top << ", " << m.name << " matrix, "
                      << channels << " channels, " << (bgr ? "BGR" : "RGB") << ", "
                      << (with_table ? "table" : "no table") << (in_place ? ", in place" : "") << ", "
                      << pixels << " pixels";
                }
              }
            }
  }
}

TEST(MatrixRunForms, SixteenBitToEightBitMatchTheReference) {
  ExpectFormsMatchReference<uint16_t, uint8_t>({255, 1023, 4095, 32767, 65535});
}
TEST(MatrixRunForms, SixteenBitMatchTheReference) {
  ExpectFormsMatchReference<uint16_t, uint16_t>({255, 1023, 4095, 32767, 32768, 65535});
}
// Small tops leave tables of fewer than four bytes.
TEST(MatrixRunForms, EightBitMatchTheReference) { ExpectFormsMatchReference<uint8_t, uint8_t>({1, 2, 15, 255}); }

// The bilinear demosaic's inner cells written out (demosaic_bilinear.h), then the
// matrix's definition over each pixel.
void BilinearMatrixReference(const BilinearMatrixRow& a) {
  const auto half = [](uint32_t x, uint32_t y) { return uint16_t((x + y) >> 1); };
  const auto quarter = [](uint32_t x, uint32_t y, uint32_t z, uint32_t w) { return uint16_t((x + y + z + w) >> 2); };
  const uint16_t *u = a.up, *m = a.mid, *d = a.down;
  for (int32_t x = a.x_begin; x < a.x_end; ++x) {
    const bool green = ((x & 1) == 0) == a.first_green;
    uint16_t px[3];
    if (green) {
      px[1] = half(m[x], u[x - 1]);
      px[a.own] = half(m[x - 1], m[x + 1]);
      px[2 - a.own] = half(u[x], d[x]);
    } else {
      px[a.own] = m[x];
      px[1] = quarter(m[x - 1], m[x + 1], u[x], d[x]);
      px[2 - a.own] = quarter(u[x - 1], u[x + 1], d[x - 1], d[x + 1]);
    }
    uint8_t out[3];
    MatrixRun<uint16_t, uint8_t> run;
    run.src = px;
    run.dst = out;
    run.pixels = 1;
    run.bgr = a.bgr;
    run.q = a.q;
    run.top = a.top;
    run.table = a.table;
    Reference(run);
    std::copy(out, out + 3, a.dst + size_t(x) * 3);
  }
}

// Every runnable form of the bilinear row through the matrix equals the demosaic's
// cells through the matrix's definition, over tops, matrices, orders, both row
// layouts and spans that leave every kind of tail, ending at the row's last pixel but
// one or two, with raw samples up to 65535 (sums of four need 18 bits) and with rows
// said to stay below 2^14 (whose sums the vector form adds in 16 bits); pixels outside
// the span keep their bytes, and the raw rows, the table and the output end at an
// inaccessible page.
TEST(MatrixRunForms, BilinearRowsMatchTheDemosaicThenTheMatrix) {
  std::mt19937 rng(99);
  constexpr int32_t kWidths[] = {4, 5, 18, 19, 20, 21, 35, 36, 37, 70};
  for (uint32_t top : {255u, 4095u, 16383u, 65535u}) {
    GuardedBuffer<uint8_t> table(size_t(top) + 1);
    table.Assign(Samples<uint8_t>(table.size(), 0xFF, rng));
    for (const MatrixCase& m : MatrixCases(top, rng))
      for (bool bgr : {true, false})
        for (bool first_green : {true, false})
          for (int32_t own : {0, 2})
            for (int32_t width : kWidths)
              for (uint32_t sample_top : {0xFFFFu, 0x3FFFu}) {
                const size_t samples = size_t(width);
                GuardedBuffer<uint16_t> up(samples), mid(samples), down(samples);
                for (GuardedBuffer<uint16_t>* row : {&up, &mid, &down}) {
                  std::vector<uint16_t> raw = Samples<uint16_t>(samples, top, rng);
                  // Rows said to stay below 2^14 reach their limit.
                  if (sample_top != 0xFFFF) {
                    for (uint16_t& v : raw) v = v > sample_top ? uint16_t(sample_top) : v;
                  }
                  row->Assign(raw);
                }
                const std::vector<uint8_t> before = Samples<uint8_t>(size_t(width) * 3, 0xFF, rng);
                BilinearMatrixRow a;
                a.up = up.data();
                a.mid = mid.data();
                a.down = down.data();
                a.x_begin = 2;
                a.x_end = (width - 1) & ~1;
                a.first_green = first_green;
                a.own = own;
                a.bgr = bgr;
                a.q = m.q.data();
                a.top = top;
                a.table = table.data();
                a.sample_top = sample_top;
                std::vector<uint8_t> expected = before;
                a.dst = expected.data();
                BilinearMatrixReference(a);
                for (SimdLevel level : RunnableLevels()) {
                  GuardedBuffer<uint8_t> dst(before.size());
                  dst.Assign(before);
                  a.dst = dst.data();
                  const MatrixRunForms& forms = MatrixRunFormsFor(level);
                  forms.bilinear_row(a);
                  ASSERT_EQ(dst.Copy(), expected)
                      << SimdLevelName(level) << " form, top " << top << ", " << m.name << " matrix, "
                      << (bgr ? "BGR" : "RGB") << ", " << (first_green ? "green first" : "colour first")
                      << ", own " << own << ", pixels [2, " << a.x_end << ") of " << width << ", samples up to "
                      << sample_top;
                }
              }
  }
}

// Single pixels worked by hand: the order of samples, the limit on inputs, the
// arithmetic shift of negative sums and the clamp at top.
TEST(MatrixLutRun, WorkedPixels) {
  struct Case {
    const char* what;
    bool bgr;
    Matrix q;
    uint32_t top;
    std::array<uint16_t, 3> in, out;
  };
  const Case cases[] = {
      {"identity keeps the pixel", true, kIdentity, 4095, {10, 20, 30}, {10, 20, 30}},
      {"inputs above top count as top", true, kIdentity, 4095, {5000, 4096, 7}, {4095, 4095, 7}},
      // BGR: red is the third sample. Red out = 0.5 R + 0.25 G = 1000 + 500.
      {"rows and columns follow the colour order", true, {8192, 4096, 0, 0, 16384, 0, 0, 0, 16384}, 4095,
       {100, 2000, 2000}, {100, 2000, 1500}},
      {"the same matrix on RGB samples", false, {8192, 4096, 0, 0, 16384, 0, 0, 0, 16384}, 4095,
       {2000, 2000, 100}, {1500, 2000, 100}},
      // -1 >> 14 is -1 (not 0 as a division would give): clamped to 0 either way;
      // 16385 x 4095 >> 14 = 4095.25 -> 4095, and 2 x 4095 clamps at top.
      {"negative sums clamp to 0, large ones to top", false, {-1, 0, 0, 16385, 0, 0, 32768, 0, 0}, 4095,
       {4095, 0, 0}, {0, 4095, 4095}},
      // (3 x 16383) >> 14 = 2 (49149 / 16384 = 2.99...): the shift floors.
      {"the shift floors", false, {16383, 0, 0, 0, 16383, 0, 0, 0, 16383}, 255, {3, 3, 3}, {2, 2, 2}},
  };
  for (const Case& c : cases)
    for (SimdLevel level : RunnableLevels()) {
      ASSERT_TRUE(SetSimdLevelOverride(level));
      // Sixteen copies of the pixel plus one, so the vector forms' blocks see it too.
      std::vector<uint16_t> px, expected;
      for (int i = 0; i < 17; ++i) {
        px.insert(px.end(), c.in.begin(), c.in.end());
        expected.insert(expected.end(), c.out.begin(), c.out.end());
      }
      MatrixRun<uint16_t, uint16_t> a;
      a.src = px.data();
      a.dst = px.data();
      a.pixels = 17;
      a.bgr = c.bgr;
      a.q = c.q.data();
      a.top = c.top;
      MatrixLutRun(a);
      EXPECT_EQ(px, expected) << c.what << " (" << SimdLevelName(level) << ")";
    }
  SetSimdLevelOverride(std::nullopt);
}

TEST(MatrixLutRun, LooksUpEachResultInTheTable) {
  // Table entry j holds 255 - j: the output is the inverted matrix result.
  std::vector<uint8_t> table(256);
  for (int j = 0; j < 256; ++j) table[size_t(j)] = uint8_t(255 - j);
  const Matrix q = kIdentity;
  std::vector<uint8_t> px(3 * 40), expected(3 * 40);
  for (size_t i = 0; i < px.size(); ++i) {
    px[i] = uint8_t(i * 7);
    expected[i] = uint8_t(255 - px[i]);
  }
  for (SimdLevel level : RunnableLevels()) {
    ASSERT_TRUE(SetSimdLevelOverride(level));
    std::vector<uint8_t> out(px.size());
    MatrixRun<uint8_t, uint8_t> a;
    a.src = px.data();
    a.dst = out.data();
    a.pixels = 40;
    a.q = q.data();
    a.table = table.data();
    MatrixLutRun(a);
    EXPECT_EQ(out, expected) << SimdLevelName(level);
  }
  SetSimdLevelOverride(std::nullopt);
}

TEST(MatrixFitsInt32, BoundIsOnTheSumOfMagnitudesPerRow) {
  struct Case {
    const char* what;
    Matrix q;
    uint32_t top;
    bool fits;
  };
  // (2^31 - 1) / 4095 = 524416.
  const Case cases[] = {
      {"identity at 16 bits", kIdentity, 65535, true},
      {"sum at the bound", {524416, 0, 0, 0, 0, 0, 0, 0, 0}, 4095, true},
      {"sum one past the bound", {524417, 0, 0, 0, 0, 0, 0, 0, 0}, 4095, false},
      {"signs do not cancel", {300000, -300000, 0, 0, 0, 0, 0, 0, 0}, 4095, false},
      {"any row decides", {0, 0, 0, 0, 0, 0, 200000, 200000, -200000}, 4095, false},
      {"the most negative coefficient", {INT32_MIN, 0, 0, 0, 0, 0, 0, 0, 0}, 1, false},
      {"largest coefficients at top 1", {INT32_MAX, 0, 0, 0, 0, 0, 0, 0, 0}, 1, true},
      {"largest coefficients summed", {INT32_MAX, INT32_MAX, INT32_MAX, 0, 0, 0, 0, 0, 0}, 0xFFFFFFFFu, false},
      {"top 0 never multiplies", {INT32_MIN, INT32_MIN, INT32_MIN, 0, 0, 0, 0, 0, 0}, 0, true},
  };
  for (const Case& c : cases) EXPECT_EQ(MatrixFitsInt32(c.q.data(), c.top), c.fits) << c.what;
}

}  // namespace
}  // namespace ostrel
