/*
 * Tests the vector kernels and the image routines built on them. The first half runs the plain and
 * a vector form over identical random buffers, at many alignments and lengths, and compares every
 * byte including guards around the run; the plain form is the reference there. The second half
 * forces one level at a time and checks the image routines against values worked out by hand, with
 * attention to row padding, alpha samples and odd arguments. Both halves skip levels the processor
 * lacks. The forced level is global state, so it is held in a scope object and dropped when the
 * fixture goes.
 */
#include "kernels/vector_routines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "base/log/trace_log.h"

namespace ostrel {
namespace {

// 130 bytes are four 256-bit vectors and a tail of 2, so lengths from 0 to 130 give both widths
// runs with no whole vector, several vectors, and every tail length.
constexpr size_t kMaxLength = 130;
constexpr size_t kMaxMisalign = 31;
constexpr size_t kGuard = 64;

// Restores the detected level after a test that forces one.
class ScopedSimdLevel {
 public:
  // ok_ stays false when the processor lacks the level; the caller has to check ok() before
  // relying on it.
  explicit ScopedSimdLevel(SimdLevel level) { ok_ = SetSimdLevelOverride(level); }
  // Clears whatever override is set, not just this object's, so nesting two scopes would drop the
  // outer level as soon as the inner one ends.
  ~ScopedSimdLevel() { SetSimdLevelOverride(std::nullopt); }
  bool ok() const { return ok_; }

 private:
  bool ok_ = false;
};

// Random bytes shared by every run; runs copy windows of it, which is cheap even under
// the address sanitizer.
const std::vector<uint8_t>& Noise() {
  // Built once, on first use, from a fixed seed, so a failing misalignment and length fail again
  // with the same bytes.
  static const std::vector<uint8_t> noise = [] {
    std::vector<uint8_t> v(16384);
    std::mt19937 rng(2024);
    for (auto& b : v) b = static_cast<uint8_t>(rng());
    return v;
  }();
  return noise;
}

// Room for one run of up to kMaxLength samples of T starting `misalign` samples past
// a 32-byte boundary, with guard bytes on both sides that a kernel must not touch.
template <class T>
class GuardedRun {
 public:
  // The extra 32 bytes pay for rounding the start up to a boundary, since the vector's own storage
  // may begin anywhere. For bytes and the default capacity this is 64 + 32 + 161 + 64 = 321.
  explicit GuardedRun(size_t capacity = kMaxLength)
      : bytes_(kGuard + 32 + (kMaxMisalign + capacity) * sizeof(T) + kGuard) {}
  // Fills the run and its guards from the noise at `noiseOffset`; returns the run.
  T* Prepare(size_t misalign, size_t count, size_t noiseOffset) {
    // The guard is added before rounding up, so the front guard still lies inside bytes_ when
    // misalign is 0.
    auto base = reinterpret_cast<uintptr_t>(bytes_.data()) + kGuard;
    base = (base + 31) & ~uintptr_t{31};
    // The misalignment counts samples, not bytes: for 16-bit samples a value of 3 puts the run 6
    // bytes past the boundary.
    window_ = reinterpret_cast<uint8_t*>(base + misalign * sizeof(T) - kGuard);
    window_size_ = kGuard + count * sizeof(T) + kGuard;
    // The modulo keeps the copied window inside the noise, and needs the window to be smaller than
    // the 16384 noise bytes. The largest one here, 520 samples of 16 bits with guards, is 1168
    // bytes.
    std::memcpy(window_, Noise().data() + noiseOffset % (Noise().size() - window_size_), window_size_);
    return reinterpret_cast<T*>(window_ + kGuard);
  }
  // Compares the windows, not the whole storage, as bytes outside a window may be left over from
  // an earlier Prepare.
  bool SameAs(const GuardedRun& other) const {
    return window_size_ == other.window_size_ && std::memcmp(window_, other.window_, window_size_) == 0;
  }

