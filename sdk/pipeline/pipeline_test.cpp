/*
 * Pins the stored layout of the settings block, what PL_New and PL_New16 derive from a creation
 * record and its model, and how the stop, byte order, defect and histogram calls behave. Most
 * tests build a model record and a callback recorder, create a pipeline through MakeRecord, and
 * read its fields directly. The creation record holds the model by address and the callbacks
 * capture the recorder, so both are declared before the pipeline and outlive it. PipelinePtr
 * releases the pipeline through PL_Delete.
 */
#include "pipeline/pipeline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "base/config/implcfg.h"
#include "pipeline/pipeline_test_support.h"

namespace ostrel {
namespace {

using testing::CallbackRecorder;
using testing::MakeRecord;
using testing::PipelinePtr;

// The settings block as the preset record stores it (offsets from the block start).
TEST(PlSettingsLayout, StoredOffsetsMatchThePresetRecord) {
  // Values are written through the named fields and read back as raw bytes, so a field that moves
  // or a changed byte order shows up even if every access by name still agrees with itself.
  PlSettings s{};
  auto* bytes = reinterpret_cast<uint8_t*>(&s);
  s.AutoExposureTarget = 0x11;
  s.Hue = 0x22334455;
  s.WhiteBalanceTemp = 0x01020304;
  s.BlackBalance[0] = 0xBEEF;
  s.Flags = 0xCAFEF00D;
  s.AeThreshold = 7;
  s.AwbContinuous = -2;
  EXPECT_EQ(bytes[1], 0x11);
  EXPECT_EQ(bytes[12], 0x55);  // little-endian at 268 - 256
  EXPECT_EQ(bytes[15], 0x22);
  EXPECT_EQ(bytes[40], 0x04);
  EXPECT_EQ(bytes[136], 0xEF);
  EXPECT_EQ(bytes[137], 0xBE);
  EXPECT_EQ(bytes[116], 0x0D);
  EXPECT_EQ(bytes[152], 7);
  // -2 is 0xFFFFFFFE in two's complement, so the low byte is 0xFE and the high byte 0xFF.
  EXPECT_EQ(bytes[172], 0xFE);
  EXPECT_EQ(bytes[175], 0xFF);
}

TEST(PipelineNew, RefusesNonPositiveSizesAndGreyModesOnColourModels) {
  const ModelRecord colour = testing::ColourModel();
  CallbackRecorder rec;
  for (auto [w, h] : {std::pair{0, 48}, std::pair{64, 0}, std::pair{-2, 48}}) {
    EXPECT_EQ(PL_New(MakeRecord(colour, rec, w, h)), nullptr) << w << "x" << h;
  }
  // These modes are refused only because the model is a colour one: mode 4 succeeds on the mono
  // model below.
  for (uint32_t mode : {3u, 4u, 6u}) {
    PlCreateRecord r = MakeRecord(colour, rec);
    r.RgbMode = mode;
    EXPECT_EQ(PL_New16(r), nullptr) << mode;
  }
  const ModelRecord mono = testing::MonoModel();
  PlCreateRecord r = MakeRecord(mono, rec, 64, 48, 4);
  r.RgbMode = 4;
  PipelinePtr p(PL_New16(r));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->OutChannels, 1);
  EXPECT_EQ(p->Work16, nullptr);  // 16-bit grey output of a mono model needs no narrowing buffer
}

TEST(PipelineNew, OutChannelsAndBitDepthFollowTheRecord) {
  const ModelRecord colour = testing::ColourModel();
  CallbackRecorder rec;
  struct Case {
    uint32_t mode;
    uint8_t channels;
  };
  // Modes 0 and 1 share three channels and modes 2 and 5 share four, yet within each pair only the
  // first has a Work16 buffer. Channel count alone therefore does not decide the allocation.
  for (Case c : {Case{0, 3}, Case{1, 3}, Case{2, 4}, Case{5, 4}}) {
    PlCreateRecord r = MakeRecord(colour, rec);
    r.RgbMode = c.mode;
    PipelinePtr p(PL_New16(r));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->OutChannels, c.channels);
    EXPECT_EQ(p->BitDepth, 12);
    EXPECT_EQ(p->Work16 != nullptr, c.mode != 1 && c.mode != 5);
  }
  PipelinePtr p8(PL_New(MakeRecord(colour, rec, 64, 48, 0)));
  EXPECT_EQ(p8->BitDepth, 8);
  EXPECT_EQ(PlBitDepthOfFormat(13), 11);
  EXPECT_EQ(PlBitDepthOfFormat(17), 16);
  EXPECT_EQ(PlBitDepthOfFormat(7), 16);  // 24-bit rows never reach this form: capped
  EXPECT_EQ(PlBitDepthOfFormat(9), 8);
}

