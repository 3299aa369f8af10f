// The decomposition and the per-frame steps against plain 64-bit references, their
// edge cases, and their row split over 1, 2 and 4 workers.
#include "edf_kernel_fixture.h"
#include "edf_stacker_fixture.h"
#include "win/virtual_clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>

namespace {

using namespace edf_test;

// Padded sizes whose levels are raised (interiors 54, 28r, 14, 8r, 4, 2 and, for the
// second, heights 36, 18, 10r, 6r, 4r, 2 beside widths 60, 30, 16r, 8, 4, 2).
struct Geometry {
  int32_t width;
  int32_t height;
};
// Two sizes with long level chains, one square and one with unequal sides so that width and height
// cannot be swapped unnoticed, and a small one whose chain is short.
constexpr Geometry kGeometries[] = {{108, 108}, {120, 72}, {20, 20}};

std::string Name(const Geometry& g) { return std::to_string(g.width) + "x" + std::to_string(g.height); }

TEST(EdfPyramid, ChannelAndActivityPyramidsMatchThePlainReference) {
  for (const Geometry& g : kGeometries) {
    SCOPED_TRACE(Name(g));
    // Built once per size and given to the code under test and to the reference alike, so both
    // walk the same levels and a difference can only come from the filtering.
    const EdfPyramidTable t = LevelTable(g.width, g.height);
    const std::vector<uint32_t> frame = TextureWords(g.width, g.height, 3);
    KernelBuffers b(t);
    const EdfFrameScratch s = b.Scratch();
    EdfInlineRunner inline_runner;
    BuildActivityPyramid(t, frame.data(), s, inline_runner);
    // Channel -1 asks the reference for the luminance instead of a colour. The two flags select
    // what is built: false, true gives the activity pyramid here, true, false the coefficients
    // with their low-pass copies below.
    const RefPyramid activity = RefBuild(t, RefLevel0(t, frame, -1), false, true);
    // Level 0 of the activity is read from the luminance plane and the deeper levels from the
    // activity plane, hence the separate check before the loop.
    EXPECT_EQ(LevelValues(t, s.luminance, 0), activity.level[0].v) << "level 0";
    // The bound is inclusive, so the level after t.levels is compared too. With 4 levels in the
    // table, k runs from 1 to 5.
    for (int32_t k = 1; k <= t.levels + 1; ++k) {
      EXPECT_EQ(LevelValues(t, s.activity, k), activity.level[size_t(k)].v) << "activity level " << k;
    }
    // The three channels share one scratch: each turn overwrites s.channel and s.pyramid, so a
    // channel has to be compared before the next one is extracted.
    for (int32_t channel = 0; channel < 3; ++channel) {
      EdfExtractChannel(t, frame.data(), channel, s.channel, inline_runner);
      BuildChannelPyramid(t, s, inline_runner);
      const RefPyramid ref = RefBuild(t, RefLevel0(t, frame, channel), true, false);
      // The build works in place at level 0: s.channel goes in as the extracted channel and comes
      // out as the finest coefficients, which is why it is compared after the build with the
      // reference's level 0.
      EXPECT_EQ(LevelValues(t, s.channel, 0), ref.level[0].v) << "channel " << channel << " level 0";
      for (int32_t k = 1; k <= t.levels + 1; ++k) {
        EXPECT_EQ(LevelValues(t, s.pyramid, k), ref.level[size_t(k)].v) << "channel " << channel << " level " << k;
        // The pyramid plane holds two parts with the same level offsets: coefficients in the first
        // half_size words, the low-pass copy of each level half_size words later.
        EXPECT_EQ(LevelValues(t, s.pyramid + t.half_size, k), ref.low_pass[size_t(k)].v)
            << "channel " << channel << " low-pass " << k;
      }
    }
  }
}

TEST(EdfPyramid, TheDecompositionSmoothsWithTheAsymmetricKernel) {
  // A lone bright pixel: its upsampled block sits where the two kernels weigh the
  // rows above and below differently, so the coefficients around it tell them apart.
  const EdfPyramidTable t = LevelTable(20, 20);
  // Only green is set, and only at (9, 9), near the middle of the 20 x 20 picture; channel 1 below
  // is that green.
  const std::vector<uint32_t> frame =
      FrameWords(20, 20, [](int32_t x, int32_t y) { return std::array<int, 3>{0, x == 9 && y == 9 ? 255 : 0, 0}; });
  KernelBuffers b(t);
  const EdfFrameScratch s = b.Scratch();
  EdfInlineRunner inline_runner;
  EdfExtractChannel(t, frame.data(), 1, s.channel, inline_runner);
  BuildChannelPyramid(t, s, inline_runner);
  const RefPyramid asymmetric = RefBuild(t, RefLevel0(t, frame, 1), true, false, kDecomposition);
  const RefPyramid symmetric = RefBuild(t, RefLevel0(t, frame, 1), true, false, kSymmetric);
  // Guards the next check: if both kernels gave equal coefficients for this picture, matching the
  // asymmetric reference would prove nothing about which kernel ran.
  ASSERT_NE(asymmetric.level[0].v, symmetric.level[0].v) << "the picture must tell the kernels apart";
  EXPECT_EQ(LevelValues(t, s.channel, 0), asymmetric.level[0].v);
}

// Runs the selecting or accumulating step over `frames` and answers the kept state.
std::vector<std::vector<int32_t>> Stack(const EdfPyramidTable& t, const std::vector<std::vector<uint32_t>>& frames,
                                        bool select, EdfKernelRunner& runner) {
  // Fresh buffers for each call, so two calls share no state and their results can be compared as
  // independent runs.
  KernelBuffers b(t);
  const EdfFrameScratch s = b.Scratch();
  const auto state = b.State();
  for (size_t f = 0; f < frames.size(); ++f) {
    if (select) {
      // The frame index goes in because selecting records which frame a label names; accumulating
      // keeps no label and takes none. Frames must go in order, as ties and low-pass copies depend
      // on it.
      StackFrameSelect(t, frames[f].data(), int32_t(f), s, state.data(), runner);
    } else {
      StackFrameAccumulate(t, frames[f].data(), s, state.data(), runner);
    }
  }
  // Layout the tests index, for channel c: plane c is the level-0 selection; plane 3 + c holds the
  // deeper levels as selections, low-pass copies and labels, each part half_size words after the
  // last; 6 + 3c is the level-0 label, 7 + 3c the level-0 best activity, 8 + 3c the best activity
  // of the deeper levels. When accumulating, plane 6 holds weight sums.
  return b.Kept();
}

TEST(EdfPyramid, SelectingKeepsTheCoefficientOfHighestActivityAndLabelsItsStrongestFrame) {
  const Geometry g{120, 72};
  const EdfPyramidTable t = LevelTable(g.width, g.height);
  const std::vector<std::vector<uint32_t>> frames = {TextureWords(g.width, g.height, 1),
                                                     TextureWords(g.width, g.height, 2),
                                                     TextureWords(g.width, g.height, 3)};
  EdfInlineRunner inline_runner;
  const auto kept = Stack(t, frames, true, inline_runner);
  // The reference rule per word: the label follows |c| > |S| (S before this frame),
  // the selection and best activity follow |a| > |A|.
  const size_t half = size_t(t.half_size);
  for (size_t c = 0; c < 3; ++c) {
    SCOPED_TRACE("channel " + std::to_string(c));
    const int32_t channel = int32_t(c);
    std::vector<RefPyramid> coefficients, activities;
    for (const auto& f : frames) {
      coefficients.push_back(RefBuild(t, RefLevel0(t, f, channel), true, false));
      // The activity comes from the luminance and not from the channel, so the three channels are
      // judged by the same activity and take each word from the same frame.
      activities.push_back(RefBuild(t, RefLevel0(t, f, -1), false, true));
    }
    for (int32_t k = 0; k <= t.levels; ++k) {
      const size_t words = size_t(t.width[size_t(k)]) * size_t(t.height[size_t(k)]);
      // Level 0 has planes of its own and starts at word 0; the deeper levels share one plane and
      // start at their table offset.
      const size_t o = k == 0 ? 0 : size_t(t.offset[size_t(k)]);
      const std::vector<int32_t>& sel = k == 0 ? kept[c] : kept[3 + c];
      const std::vector<int32_t>& label = k == 0 ? kept[6 + 3 * c] : kept[3 + c];
      const std::vector<int32_t>& best = k == 0 ? kept[7 + 3 * c] : kept[8 + 3 * c];
      // Deeper labels sit in the third part of plane 3 + c, after selections and low-pass copies;
      // level-0 labels fill their own plane from the start.
      const size_t label_at = k == 0 ? 0 : 2 * half;
      size_t mismatches = 0;
      for (size_t i = 0; i < words; ++i) {
        int64_t s = 0, a = 0, l = 0;
        for (size_t f = 0; f < frames.size(); ++f) {
          const int64_t cf = coefficients[f].level[size_t(k)].v[i];
          const int64_t af = activities[f].level[size_t(k)].v[i];
          // Must come before s is replaced, as the label is judged against the earlier selection.
          // With s = 10 and a = 20, a frame with coefficient -12 and activity 15 takes the label
          // (12 > 10) but not the selection (15 < 20), so label and selection may name different
          // frames.
          if (std::llabs(cf) > std::llabs(s)) l = EdfLabel(int32_t(f));
          if (std::llabs(af) > std::llabs(a)) {
            s = cf;
            a = af;
          }
        }
        // Selection, activity and label must all agree. Deeper levels also need the low-pass copy
        // of the last frame, whichever frame was selected; level 0 has no such copy.
        const bool same = sel[o + i] == s && best[o + i] == a && label[label_at + o + i] == l &&
                          (k == 0 || sel[half + o + i] == coefficients.back().low_pass[size_t(k)].v[i]);
        // Counted rather than asserted word by word, so a broken kernel gives one failure per
        // level with its extent instead of thousands of lines.
        mismatches += same ? 0 : 1;
      }
      EXPECT_EQ(mismatches, 0u) << "level " << k;
    }
  }
}

TEST(EdfPyramid, AFlatFrameChangesNoSelectionNoActivityAndSetsNoLabel) {
  const Geometry g{108, 108};
  const EdfPyramidTable t = LevelTable(g.width, g.height);
  const std::vector<uint32_t> texture = TextureWords(g.width, g.height, 5);
  const std::vector<uint32_t> flat = FrameWords(g.width, g.height, [](int32_t, int32_t) {
    return std::array<int, 3>{90, 160, 30};
  });
  EdfInlineRunner inline_runner;
  // Alone, the flat frame leaves every selection, activity and label at zero.
  const auto alone = Stack(t, {flat}, true, inline_runner);
  const size_t half = size_t(t.half_size);
  for (size_t p = 0; p < alone.size(); ++p) {
    for (size_t i = 0; i < alone[p].size(); ++i) {
      // The low-pass copies of the level states take the frame's, x 16 for its channel.
      const bool low_pass = p >= 3 && p < 6 && i >= half && i < 2 * half;
      if (low_pass) continue;
      ASSERT_EQ(alone[p][i], 0) << "plane " << p << " word " << i;
    }
  }
  // After a textured frame it changes nothing but the low-pass copies.
  const auto before = Stack(t, {texture}, true, inline_runner);
  const auto after = Stack(t, {texture, flat}, true, inline_runner);
  for (size_t p = 0; p < before.size(); ++p) {
    for (size_t i = 0; i < before[p].size(); ++i) {
      const bool low_pass = p >= 3 && p < 6 && i >= half && i < 2 * half;
      if (!low_pass) {
        ASSERT_EQ(after[p][i], before[p][i]) << "plane " << p << " word " << i;
      }
    }
  }
  // Plane 4 is 3 + 1, the deeper state of green, and the offset by half reaches its low-pass part.
  // Smoothing a constant leaves it constant, so a word of level 1 must read 160 x 16 = 2560, from
  // the flat frame and not from the texture before it.
  const int32_t green_low_pass = after[4][half + size_t(t.offset[1]) + 50];
  EXPECT_EQ(green_low_pass, 160 * 16);
}

TEST(EdfPyramid, OfTwoIdenticalFramesTheFirstKeepsEverySelection) {
  const Geometry g{120, 72};
  const EdfPyramidTable t = LevelTable(g.width, g.height);
  const std::vector<uint32_t> texture = TextureWords(g.width, g.height, 9);
  EdfInlineRunner inline_runner;
  const auto once = Stack(t, {texture}, true, inline_runner);
  const auto twice = Stack(t, {texture, texture}, true, inline_runner);
  const size_t half = size_t(t.half_size);
  for (size_t c = 0; c < 3; ++c) {
    SCOPED_TRACE("channel " + std::to_string(c));
    // Holds because a frame replaces a selection only with strictly greater activity: an equal one
    // loses to the frame already there.
    EXPECT_EQ(twice[c], once[c]) << "level-0 selection";
    EXPECT_EQ(twice[7 + 3 * c], once[7 + 3 * c]) << "level-0 best activity";
    EXPECT_EQ(twice[8 + 3 * c], once[8 + 3 * c]) << "best activity of the levels";
    const std::vector<int32_t>& levels = twice[3 + c];
    EXPECT_TRUE(std::equal(levels.begin(), levels.begin() + std::ptrdiff_t(2 * half), once[3 + c].begin()))
        << "selected levels and low-pass copies";
    // The label follows the stronger coefficient, and the second frame's is no
    // stronger than the one the first left selected.
    size_t relabelled = 0;
    // Words selected as 0 are left out because their label may rightly move. A coefficient of 7
    // with activity 0 is labelled by the first frame but never selected, so the second frame again
    // finds 7 > 0 and takes the label.
    for (size_t i = 0; i < once[c].size(); ++i) {
      if (once[c][i] != 0 && twice[6 + 3 * c][i] != once[6 + 3 * c][i]) ++relabelled;
    }
    for (size_t i = 0; i < half; ++i) {
      if (levels[i] != 0 && levels[2 * half + i] != once[3 + c][2 * half + i]) ++relabelled;
    }
    EXPECT_EQ(relabelled, 0u);
  }
}

TEST(EdfPyramid, AccumulatingAFrameWithoutActivityAddsNothing) {
  const Geometry g{108, 108};
  const EdfPyramidTable t = LevelTable(g.width, g.height);
  const std::vector<uint32_t> texture = TextureWords(g.width, g.height, 4);
  const std::vector<uint32_t> flat = FrameWords(g.width, g.height, [](int32_t, int32_t) {
    // Values are given as red, green, blue, while the channels count from blue: plane 3, the
    // deeper state of channel 0, is expected to hold 70 x 16 = 1120 in its low-pass part.
    return std::array<int, 3>{200, 10, 70};
  });
  EdfInlineRunner inline_runner;
  const size_t half = size_t(t.half_size);
  const auto before = Stack(t, {texture}, false, inline_runner);
  const auto after = Stack(t, {texture, flat}, false, inline_runner);
  for (size_t p = 0; p < before.size(); ++p) {
    for (size_t i = 0; i < before[p].size(); ++i) {
      const bool low_pass = p >= 3 && p < 6 && i >= half && i < 2 * half;
      if (!low_pass) {
        ASSERT_EQ(after[p][i], before[p][i]) << "plane " << p << " word " << i;
      }
    }
  }
  // The low-pass copies are the last frame's, on the x 16 scale of the channels.
  EXPECT_EQ(after[3][half + size_t(t.offset[2]) + 40], 70 * 16);
  // A frame of activity adds its weight to the weight sums.
  const auto twice = Stack(t, {texture, texture}, false, inline_runner);
  size_t grown = 0;
  // A frame's weight depends on that frame alone, so the same frame twice gives exactly double the
  // sum. Words of weight 0 count as grown too, since 0 = 2 x 0, and the total can therefore be
  // required to equal the whole plane.
  for (size_t i = 0; i < before[6].size(); ++i) grown += twice[6][i] == 2 * before[6][i] ? 1 : 0;
  EXPECT_EQ(grown, before[6].size());
}

TEST(EdfPyramid, EveryKernelGivesTheSameBytesOn1And2And4Workers) {
  const Geometry g{120, 72};
  const EdfPyramidTable t = LevelTable(g.width, g.height);
  const std::vector<std::vector<uint32_t>> frames = {TextureWords(g.width, g.height, 11),
                                                     TextureWords(g.width, g.height, 12),
                                                     TextureWords(g.width, g.height, 13)};
  for (bool select : {true, false}) {
    SCOPED_TRACE(select ? "selecting" : "accumulating");
    EdfInlineRunner inline_runner;
    const auto reference = Stack(t, frames, select, inline_runner);
    for (int32_t workers : {1, 2, 4}) {
      ThreadedRunner runner(workers);
      // Compares all kept planes at once, labels and low-pass copies included, so rows written
      // twice, skipped or read before they are ready show up wherever they land.
      EXPECT_EQ(Stack(t, frames, select, runner), reference) << workers << " workers";
    }
  }
}

// The stacker's own workers: a whole job of each method, per-frame steps and fusion,
// gives the same output words inline and on 2 and 4 worker threads.
TEST(EdfPyramid, TheStackersWorkersGiveTheInlineResult) {
  // One texture appears both sharp and blurred, so two frames compete for the same details with
  // different strength; the other two bring different content.
  const std::vector<Rows> frames = {Texture(150, 140, 1), Blurred(Texture(150, 140, 1), 150, 140, 2),
                                    Texture(150, 140, 2), Blurred(Texture(150, 140, 3), 150, 140, 1)};
  const struct {
    const char* name;
    EdfStacker::Method method;
    bool depth_map;
    EdfOptions options;
  } methods[] = {
      {"selected", kEdfSelectedFusion, false, {{130, 160, 80, 0, 0, 10}}},
      {"weighted", kEdfWeightedFusion, false, {{130, 160, 80, 0, 0, 10}}},
      {"depth map", kEdfDepthMapFusion, true, {{3, 5, 250, 750, 5, 10}}},
  };
  // The setting takes no stacker, so it does not end with a fixture: it is switched on before the
  // first job and back off after the last.
  edf_set_depth_map_plans_estimate(true);
  for (const auto& m : methods) {
    SCOPED_TRACE(m.name);
    std::vector<uint32_t> inline_output;
    // 1 has to stay first: its turn fills inline_output, which the turns for 2 and 4 compare
    // against.
    for (int32_t workers : {1, 2, 4}) {
      StackerFixture f(m.depth_map);
      ASSERT_TRUE(f.Load(frames, 150, 140));
      ASSERT_EQ(f.stacker.Workers(), 0) << "small frames stack inline by the worker rule";
      f.stacker.StartWorkers(workers);
      // A single worker starts no thread and the count stays 0, so the turn for 1 is the inline
      // run.
      ASSERT_EQ(f.stacker.Workers(), workers < 2 ? 0 : workers);
      ASSERT_TRUE(f.stacker.PreparePyramid());
      for (int32_t i = 0; i < 4; ++i) ASSERT_TRUE(m.method.stack_frame(f.stacker, i));
      ASSERT_TRUE(m.method.fuse(f.stacker, m.options));
      const std::vector<uint32_t> output = f.Words(kEdfSlotOutput);
      if (workers == 1) {
        inline_output = output;
      } else {
        EXPECT_EQ(output, inline_output) << workers << " workers";
      }
    }
  }
  edf_set_depth_map_plans_estimate(false);
}

// A method-0 job of four frames in memory through the engine: loading, the per-frame
// steps and the result in order, with the alignment's stage when asked for.
TEST(EdfPyramid, AnImageJobOfTheSelectingMethodReportsEveryStageThenItsResultOnce) {
  win::VirtualClockScope clock;
  edf_engine_start();
  const std::vector<Rows> frames = {Texture(40, 30, 1), Texture(40, 30, 2), Texture(40, 30, 3), Texture(40, 30, 4)};
  const std::vector<const uint8_t*> rows = Pointers(frames);
  const EdfOptions options{{100, 100, 100, 0, 0, 10}};
  for (int32_t alignment : {0, 1}) {
    SCOPED_TRACE("alignment " + std::to_string(alignment));
    Rows result(EdfStride(40) * 30, 0);
    CallbackLog log;
    // The method sits in the low byte of the mode and the alignment from bit 8 up: 0 is method 0
    // unaligned, 1 << 8 = 256 the same method with alignment.
    edf_submit_images(rows.data(), 4, 40, 30, alignment << 8, &options, result.data(), CallbackLog::Callback,
                      log.User());
    ASSERT_TRUE(log.WaitFinal());
    // Pairs of code and first argument: a percentage with 0, or the taken mark with the frame's
    // index. After frame k the progress is 2 + 4k, giving 2, 6, 10 and 14, and 20 closes the
    // loading.
    std::vector<std::pair<int32_t, uintptr_t>> expected = {{2, 0},    {kEdfFrameTaken, 0}, {2, 0},
                                                           {kEdfFrameTaken, 1}, {6, 0},  {kEdfFrameTaken, 2},
                                                           {10, 0}, {kEdfFrameTaken, 3}, {14, 0}, {20, 0}};
    const int32_t base = alignment ? 30 : 20;
    if (alignment) expected.push_back({30, 0});
    // Integer division truncates after the product. From 20 the steps are 20, 38, 57, 76; from 30
    // they are 30, 46, 62, 78. The first equals the stage's closing value, so 20 or 30 is expected
    // twice in a row.
    for (int32_t i = 0; i < 4; ++i) expected.push_back({base + (95 - base) * i / 4, 0});
    expected.push_back({100, 0});
    expected.push_back({kEdfDone, reinterpret_cast<uintptr_t>(result.data())});
    std::vector<std::pair<int32_t, uintptr_t>> got;
    for (const Call& c : log.Calls()) got.push_back({c.code, c.first});
    // The whole sequence is compared, so a repeated, missing or late call fails as surely as a
    // wrong percentage.
    EXPECT_EQ(got, expected);
    EXPECT_EQ(log.Last().width, 40u);
    EXPECT_EQ(log.Last().height, 30u);
  }
  edf_engine_stop();
}

// The smallest frames still have a pyramid of at least one level: every pyramid
// method stacks them.
TEST(EdfPyramid, TinyFramesStackByEveryPyramidMethod) {
  win::VirtualClockScope clock;
  edf_engine_start();
  // Method 2 is absent because it builds no pyramid. The depth map reads the option values
  // differently, hence its own set.
  const struct {
    int32_t method;
    EdfOptions options;
  } methods[] = {{0, {{100, 100, 100, 0, 0, 10}}}, {1, {{100, 100, 100, 0, 0, 10}}}, {3, {{3, 5, 250, 750, 5, 10}}}};
  for (const Geometry size : {Geometry{1, 1}, Geometry{2, 3}, Geometry{7, 1}}) {
    const std::vector<Rows> frames = {Texture(size.width, size.height, 1), Texture(size.width, size.height, 2)};
    const std::vector<const uint8_t*> rows = Pointers(frames);
    for (const auto& m : methods) {
      SCOPED_TRACE(Name(size) + " method " + std::to_string(m.method));
      Rows result(EdfStride(size.width) * size_t(size.height), 0);
      CallbackLog log;
      edf_submit_images(rows.data(), 2, size.width, size.height, m.method, &m.options, result.data(),
                        CallbackLog::Callback, log.User());
      ASSERT_TRUE(log.WaitFinal());
      EXPECT_EQ(log.Last().code, kEdfDone);
      // Exactly one closing call: a job that reported its end twice would still pass the check of
      // the last code.
      EXPECT_EQ(log.Finals(), 1);
    }
  }
  edf_engine_stop();
}

}  // namespace
