// Dark and flat field of engine handles: a capture reports its progress to the frame
// and its field corrects later frames, per received form; fields round-trip through
// their files; a file of another size or a malformed one is refused and the field kept.
#include "field_correction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "testing/engine_test_env.h"

namespace vgrab::testing {
namespace {

struct FieldCalls {
  const char* name;
  uint32_t message;
  const char* extension;
  const char* fuzz_prefix;
  int (*is)(HVgrab);
  int (*has)(HVgrab);
  int32_t (*enable)(HVgrab, int);
  int32_t (*once)(HVgrab, int32_t);
  int32_t (*import_file)(HVgrab, const char*);
  int32_t (*export_file)(HVgrab, const char*);
  size_t width_offset;  // where the file states the field's width
};

const FieldCalls kDarkCalls{"dark", 1127, ".bmp", "bmp", vgrab_is_dfc, vgrab_has_dfc, vgrab_dfc_enable,
                            vgrab_dfc_once, vgrab_dfc_import, vgrab_dfc_export, 18};
const FieldCalls kFlatCalls{"flat", 1137, ".ffc", "ffc", vgrab_is_ffc, vgrab_has_ffc, vgrab_ffc_enable,
                            vgrab_ffc_once, vgrab_ffc_import, vgrab_ffc_export, 8};

void PrintTo(const FieldCalls& c, std::ostream* os) { *os << c.name; }

std::vector<uint8_t> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The level a scripted source's frames show, changed by the tests between frames.
std::atomic<int> g_level{12};
uint8_t LevelSample(int32_t, int32_t, int, uint32_t) { return uint8_t(g_level.load()); }
// A vignette: bright in the centre, darker towards the corners; g_level 2 gives twice
// the values of g_level 1, so the ratio of two frames is exact.
uint8_t VignetteSample(int32_t x, int32_t y, int, uint32_t) {
  const double dx = (x - 31.5) / 32, dy = (y - 23.5) / 24;
  const int base = int(std::lround(100 * (1 - 0.2 * (dx * dx + dy * dy))));
  return uint8_t(base * g_level.load());
}

class FieldTest : public EngineTest, public ::testing::WithParamInterface<FieldCalls> {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    g_level.store(12);
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    std::replace(name.begin(), name.end(), '/', '_');
    dir_ = std::filesystem::path(::testing::TempDir()) / name;
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    second_.reset();
    EngineTest::TearDown();
    std::filesystem::remove_all(dir_);
  }
  std::string Path(const std::string& stem) const { return (dir_ / (stem + GetParam().extension)).string(); }

  // A second started handle over a scripted source.
  HVgrab StartSecond(const Script& script) {
    auto s = std::make_unique<ScriptedSource>(script);
    second_source_ = s.get();
    second_.reset(MakeHandle(std::move(s), kFrameWindow, kView, 0));
    EXPECT_EQ(vgrab_start(second_.get(), 16, 4, 0), 0);
    return second_.get();
  }
  static void StreamOn(ScriptedSource* s, int n) {
    const int target = callbacks.load() + n;
    s->Emit(n);
    ASSERT_TRUE(WaitUntil([&] { return callbacks.load() >= target; }));
    win::SleepMs(1);
  }
  // The capture ends (n-th end event of the kind).
  bool Ended(size_t n) {
    return WaitUntil([&] {
      size_t ends = 0;
      for (const auto& p : sink.Of(GetParam().message)) ends += p.wparam == 0 && p.lparam == 0;
      return ends >= n;
    });
  }
  // Captures a field of `frames` frames on a handle over a scripted source.
  void Capture(HVgrab h, ScriptedSource* s, int frames, size_t nth_end) {
    ASSERT_EQ(GetParam().once(h, frames), 0);
    StreamOn(s, frames);
    ASSERT_TRUE(Ended(nth_end));
    ASSERT_NE(GetParam().has(h), 0);
  }