 private:
  std::vector<uint8_t> bytes_;
  uint8_t* window_ = nullptr;
  size_t window_size_ = 0;
};

// Runs `kernel` of the plain form and of `level` over identical random buffers for
// every misalignment and length, and expects identical bytes, guards included.
// `kernel(forms, dst, src1, src2, n)`; the sources are read-only inputs, which
// `shape(src2, src1, n)` may adjust before the runs.
template <class T>
void ExpectFormsAgree(SimdLevel level, const std::string& what,
                      const std::function<void(const VectorForms&, T*, const T*, const T*, size_t)>& kernel,
                      void (*shape)(T*, const T*, size_t) = nullptr) {
  GuardedRun<T> dst_a, dst_b, src1, src2;
  for (size_t misalign = 0; misalign <= kMaxMisalign; ++misalign) {
    for (size_t n = 0; n <= kMaxLength; ++n) {
      // Both destinations start from the same seed. In-place kernels read them as input, and for
      // the others a sample that is skipped, such as alpha, must come out equal too.
      const size_t seed = misalign * 1009 + n * 131;
      T* a = dst_a.Prepare(misalign, n, seed);
      T* b = dst_b.Prepare(misalign, n, seed);
      T* s1 = src1.Prepare(misalign, n, seed + 3001);
      // The second source sits 5 samples further on, modulo 32, so the two inputs have different
      // alignments: misalign 30 puts it at 3.
      T* s2 = src2.Prepare((misalign + 5) % (kMaxMisalign + 1), n, seed + 7919);
      // Shaping happens once, before either form runs, so both read the same adjusted input.
      if (shape) shape(s2, s1, n);
      kernel(VectorFormsFor(SimdLevel::kPlain), a, s1, s2, n);
      kernel(VectorFormsFor(level), b, s1, s2, n);
      if (!dst_a.SameAs(dst_b)) {
        // The first difference ends the run; otherwise one broken kernel could report up to 32 x
        // 131 = 4192 failures.
        ADD_FAILURE() << what << ": " << SimdLevelName(level) << " differs at misalign " << misalign << ", n " << n;
        return;
      }
    }
  }
}

// Half of the blurred samples lie close to the original so the threshold tests matter.
template <class T>
void NearBlur(T* blur, const T* orig, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    // Even noise values are replaced by the original plus an offset of -20 to 20, clamped to the
    // sample range; odd ones stay random. With an original of 100, a blur of 42 gives 42 % 41 = 1
    // and becomes 81.
    if ((blur[i] & 1) == 0) {
      const int32_t v = static_cast<int32_t>(orig[i]) + static_cast<int32_t>(blur[i] % 41) - 20;
      blur[i] = static_cast<T>(std::clamp<int32_t>(v, 0, std::numeric_limits<T>::max()));
    }
  }
}

class VectorFormTest : public ::testing::TestWithParam<SimdLevel> {
 protected:
  void SetUp() override {
    // A skip raised in SetUp keeps the test body from running, so no instruction the processor
    // lacks is reached.
    if (!CpuSupportsSimdLevel(GetParam()))
      GTEST_SKIP() << "this processor lacks the " << SimdLevelName(GetParam()) << " form";
  }
};

using F8 = std::function<void(const VectorForms&, uint8_t*, const uint8_t*, const uint8_t*, size_t)>;
using F16 = std::function<void(const VectorForms&, uint16_t*, const uint16_t*, const uint16_t*, size_t)>;

TEST_P(VectorFormTest, NegateAndSubtractMatchPlainForm) {
  const SimdLevel level = GetParam();
  ExpectFormsAgree<uint8_t>(level, "negate8", F8([](auto& f, uint8_t* d, auto, auto, size_t n) { f.negate8(d, n); }));
  // Random samples often exceed the smaller maxima, so the wrap is compared as well: 0x0FFF -
  // 0x1000 gives 0xFFFF in both forms.
  for (uint16_t max : {uint16_t{0x0FFF}, uint16_t{0xFFFF}, uint16_t{0x00FF}})
    ExpectFormsAgree<uint16_t>(level, "negate16 " + std::to_string(max),
                               F16([max](auto& f, uint16_t* d, auto, auto, size_t n) { f.negate16(d, n, max); }));
  for (uint8_t v : {uint8_t{0}, uint8_t{10}, uint8_t{0xFF}}) {
    ExpectFormsAgree<uint8_t>(level, "wrap8", F8([v](auto& f, uint8_t* d, auto, auto, size_t n) { f.subtract_wrap8(d, n, v); }));
    ExpectFormsAgree<uint8_t>(level, "sat8", F8([v](auto& f, uint8_t* d, auto, auto, size_t n) { f.subtract_sat8(d, n, v); }));
  }
  // 0x8001 and 0xFFFF have the top bit set, where a signed saturating subtraction would part from
  // the unsigned plain loop. 0 must change nothing, and 0xFFFF must clear every sample in the
  // saturating form.
  for (uint16_t v : {uint16_t{0}, uint16_t{0x0110}, uint16_t{0x8001}, uint16_t{0xFFFF}}) {
    ExpectFormsAgree<uint16_t>(level, "wrap16", F16([v](auto& f, uint16_t* d, auto, auto, size_t n) { f.subtract_wrap16(d, n, v); }));
    ExpectFormsAgree<uint16_t>(level, "sat16", F16([v](auto& f, uint16_t* d, auto, auto, size_t n) { f.subtract_sat16(d, n, v); }));
  }
}

TEST_P(VectorFormTest, ShiftNarrowAndClampMatchPlainForm) {
  const SimdLevel level = GetParam();
  // Positive counts shift left and negative ones right, which are separate loops in the vector
  // form. A count of 15 either way leaves a single bit of the sample.
  for (int32_t count : {1, 4, 15, -1, -4, -15})
    ExpectFormsAgree<uint16_t>(level, "shift " + std::to_string(count),
                               F16([count](auto& f, uint16_t* d, auto, auto, size_t n) { f.shift16(d, n, count); }));
  // With 0x8000 and 0xFFFF a signed minimum would read the limit as negative and pick the wrong
  // operand.
  for (uint16_t max : {uint16_t{1023}, uint16_t{4095}, uint16_t{0xFFFF}, uint16_t{0x8000}})
    ExpectFormsAgree<uint16_t>(level, "clamp " + std::to_string(max),
                               F16([max](auto& f, uint16_t* d, auto, auto, size_t n) { f.clamp16(d, n, max); }));
}

TEST_P(VectorFormTest, NarrowMatchesPlainFormForAnySourceAndDestinationAlignment) {
  const VectorForms& plain = VectorFormsFor(SimdLevel::kPlain);
  const VectorForms& form = VectorFormsFor(GetParam());
  GuardedRun<uint16_t> src;
  GuardedRun<uint8_t> dst_a, dst_b;
  // Shift 0 leaves the high byte in place, so it must be dropped and not saturated: 0x0100 narrows
  // to 0, not 255.
  for (int32_t shift : {0, 2, 4, 8}) {
    for (size_t misalign = 0; misalign <= kMaxMisalign; ++misalign) {
      for (size_t n = 0; n <= kMaxLength; ++n) {
        // 7 and 32 share no factor, so the source passes through all 32 misalignments as the
        // destination does, mostly paired with a different one.
        const uint16_t* s = src.Prepare((misalign * 7) % (kMaxMisalign + 1), n, misalign * 31 + n);
        plain.narrow16to8(s, dst_a.Prepare(misalign, n, n * 3), n, shift);
        form.narrow16to8(s, dst_b.Prepare(misalign, n, n * 3), n, shift);
        ASSERT_TRUE(dst_a.SameAs(dst_b)) << "shift " << shift << ", misalign " << misalign << ", n " << n;
      }
    }
  }
}

// Every pixel count up to kMaxLength (whole vectors of both widths and tails), from
// and to every misalignment, into guarded rows: the fourth samples, the tail and the
// bytes after the row are the plain form's.
template <class T>
void ExpectExpansionAgrees(SimdLevel level, uint8_t channels, void (*VectorForms::*kernel)(const T*, T*, size_t, uint8_t)) {
  const VectorForms& plain = VectorFormsFor(SimdLevel::kPlain);
  const VectorForms& form = VectorFormsFor(level);
  GuardedRun<T> src;
  // Four times the usual capacity, because n pixels of four channels fill up to 520 samples.
  GuardedRun<T> dst_a(4 * kMaxLength), dst_b(4 * kMaxLength);
  for (size_t misalign = 0; misalign <= kMaxMisalign; ++misalign) {
    for (size_t n = 0; n <= kMaxLength; ++n) {
      const T* s = src.Prepare((misalign * 5 + 3) % (kMaxMisalign + 1), n, misalign * 37 + n);
      (plain.*kernel)(s, dst_a.Prepare(misalign, n * channels, n * 7), n, channels);
      (form.*kernel)(s, dst_b.Prepare(misalign, n * channels, n * 7), n, channels);
      // A fatal assertion leaves only this function; the calling test goes on with its next sample
      // type or channel count.
      ASSERT_TRUE(dst_a.SameAs(dst_b)) << int(channels) << " channels, misalign " << misalign << ", n " << n;
    }
  }
}

TEST_P(VectorFormTest, GreyExpansionMatchesPlainForm) {
  // One channel is a plain copy, while 3 and 4 go through the byte shuffles in the vector forms.
  for (uint8_t channels : {uint8_t{1}, uint8_t{3}, uint8_t{4}}) {
    ExpectExpansionAgrees<uint8_t>(GetParam(), channels, &VectorForms::expand_grey8);
    ExpectExpansionAgrees<uint16_t>(GetParam(), channels, &VectorForms::expand_grey16);
  }
}

struct UsmCase {
  // In 128ths, because the product is shifted right by 7: 128 adds the full difference, 64 half of
  // it.
  int32_t amount;
  // A difference must be greater than this to be sharpened; an equal one leaves the original.
  int32_t threshold;
  bool skip_alpha;
};

TEST_P(VectorFormTest, UnsharpCombineMatchesPlainForm) {
  const SimdLevel level = GetParam();
  // The extreme amounts still fit 32-bit products: 32767 x 65535 = 2147385345 and -32768 x 65535 =
  // -2147450880. A threshold of 65536 exceeds any possible difference, so the original passes
  // through.
  const UsmCase cases[] = {{128, 0, false},  {640, 0, true},   {1, 10, false},    {64, 3, true},
                           {32767, 0, false}, {-32768, 0, true}, {0, 0, false},    {200, 65536, false},
                           {-50, 5, false}};
  for (const UsmCase& c : cases) {
    // The limit applies to unsharpened samples too: with max 127 an original of 200 comes out as
    // 127 even when the threshold holds it back.
    for (uint8_t max : {uint8_t{255}, uint8_t{127}}) {
      ExpectFormsAgree<uint8_t>(level, "usm8 amount " + std::to_string(c.amount),
                                F8([&](auto& f, uint8_t* d, const uint8_t* o, const uint8_t* b, size_t n) {
                                  f.usm_combine8(o, b, d, n, c.skip_alpha, c.amount, c.threshold, max);
                                }),
                                NearBlur<uint8_t>);
    }
    for (uint16_t max : {uint16_t{0xFFFF}, uint16_t{4095}}) {
      ExpectFormsAgree<uint16_t>(level, "usm16 amount " + std::to_string(c.amount),
                                 F16([&](auto& f, uint16_t* d, const uint16_t* o, const uint16_t* b, size_t n) {
                                   f.usm_combine16(o, b, d, n, c.skip_alpha, c.amount, c.threshold, max);
                                 }),
                                 NearBlur<uint16_t>);
    }
  }
}

// The plain level is left out, as it would only be compared with itself.
INSTANTIATE_TEST_SUITE_P(Forms, VectorFormTest, ::testing::Values(SimdLevel::k128, SimdLevel::k256),
                         [](const auto& info) { return info.param == SimdLevel::k128 ? "v128" : "v256"; });

// ---- Image routines, in every form the processor has ------------------------------

class ImageRoutineTest : public ::testing::TestWithParam<SimdLevel> {
 protected:
  void SetUp() override {
    if (!CpuSupportsSimdLevel(GetParam()))
      GTEST_SKIP() << "this processor lacks the " << SimdLevelName(GetParam()) << " form";
    // Forced only after the support check, since an unsupported level is refused. The optional
    // lets the override start here and end when the fixture is destroyed.
    level_.emplace(GetParam());
    ASSERT_TRUE(level_->ok());
    saved_flag_ = g_private_flag.load();
    // The raw-frame routines follow the global switch: on for the vector levels.
    if (GetParam() == SimdLevel::kPlain) g_private_flag &= ~kFlagUseSimd; else g_private_flag |= kFlagUseSimd;
  }
  void TearDown() override { g_private_flag = saved_flag_; }
  bool UseSimd() const { return GetParam() != SimdLevel::kPlain; }