TEST(PipelineNew, DefaultsDependOnTheModel) {
  CallbackRecorder rec;
  const ModelRecord colour = testing::ColourModel();
  PipelinePtr c(PL_New16(MakeRecord(colour, rec)));
  EXPECT_EQ(c->Settings.SettingsMark, 255);
  // ColourModel has gainmin 100 and gainmax 5000. MonoModel sets both to 100, which leaves no
  // range and gives policy 0 below.
  EXPECT_EQ(c->Settings.AePolicy, 1);  // gain range
  // 0x1100 is kPlFlagDefect (0x1000) together with kPlFlagToneMap2 (0x100).
  EXPECT_EQ(c->Settings.Flags, 0x1100u);
  EXPECT_EQ(c->Settings.MonochromeEnable, 0);
  EXPECT_EQ(c->Settings.WhiteBalanceTemp, 6503u);
  EXPECT_EQ(c->CurExpoTime, 10000u);
  // The normalised default 0.4 .. 0.6, rounded to pixels: 25.6 -> 26, 38.4 -> 38.
  EXPECT_EQ(c->AeRectPx[0], 26);
  EXPECT_EQ(c->AeRectPx[2], 38);
  // The vertical edges scale with the height of 48: 19.2 rounds to 19 and 28.8 to 29.
  EXPECT_EQ(c->AeRectPx[1], 19);
  EXPECT_EQ(c->AeRectPx[3], 29);

  ModelRecord mono = testing::MonoModel();
  mono.info.flag |= (1ULL << 40) | (1ULL << 41) | kFlagCg;
  mono.deflownoise = 1;
  mono.defcg = 3;
  PipelinePtr m(PL_New16(MakeRecord(mono, rec, 64, 48, 4)));
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->BitDepth, 16);
  EXPECT_EQ(m->Settings.AePolicy, 0);  // no gain range
  EXPECT_EQ(m->Settings.MonochromeEnable, 1);
  // On top of the colour defaults come kPlFlagLowNoise (0x4000), kPlFlagCg0 (0x40) and kPlFlagCg1
  // (0x200), following deflownoise 1 and defcg 3 set above.
  EXPECT_EQ(m->Settings.Flags, 0x1100u | 0x4000u | 0x40u | 0x200u);
}

TEST(PipelineNew, MatrixActiveToleratesTwoToTheMinus23) {
  CallbackRecorder rec;
  const ModelRecord colour = testing::ColourModel();
  PlCreateRecord r = MakeRecord(colour, rec);
  // 2^-23 is about 1.19e-7, so a deviation of 1e-7 still counts as identity, while 1e-6 switches
  // the matrix on.
  r.ColorMatrix[4] = 1.0 + 1e-7;
  EXPECT_EQ(PipelinePtr(PL_New(r))->MatrixActive, 0);
  r.ColorMatrix[4] = 1.0 + 1e-6;
  EXPECT_EQ(PipelinePtr(PL_New(r))->MatrixActive, 1);
}