  std::filesystem::path dir_;
  Handle second_;
  ScriptedSource* second_source_ = nullptr;
};

TEST_P(FieldTest, OnceOnASimulatedDevicePostsItsProgressToTheFrame) {
  const FieldCalls& c = GetParam();
  const CaptureSource record{"simulated:uvc:64x48", "uvc", 3, 0, nullptr};
  handle.reset(vgrab_device(kFrameWindow, kView, 0, &record));
  HVgrab h = handle.get();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(c.has(h), 0);
  EXPECT_EQ(c.enable(h, 1), kEFail);  // nothing to switch on yet
  EXPECT_EQ(c.is(h), 0);
  EXPECT_EQ(c.once(h, 0), kEInvalidArg);
  EXPECT_EQ(c.once(h, 100), kEInvalidArg);
  EXPECT_EQ(c.once(nullptr, 10), kEInvalidArg);
  EXPECT_EQ(c.has(nullptr), 0);

  ASSERT_EQ(vgrab_start(h, 4, 3, 0), 0);
  ASSERT_EQ(c.once(h, 10), 0);
  ASSERT_TRUE(Ended(1));
  std::vector<std::pair<uint64_t, int64_t>> got;
  for (const auto& p : sink.Of(c.message)) {
    EXPECT_EQ(p.target, kFrameWindow);
    got.emplace_back(p.wparam, p.lparam);
  }
  std::vector<std::pair<uint64_t, int64_t>> want;
  for (uint64_t i = 1; i <= 10; ++i) want.emplace_back(i, 10);
  want.emplace_back(0, 0);
  EXPECT_EQ(got, want);
  EXPECT_NE(c.has(h), 0);
  EXPECT_NE(c.is(h), 0);  // a captured field is applied at once
  EXPECT_EQ(c.enable(h, 0), 0);
  EXPECT_EQ(c.is(h), 0);
  EXPECT_NE(c.has(h), 0);
}

TEST_P(FieldTest, ExportThenImportRoundTrips) {
  const FieldCalls& c = GetParam();
  HVgrab h = Start(Script{.width = 16, .height = 12});
  Capture(h, source, 3, 1);
  ASSERT_EQ(c.export_file(h, Path("first").c_str()), 0);

  // A fresh handle of the same size, not started: the source's size checks the file.
  auto fresh = std::make_unique<ScriptedSource>(Script{.width = 16, .height = 12});
  Handle other(MakeHandle(std::move(fresh), kFrameWindow, kView, 0));
  EXPECT_EQ(c.export_file(other.get(), Path("none").c_str()), kEFail);
  ASSERT_EQ(c.import_file(other.get(), Path("first").c_str()), 0);
  EXPECT_NE(c.has(other.get()), 0);
  ASSERT_EQ(c.export_file(other.get(), Path("again").c_str()), 0);
  const std::vector<uint8_t> first = FileBytes(Path("first"));
  EXPECT_FALSE(first.empty());
  EXPECT_EQ(FileBytes(Path("again")), first);

  // Seeds for the field file fuzz target, when asked for.
  if (const char* corpus = std::getenv("FIELD_FILE_FUZZ_CORPUS")) {
    WriteBytes(std::string(corpus) + "/" + c.fuzz_prefix + "_16x12", first);
  }
}

TEST_P(FieldTest, AFileOfAnotherSizeOrMalformedIsRefusedAndTheFieldKept) {
  const FieldCalls& c = GetParam();
  HVgrab big = Start(Script{.width = 16, .height = 12});
  Capture(big, source, 2, 1);
  ASSERT_EQ(c.export_file(big, Path("big").c_str()), 0);
  HVgrab small = StartSecond(Script{.width = 8, .height = 6});
  Capture(small, second_source_, 2, 2);
  ASSERT_EQ(c.export_file(small, Path("small").c_str()), 0);
  const std::vector<uint8_t> kept = FileBytes(Path("small"));

  struct Case {
    const char* name;
    void (*spoil)(std::vector<uint8_t>&, size_t width_offset);
  };
  const Case cases[] = {
      {"another size", [](std::vector<uint8_t>&, size_t) {}},
      {"truncated", [](std::vector<uint8_t>& b, size_t) { b.resize(b.size() - 5); }},
      {"bad signature", [](std::vector<uint8_t>& b, size_t) { b[0] ^= 0xFF; }},
      {"huge width", [](std::vector<uint8_t>& b, size_t at) {
         const uint32_t w = 0x7FFFFFF0u;
         std::memcpy(&b[at], &w, 4);
       }},
      {"empty", [](std::vector<uint8_t>& b, size_t) { b.clear(); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::vector<uint8_t> bytes = FileBytes(Path("big"));
    k.spoil(bytes, c.width_offset);
    WriteBytes(Path("spoilt"), bytes);
    EXPECT_EQ(c.import_file(small, Path("spoilt").c_str()), kEInvalidArg);
    ASSERT_EQ(c.export_file(small, Path("after").c_str()), 0);
    EXPECT_EQ(FileBytes(Path("after")), kept);
  }
  // The small field itself, once spoilt where only a checksum can tell.
  if (std::string(c.name) == "flat") {
    std::vector<uint8_t> bytes = kept;
    bytes[bytes.size() / 2] ^= 0x01;
    WriteBytes(Path("spoilt"), bytes);
    EXPECT_EQ(c.import_file(small, Path("spoilt").c_str()), kEInvalidArg);
  }
  EXPECT_EQ(c.import_file(small, (dir_ / "missing").c_str()), int32_t(0x80070002u));
}

INSTANTIATE_TEST_SUITE_P(DarkAndFlat, FieldTest, ::testing::Values(kDarkCalls, kFlatCalls),
                         [](const auto& info) { return std::string(info.param.name); });

// The grey levels of a published frame's pixels.
std::pair<int, int> Spread(const Frame& f) {
  int lo = 255, hi = 0;
  for (int32_t y = 0; y < f.height; ++y) {
    for (size_t i = 0; i < size_t(f.width) * 3; ++i) {
      const int v = f.rows[size_t(y) * f.stride + i];
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
  }
  return {lo, hi};
}

using FieldEffectTest = EngineTest;

TEST_F(FieldEffectTest, ADarkFrameOfTwelveBecomesZero) {
  g_level.store(12);
  HVgrab h = Start(Script{.width = 16, .height = 12, .sample = LevelSample});
  Stream(1);
  EXPECT_EQ(Spread(*h->Newest()->frame), std::make_pair(12, 12));
  ASSERT_EQ(vgrab_dfc_once(h, 10), 0);
  Stream(10);
  Stream(1);
  EXPECT_EQ(Spread(*h->Newest()->frame), std::make_pair(0, 0));
  g_level.store(50);
  Stream(1);
  EXPECT_EQ(Spread(*h->Newest()->frame), std::make_pair(38, 38));
  g_level.store(5);  // below the dark level: floored at 0
  Stream(1);
  EXPECT_EQ(Spread(*h->Newest()->frame), std::make_pair(0, 0));
  ASSERT_EQ(vgrab_dfc_enable(h, 0), 0);
  Stream(1);
  EXPECT_EQ(Spread(*h->Newest()->frame), std::make_pair(5, 5));
}

TEST_F(FieldEffectTest, AFlatFieldOfAVignetteMakesTheFrameFlat) {
  g_level.store(2);
  HVgrab h = Start(Script{.width = 64, .height = 48, .sample = VignetteSample});
  ASSERT_EQ(vgrab_ffc_once(h, 10), 0);
  Stream(10);
  g_level.store(1);  // half as bright, same vignette
  ASSERT_EQ(vgrab_ffc_enable(h, 0), 0);
  Stream(1);
  const auto [raw_lo, raw_hi] = Spread(*h->Newest()->frame);
  EXPECT_GT(raw_hi - raw_lo, 30);
  ASSERT_EQ(vgrab_ffc_enable(h, 1), 0);
  Stream(1);
  const auto [lo, hi] = Spread(*h->Newest()->frame);
  EXPECT_LE(hi - lo, 1);
  // Each pixel becomes half the flat frames' mean: the level is kept, not stretched.
  double mean = 0;
  for (int32_t y = 0; y < 48; ++y) {
    for (int32_t x = 0; x < 64; ++x) mean += VignetteSample(x, y, 0, 0);
  }
  mean /= 64 * 48;
  EXPECT_NEAR(lo, mean, 1);
  EXPECT_NEAR(hi, mean, 1);
}

// ---- per received form, on the stage itself ----

struct FormCase {
  const char* name;
  PixelForm form;
  bool bottom_up;
  size_t padding;  // bytes after each row, never touched
};

void PrintTo(const FormCase& k, std::ostream* os) { *os << k.name; }

// A 4 x 2 frame whose correctable samples are `level` (times 257 at 16 bits) and
// whose chroma is 128.
SourceFrame FormFrame(const FormCase& k, int level) {
  SourceFrame f;
  f.form = k.form;
  f.width = 4;
  f.height = 2;
  f.bottom_up = k.bottom_up;
  switch (k.form) {
    case PixelForm::kBgr24: f.stride = 12; break;
    case PixelForm::kBgr48: f.stride = 24; break;
    case PixelForm::kYuyv: f.stride = 8; break;
    default: f.stride = 4; break;
  }
  f.stride += k.padding;
  if (k.form == PixelForm::kMjpeg) {
    f.stride = 0;
    f.data = {0xFF, 0xD8, uint8_t(level), 0xFF, 0xD9};
    return f;
  }
  const size_t rows = k.form == PixelForm::kNv12 ? 3 : 2;
  f.data.assign(f.stride * rows, 0xEE);
  for (size_t y = 0; y < 2; ++y) {
    uint8_t* row = f.data.data() + y * f.stride;
    for (size_t i = 0; i < f.stride - k.padding; ++i) {
      if (k.form == PixelForm::kBgr48) {
        row[i] = uint8_t(level);  // level * 257: both bytes the same
      } else {
        row[i] = k.form == PixelForm::kYuyv && i % 2 == 1 ? 128 : uint8_t(level);
      }
    }
  }
  if (k.form == PixelForm::kNv12) std::fill_n(f.data.data() + 2 * f.stride, 4, 128);  // the chroma row
  return f;
}

class FieldFormTest : public ::testing::TestWithParam<FormCase> {};

TEST_P(FieldFormTest, DarkAndFlatCorrectTheSamplesTheFormCarries) {
  const FormCase& k = GetParam();
  std::vector<std::tuple<FieldKind, uint32_t, uint32_t>> progress;
  FieldCorrection stage([&](FieldKind kind, uint32_t done, uint32_t needed) { progress.emplace_back(kind, done, needed); });
  ASSERT_EQ(stage.Once(FieldKind::kDark, 1), 0);
  SourceFrame dark = FormFrame(k, 12);
  stage.Apply(dark);
  SourceFrame frame = FormFrame(k, 40);
  const SourceFrame before = frame;
  stage.Apply(frame);
  if (k.form == PixelForm::kMjpeg) {
    // Compressed: untouched, and the capture gives up rather than wait for ever.
    EXPECT_EQ(frame.data, before.data);
    EXPECT_EQ(stage.Get(FieldKind::kDark), nullptr);
    EXPECT_EQ(progress, (decltype(progress){{FieldKind::kDark, 0, 0}}));
    return;
  }
  EXPECT_EQ(progress, (decltype(progress){{FieldKind::kDark, 1, 1}, {FieldKind::kDark, 0, 0}}));
  // Luma and colour samples lose the dark level; chroma and padding stay.
  SourceFrame want = FormFrame(k, 28);
  EXPECT_EQ(frame.data, want.data);

  // A flat field taken from the same frames, dark-corrected first: gain 1 everywhere,
  // so the dark-corrected frame is unchanged by it.
  ASSERT_EQ(stage.Once(FieldKind::kFlat, 2), 0);
  for (int i = 0; i < 2; ++i) {
    SourceFrame flat = FormFrame(k, 40);
    stage.Apply(flat);
  }
  ASSERT_NE(stage.Get(FieldKind::kFlat), nullptr);
  for (const float g : stage.Get(FieldKind::kFlat)->values) EXPECT_FLOAT_EQ(g, 1.0f);
  frame = FormFrame(k, 40);
  stage.Apply(frame);
  EXPECT_EQ(frame.data, want.data);
}

INSTANTIATE_TEST_SUITE_P(Forms, FieldFormTest,
                         ::testing::Values(FormCase{"bgr24", PixelForm::kBgr24, false, 0},
                                           FormCase{"bgr24_bottom_up_padded", PixelForm::kBgr24, true, 4},
                                           FormCase{"bgr48", PixelForm::kBgr48, false, 0},
                                           FormCase{"grey", PixelForm::kGrey, false, 2},
                                           FormCase{"yuyv", PixelForm::kYuyv, false, 0},
                                           FormCase{"nv12", PixelForm::kNv12, false, 0},
                                           FormCase{"mjpeg", PixelForm::kMjpeg, false, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// A dark field stored as a bitmap (three samples) applies to a luma stream through
// the mean of its samples; a one-sample field applies to every colour sample.
TEST(FieldChannelsTest, FieldsOfOtherChannelCountsApply) {
  FieldCorrection stage([](FieldKind, uint32_t, uint32_t) {});
  Field bgr{.width = 4, .height = 2, .channels = 3, .values = {}};
  for (int i = 0; i < 8; ++i) bgr.values.insert(bgr.values.end(), {6.0f, 12.0f, 18.0f});
  stage.Put(FieldKind::kDark, std::make_shared<const Field>(bgr));
  ASSERT_EQ(stage.Enable(FieldKind::kDark, true), 0);
  SourceFrame grey = FormFrame(FormCase{"grey", PixelForm::kGrey, false, 0}, 40);
  stage.Apply(grey);
  EXPECT_EQ(grey.data, std::vector<uint8_t>(8, 28));

  stage.Put(FieldKind::kDark, std::make_shared<const Field>(Field{.width = 4, .height = 2, .channels = 1,
                                                                   .values = std::vector<float>(8, 10.0f)}));
  SourceFrame colour = FormFrame(FormCase{"bgr24", PixelForm::kBgr24, false, 0}, 40);
  stage.Apply(colour);
  EXPECT_EQ(colour.data, std::vector<uint8_t>(24, 30));
  // Another frame size: the field is kept and not applied.
  SourceFrame other;
  other.form = PixelForm::kGrey;
  other.width = 2;
  other.height = 2;
  other.data.assign(4, 40);
  stage.Apply(other);
  EXPECT_EQ(other.data, std::vector<uint8_t>(4, 40));
}

}  // namespace
}  // namespace vgrab::testing