 private:
  std::optional<ScopedSimdLevel> level_;
  uint32_t saved_flag_ = 0;
};

TEST_P(ImageRoutineTest, NegativeKeepsRowPadding) {
  // 5 pixels x 3 samples = 15 bytes per row, padded to 16.
  std::vector<uint8_t> img(16 * 3, 0x77);
  for (size_t i = 0; i < img.size(); ++i) img[i] = static_cast<uint8_t>(i * 13);
  std::vector<uint8_t> expected = img;
  // The expected loop stops at 15, so byte 15 of each row must keep its value; negating the whole
  // stride would fail.
  for (size_t y = 0; y < 3; ++y)
    for (size_t x = 0; x < 15; ++x) expected[y * 16 + x] = static_cast<uint8_t>(255 - expected[y * 16 + x]);
  Negative8(img.data(), 5, 3, 3, UseSimd());
  EXPECT_EQ(img, expected);
}

TEST_P(ImageRoutineTest, Negative16OfTwelveBitsWrapsStrayValues) {
  // One sample per pixel, width 3: rows of 4 samples with one of padding.
  std::vector<uint16_t> img = {0, 4095, 4096, 0xBEEF, 100, 2000, 4095, 0xBEEF};
  // Twelve bits give a maximum of 4095. The stray 4096 becomes 4095 - 4096 = -1, stored as 65535,
  // and the fourth sample of each row is padding that must stay 0xBEEF.
  Negative16(img.data(), 3, 2, 1, 12, UseSimd());
  EXPECT_EQ(img, (std::vector<uint16_t>{4095, 0, 65535, 0xBEEF, 3995, 2095, 0, 0xBEEF}));
}

TEST_P(ImageRoutineTest, SubtractOffsetWrapsAndSubtractSatStopsAtZero) {
  std::vector<uint8_t> raw8(40, 3);  // width 10 -> rows of 12 bytes; last bytes of each row are padding
  // 3 - 10 = -7 wraps to 249 in a byte.
  SubtractOffset8(raw8.data(), 10, 3, 0x10A);  // only the low byte (10) counts
  for (size_t y = 0; y < 3; ++y)
    for (size_t x = 0; x < 12; ++x) EXPECT_EQ(raw8[y * 12 + x], x < 10 ? 249 : 3) << y << "," << x;

  std::vector<uint16_t> raw16(70, 0x0105);
  // The size comes before the pointer here, unlike in the offset routines. 7 x 10 fills all 70
  // samples, and only the low 16 bits of the value count.
  SubtractSat16(7, 10, raw16.data(), 0x10110);  // v = 0x0110 > 0x0105
  EXPECT_TRUE(std::all_of(raw16.begin(), raw16.end(), [](uint16_t s) { return s == 0; }));

  std::vector<uint16_t> wrap16 = {5, 0x0200, 0xAAAA, 0x0110};  // width 3, padded to 4
  // 5 - 0x0110 wraps to 0xFEF5. The padding sample equals the offset, so subtracting from it by
  // mistake would show as 0.
  SubtractOffset16(wrap16.data(), 3, 1, 0x0110);
  EXPECT_EQ(wrap16, (std::vector<uint16_t>{0xFEF5, 0x00F0, 0xA99A, 0x0110}));
}

TEST_P(ImageRoutineTest, ShiftSamplesByLargeCountsClears) {
  // The per-sample loop would shift an int by 100, which C++ leaves undefined; the image routine
  // is expected to clear the samples instead. -32768 is included because its negation does not fit
  // 16 bits.
  for (int16_t shift : {int16_t{-16}, int16_t{16}, int16_t{-32768}, int16_t{100}}) {
    std::vector<uint16_t> img(40, 0xFFFF);
    ShiftSamples16(img.data(), 10, 4, shift);
    EXPECT_TRUE(std::all_of(img.begin(), img.end(), [](uint16_t s) { return s == 0; })) << shift;
  }
  std::vector<uint16_t> img(40, 0x0F0F);
  ShiftSamples16(img.data(), 10, 4, 0);
  EXPECT_EQ(img[17], 0x0F0F);
  // The shifts build on each other: 0x0F0F moves left by 4 to 0xF0F0, losing its top four bits,
  // and then right by 8 to 0x00F0.
  ShiftSamples16(img.data(), 10, 4, 4);
  EXPECT_EQ(img[39], 0xF0F0);
  ShiftSamples16(img.data(), 10, 4, -8);
  EXPECT_EQ(img[0], 0x00F0);
}

TEST_P(ImageRoutineTest, ClampToBitDepthAtRowStartMiddleAndEnd) {
  // Width 21, one sample: rows of 22 with one sample of padding.
  std::vector<uint16_t> img(22 * 2);
  // Samples at even positions lie one above the 10-bit maximum of 1023 and odd ones below it. 21
  // samples are two 128-bit vectors or one 256-bit vector, with a tail of 5 either way.
  for (size_t i = 0; i < img.size(); ++i) img[i] = (i % 2) ? 1000 : 1024;
  std::vector<uint16_t> expected = img;
  for (size_t y = 0; y < 2; ++y)
    for (size_t x = 0; x < 21; ++x) expected[y * 22 + x] = std::min<uint16_t>(expected[y * 22 + x], 1023);
  ClampToBitDepth16(img.data(), 21, 2, 1, 10);
  EXPECT_EQ(img, expected);
  EXPECT_EQ(img[0], 1023);
  EXPECT_EQ(img[20], 1023);
  EXPECT_EQ(img[21], 1000);  // padding
}

TEST_P(ImageRoutineTest, NarrowTakesLowByteAfterShiftAndKeepsPadding) {
  // 3 pixels x 1 sample: source rows 4 samples, destination rows 4 bytes.
  const std::vector<uint16_t> src = {4095, 4096, 16, 0xDEAD, 0, 4080, 15, 0xDEAD};
  std::vector<uint8_t> dst(8, 0x5A);
  // Twelve bits down to eight is a shift by 4. 4096 >> 4 = 256, whose low byte is 0; a saturating
  // pack would give 255.
  Narrow16To8(src.data(), dst.data(), 3, 2, 1, 12, UseSimd());
  EXPECT_EQ(dst, (std::vector<uint8_t>{255, 0, 1, 0x5A, 0, 255, 0, 0x5A}));
}

TEST_P(ImageRoutineTest, UnsharpCombineExamplesAndAlpha) {
  // Two RGBA pixels: o = 100, b = 90 everywhere; alpha lanes of dst must stay.
  const std::vector<uint8_t> orig(8, 100), blur(8, 90);
  // The difference is 10, so amount 64 adds 640 >> 7 = 5 and amount 640 adds 50. Threshold 10
  // blocks the change and 9 lets it through, which pins the strict comparison.
  struct Case { int32_t amount; uint32_t threshold; uint8_t expect; } cases[] = {
      {128, 0, 110}, {128, 10, 100}, {128, 9, 110}, {64, 0, 105}, {640, 0, 150}, {0, 0, 100}};
  for (const auto& c : cases) {
    std::vector<uint8_t> dst(8, 7);
    UsmCombineRows(GetParam(), orig.data(), blur.data(), dst.data(), 2, 1, 4, c.amount, c.threshold, 255);
    EXPECT_EQ(dst, (std::vector<uint8_t>{c.expect, c.expect, c.expect, 7, c.expect, c.expect, c.expect, 7}))
        << c.amount << "/" << c.threshold;
  }
  // Arithmetic shift: with amount 64, d = 1 adds 0 and d = -1 subtracts 1.
  const std::vector<uint16_t> o16 = {101, 99, 4090, 10}, b16 = {100, 100, 100, 4000};
  std::vector<uint16_t> d16(4);
  // The last two samples hit the clamps: 4090 + ((64 x 3990) >> 7) = 6085 is cut to 4095, and 10 -
  // 1995 is raised to 0.
  UsmCombineRows16(GetParam(), o16.data(), b16.data(), d16.data(), 4, 1, 1, 64, 0, 4095);
  EXPECT_EQ(d16, (std::vector<uint16_t>{101, 98, 4095, 0}));
  // The public entry answers whether a vector form did the work.
  EXPECT_EQ(UsmCombine(orig.data(), blur.data(), std::vector<uint8_t>(8).data(), 2, 1, 4, 128, 0), UseSimd());
}

TEST_P(ImageRoutineTest, GreyExpansionRepeatsEachSampleAndZeroesTheFourth) {
  // 35 pixels: a whole 256-bit block of bytes and a tail; 16-bit: four blocks and a tail.
  std::vector<uint8_t> grey(35);
  std::vector<uint16_t> grey16(35);
  // Neighbouring samples differ, so a shuffle that takes the wrong pixel shows up. The byte values
  // run from 200 down to 30 without wrapping.
  for (size_t i = 0; i < grey.size(); ++i) {
    grey[i] = static_cast<uint8_t>(200 - 5 * i);
    grey16[i] = static_cast<uint16_t>(0xF00D + 1001 * i);
  }
  // `written` is the number of output samples per pixel; channel counts 2 and 5 are not supported
  // and must leave the output untouched.
  struct Case { uint8_t channels; size_t written; } cases[] = {{1, 1}, {3, 3}, {4, 4}, {2, 0}, {5, 0}};
  for (const Case& c : cases) {
    // Sized for five samples per pixel and one more, so even a wrong write for 5 channels stays
    // inside the buffer and is seen.
    std::vector<uint8_t> out(35 * 5 + 1, 0xA5);
    std::vector<uint16_t> out16(35 * 5 + 1, 0xA5A5);
    ExpandGrey8(grey.data(), out.data(), grey.size(), c.channels, UseSimd());
    ExpandGrey16(grey16.data(), out16.data(), grey16.size(), c.channels, UseSimd());
    for (size_t i = 0; i < out.size(); ++i) {
      // The zero case is split off to avoid dividing by it. With four channels, index 7 is pixel
      // 1, sample 3, and so expects 0.
      const size_t pixel = c.written == 0 ? 0 : i / c.written, sample = c.written == 0 ? 0 : i % c.written;
      const bool inside = c.written != 0 && pixel < grey.size();
      const uint8_t want = !inside ? uint8_t{0xA5} : sample == 3 ? uint8_t{0} : grey[pixel];
      const uint16_t want16 = !inside ? uint16_t{0xA5A5} : sample == 3 ? uint16_t{0} : grey16[pixel];
      ASSERT_EQ(out[i], want) << int(c.channels) << " channels, sample " << i;
      ASSERT_EQ(out16[i], want16) << int(c.channels) << " channels, sample " << i;
    }
  }
}

// The plain level belongs here, because these tests compare with fixed values and not with another
// form.
INSTANTIATE_TEST_SUITE_P(Levels, ImageRoutineTest,
                         ::testing::Values(SimdLevel::kPlain, SimdLevel::k128, SimdLevel::k256),
                         [](const auto& info) { return std::string(SimdLevelName(info.param)) == "plain" ? "plain" : (info.param == SimdLevel::k128 ? "v128" : "v256"); });

TEST(SimdLevelOverrideTest, RefusesLevelsTheProcessorLacksAndRestores) {
  const SimdLevel detected = DetectedSimdLevel();
  // Plain is forced first, so that the refused request below can be seen to leave the earlier
  // override in place.
  EXPECT_TRUE(SetSimdLevelOverride(SimdLevel::kPlain));
  EXPECT_EQ(ActiveSimdLevel(), SimdLevel::kPlain);
  EXPECT_EQ(ActiveVectorForms().level, SimdLevel::kPlain);
  // A processor with the 256-bit form has no higher level to refuse, so the refusal is only
  // checked on others.
  if (detected != SimdLevel::k256) {
    EXPECT_FALSE(SetSimdLevelOverride(SimdLevel::k256));
    EXPECT_EQ(ActiveSimdLevel(), SimdLevel::kPlain);
  }
  // Clearing the override also keeps this test from affecting the ones that run after it.
  EXPECT_TRUE(SetSimdLevelOverride(std::nullopt));
  EXPECT_EQ(ActiveSimdLevel(), detected);
}

TEST(SimdLevelOverrideTest, NonPositiveSizesTouchNothing) {
  std::vector<uint8_t> img(16, 9);
  // A zero width, a negative height and zero channels are tried in turn. A negative size turned
  // into size_t would become an enormous run, so it has to be caught before the loops.
  Negative8(img.data(), 0, 4, 1, true);
  Negative8(img.data(), 4, -1, 1, true);
  Negative8(img.data(), 4, 4, 0, true);
  SubtractSat8(-4, 4, img.data(), 3);
  EXPECT_TRUE(std::all_of(img.begin(), img.end(), [](uint8_t s) { return s == 9; }));
}

}  // namespace
}  // namespace ostrel