TEST(PipelineNew, SettingsRecordIsClampedOnCopy) {
  CallbackRecorder rec;
  const ModelRecord colour = testing::ColourModel();
  PipelinePtr fresh(PL_New(MakeRecord(colour, rec)));
  // Starting from the settings of a fresh pipeline keeps the untouched fields valid, so the
  // differences checked below come from the values set here.
  PlSettings s = fresh->Settings;
  s.AutoExposureTarget = 5;
  s.Gamma = 300;
  // Left equals right, an empty width. The Abb rectangle then falls back to its default edges of
  // 4000000 and 6000000, while the Ae rectangle keeps the 5000000 it was given.
  s.AbbRect[0] = s.AbbRect[2] = 5000000;
  s.AeRect[0] = s.AeRect[2] = 5000000;
  s.Hue = 900;
  // NaN compares false with both bounds, so an ordinary range check would let it through. The
  // expected result is 0.125, the middle of 0..0.25, not one of the limits.
  s.VignetMidPoint = NAN;
  s.ExposureTime = 77;  // copied without clamping
  PlCreateRecord r = MakeRecord(colour, rec);
  r.Settings = &s;
  PipelinePtr p(PL_New(r));
  EXPECT_EQ(p->Settings.AutoExposureTarget, 16);
  EXPECT_EQ(p->Settings.Gamma, 180);
  EXPECT_EQ(p->Settings.AbbRect[0], 4000000u);
  EXPECT_EQ(p->Settings.AbbRect[2], 6000000u);
  EXPECT_EQ(p->Settings.AeRect[0], 5000000u);
  EXPECT_EQ(p->Settings.Hue, 180);
  EXPECT_EQ(p->Settings.VignetMidPoint, 0.125);
  // 77 lies below the 100 that kRange starts with, and it still becomes the current exposure time.
  EXPECT_EQ(p->CurExpoTime, 77u);

  const ModelRecord mono = testing::MonoModel();
  // Hue, saturation and the monochrome switch are given colour-style values that a mono model must
  // replace with neutral ones: 0, 128 and 1.
  s.Hue = 90;
  s.Saturation = 10;
  s.MonochromeEnable = 0;
  PlCreateRecord rm = MakeRecord(mono, rec, 64, 48, 4);
  rm.Settings = &s;
  PipelinePtr m(PL_New16(rm));
  EXPECT_EQ(m->Settings.Hue, 0);
  EXPECT_EQ(m->Settings.Saturation, 128);
  EXPECT_EQ(m->Settings.MonochromeEnable, 1);
  EXPECT_EQ(m->Settings.WhiteBalanceTemp, 6503u);
  EXPECT_EQ(m->Settings.WhiteBalanceTint, 1000u);
}

TEST(PipelineObject, ByteOrderGroups) {
  CallbackRecorder rec;
  const ModelRecord colour = testing::ColourModel();
  PipelinePtr p(PL_New(MakeRecord(colour, rec)));
  // Each group of four holds channel 1 twice and channels 0 and 2 once. An entry in one table is 2
  // minus its counterpart in the other, so changing the byte order swaps channels 0 and 2 and
  // leaves channel 1 alone.
  const uint8_t bgr[16] = {1, 0, 2, 1, 2, 1, 1, 0, 0, 1, 1, 2, 1, 2, 0, 1};
  const uint8_t rgb[16] = {1, 2, 0, 1, 0, 1, 1, 2, 2, 1, 1, 0, 1, 0, 2, 1};
  PL_SetByteOrder(p.get(), true);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(p->BayerChannel[i].load(), bgr[i]) << i;
  PL_SetByteOrder(p.get(), false);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(p->BayerChannel[i].load(), rgb[i]) << i;
}

TEST(PipelineObject, StopJoinsHelpersAndIsIdempotent) {
  CallbackRecorder rec;
  const ModelRecord colour = testing::ColourModel();
  PipelinePtr p(PL_New(MakeRecord(colour, rec)));
  PL_Stop(p.get());  // not running: nothing
  // The running state is assembled by hand. Running must be set before the thread starts, or its
  // loop would end at once and the test would not exercise the wake-up.
  p->Running = 1;
  p->ThreadCount = 1;
  p->WorkEvent[0] = std::make_unique<win::Event>(win::Event::ResetMode::kAuto);
  win::Event* work = p->WorkEvent[0].get();
  Pipeline* raw = p.get();
  // The helper waits without a time limit, so PL_Stop has to clear Running and also signal the
  // event before joining; with either missing, the join would hang.
  p->ThreadHandle[0] = std::thread([work, raw] {
    while (raw->Running.load() != 0) work->Wait(0xFFFFFFFFu);
  });
  PL_Stop(p.get());
  EXPECT_EQ(p->Running.load(), 0);
  EXPECT_EQ(p->ThreadCount, 0u);
  EXPECT_FALSE(p->ThreadHandle[0].joinable());
  // A repeated stop and null arguments must return without effect.
  PL_Stop(p.get());
  PL_Stop(nullptr);
  PL_Delete(nullptr);
}

TEST(PipelineObject, DefectClearFreesLists) {
  CallbackRecorder rec;
  const ModelRecord colour = testing::ColourModel();
  PipelinePtr p(PL_New(MakeRecord(colour, rec)));
  // The pipeline takes over this block, and the test frees nothing itself. The entries stay
  // uninitialised because only the pointer and the count matter here.
  p->DefectVideo[1].Entries = static_cast<DefectEntry*>(std::malloc(sizeof(DefectEntry) * 3));
  p->DefectVideo[1].Count = 3;
  PL_DefectClear(p.get());
  EXPECT_EQ(p->DefectVideo[1].Entries, nullptr);
  EXPECT_EQ(p->DefectVideo[1].Count, 0);
}

TEST(PipelineObject, CameraHistogramImport) {
  // The block starts with 256 counts of 64 bits, 2048 bytes in all, and the byte at 2064 marks it
  // as valid.
  std::vector<uint8_t> block(2068, 0);
  // The top bit catches a conversion through a signed type, which would turn the count negative.
  // The trailing 1 is lost in float precision, hence the expected 2^63.
  const uint64_t big = 0x8000000000000001ULL;
  std::memcpy(block.data() + 8 * 3, &big, 8);
  const uint64_t seven = 7;
  std::memcpy(block.data() + 8 * 255, &seven, 8);
  float h[4][256];
  // A count is unsigned, so -1 cannot result from an import and marks the entries left untouched.
  for (auto& a : h) std::fill(std::begin(a), std::end(a), -1.0f);
  ImportCameraHistogram(block.data(), h[0], h[1], h[2], h[3]);
  EXPECT_EQ(h[0][3], -1.0f);  // not valid: unchanged
  block[2064] = 1;
  ImportCameraHistogram(block.data(), h[0], h[1], h[2], h[3]);
  // One block fills all four channel histograms with the same counts.
  for (auto& a : h) {
    EXPECT_EQ(a[3], 9223372036854775808.0f);
    EXPECT_EQ(a[255], 7.0f);
    EXPECT_EQ(a[0], 0.0f);
  }
}

}  // namespace
}  // namespace ostrel

namespace ostrel {
namespace {

TEST(PipelineCreation, ContrastFormFollowsTheModelRecord) {
  struct Case {
    uint16_t lutmode;
    uint8_t form;
  };
  // 256 and 0x8000 have a zero low byte, so cutting lutmode down to 8 bits would wrongly give form
  // 0.
  for (const Case c : {Case{0, 0}, Case{1, 1}, Case{256, 1}, Case{0x8000, 1}}) {
    testing::CallbackRecorder rec;
    ModelRecord m = testing::ColourModel();
    m.lutmode = c.lutmode;
    testing::PipelinePtr p(PL_New(testing::MakeRecord(m, rec, 16, 8, 0)));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->ContrastForm, c.form) << c.lutmode;
  }
}

}  // namespace
}  // namespace ostrel
