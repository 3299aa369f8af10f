// The stacker's geometry, buffer pool, loading, placement and result, on the calling
// thread; whole jobs through the engine's pyramid job steps.
#include "edf_stacker.h"
#include "edf_stacker_fixture.h"
#include "rastio/dib_block.h"
#include "rastio/rastio.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using edf_test::CallbackLog;
using edf_test::Rows;
using edf_test::StackerFixture;

// Each pair traces one side length: 16 takes the nearest size allowed, 20, while 1920 jumps by 128
// to 2048 because friendly sizes lie further apart as they grow. The later worker and buffer tests
// build on these padded sizes, so a changed size table moves their numbers too.
TEST(EdfPaddedSize, IsTheSmallestFriendlySizeAtLeastFourAbove) {
  const struct {
    int64_t side;
    int32_t padded;
  } cases[] = {
      {16, 20}, {100, 108}, {640, 672}, {1000, 1024}, {1920, 2048}, {2048, 2304}, {4096, 4608},
      {1, 8},
      // No friendly size up to 16,381 + 2003: the search goes on past the range.
      {16381, 18432},
      {100000, 102400},
  };
  for (const auto& c : cases) EXPECT_EQ(PaddedSize(c.side), c.padded) << c.side;
  EXPECT_EQ(PaddedSize(0), 0);
  // The argument is 64-bit, so 2^31 arrives intact, and the answer 0 marks a side that cannot be
  // padded, the same answer as for side 0.
  EXPECT_EQ(PaddedSize(int64_t(1) << 31), 0) << "does not fit 31 bits";
}

TEST(EdfPyramidTable, HalvesToTwoByTwoAndRepeatsTheCoarsestLevel) {
  const EdfPyramidTable t = EdfMakePyramidTable(2048, 1536);
  EXPECT_EQ(t.levels, 10);
  const std::vector<int32_t> widths(t.width.begin(), t.width.begin() + t.levels + 2);
  // Every entry is the level's side plus 4: 2048 gives 2052, the half 1024 gives 1028, and so on
  // down to 2 + 4 = 6 at level 10. Entry 11 repeats that 6.
  EXPECT_EQ(widths, (std::vector<int32_t>{2052, 1028, 516, 260, 132, 68, 36, 20, 12, 8, 6, 6}));
  const std::vector<int32_t> heights(t.height.begin(), t.height.begin() + t.levels + 2);
  // 1536 halves evenly down to 3 at level 9, which counts as 4 and gives 8. Level 10 is then 2 + 4
  // = 6, so both sides end together although they started differently.
  EXPECT_EQ(heights, (std::vector<int32_t>{1540, 772, 388, 196, 100, 52, 28, 16, 10, 8, 6, 6}));
  // Levels 1..L+1 lie one after the other from 0.
  EXPECT_EQ(t.offset[1], 0);
  EXPECT_EQ(t.offset[2], 1028 * 772);
  // The repeated level 11 is 6 x 6, so its 36 words close the run of levels and half_size is the
  // sum of levels 1 to 11, without level 0.
  EXPECT_EQ(t.half_size, t.offset[11] + 36);
  EXPECT_EQ(t.twice_half, 2 * t.half_size);
  EXPECT_EQ(EdfMakePyramidTable(108, 108).levels, 6);
}

TEST(EdfPyramidTable, LevelsLowPassAndLabelsFitOneBufferForEverySide) {
  for (int32_t w = 1; w <= 700; w += 37) {
    for (int32_t h : {1, 5, 37, 100, 333, 1000}) {
      const int32_t pw = PaddedSize(w), ph = PaddedSize(h);
      const EdfPyramidTable t = EdfMakePyramidTable(pw, ph);
      ASSERT_EQ(t.width[size_t(t.levels)], 6) << w << " x " << h;
      // A new stacker for each size makes buffer_words() the result of this one load.
      StackerFixture f;
      ASSERT_TRUE(f.Load({edf_test::Flat(w, h, 1, 2, 3)}, w, h));
      // Three runs of half_size words have to fit in one pool buffer. For a 1 x 1 frame, padded to
      // 8 x 8, the levels are 8 x 8, 6 x 6 and the repeated 6 x 6, so half_size is 136 and the
      // need is 408 words.
      ASSERT_LE(uint64_t(t.half_size) * 3, f.stacker.buffer_words()) << w << " x " << h;
      // Beyond what the levels need, the buffer is the padded size with 8 more each side.
      if (int64_t(t.half_size) * 3 <= int64_t(pw + 16) * (ph + 16)) {
        // The same 1 x 1 frame has (8 + 16) x (8 + 16) = 576 words, more than the 408 needed, so
        // the padded size decides. The exact comparison catches a buffer that grows without need.
        ASSERT_EQ(f.stacker.buffer_words(), size_t(pw + 16) * size_t(ph + 16));
      }
    }
  }
}

// The rule divides frames times padded area by 4194304 and takes the smallest of that, the
// processor count and the worker limit, then clears the lowest bit. Four 2048 x 1536 frames give a
// quotient of 3, hence 2 workers; eight frames on three processors are held to 3 and also drop to
// 2.
TEST(EdfWorkerRule, OnlyLargeJobsOnSeveralProcessorsGetAnEvenNumberOfWorkers) {
  const struct {
    const char* name;
    int32_t frames, width, height;
    uint32_t processors;
    int32_t workers;
  } cases[] = {
      {"three frames of any size", 3, 4096, 4096, 8, 0},
      {"four 2048 x 1536 frames", 4, 2048, 1536, 4, 2},
      {"eight 2048 x 1536 frames", 8, 2048, 1536, 4, 4},
      {"eight frames, two processors", 8, 2048, 1536, 2, 2},
      {"eight frames, three processors", 8, 2048, 1536, 3, 2},
      {"one processor", 8, 2048, 1536, 1, 0},
      {"narrower than 128", 64, 127, 4096, 4, 0},
      {"lower than 128", 64, 4096, 127, 4, 0},
      {"too little work", 8, 512, 512, 4, 0},
  };
  // The refusals are chosen so that one condition decides. Three 4096 x 4096 frames, padded to
  // 4608, have a quotient of 15 and fail on the frame count alone; 64 frames of 127 x 4096 have
  // work enough and fail on the side limit.
  for (const auto& c : cases) {
    EXPECT_EQ(EdfStacker::WorkerRule(c.frames, c.width, c.height, PaddedSize(c.width), PaddedSize(c.height),
                                     c.processors),
              c.workers)
        << c.name;
  }
}

TEST(EdfStackerLoading, PlacesAFrameAtItsMarginWithMirroredBorders) {
  StackerFixture f;
  const Rows frame = edf_test::Texture(100, 100, 5);
  ASSERT_TRUE(f.Load({frame}, 100, 100));
  EXPECT_EQ(f.stacker.padded_width(), 108);
  EXPECT_EQ(f.stacker.padded_height(), 108);
  EXPECT_EQ(f.stacker.margin(), 4);
  EXPECT_EQ(f.Interior(0), frame);
  const std::vector<uint32_t> w = f.Words(0);
  // Rows of the slot are 108 words apart, the padded width, not the frame's 100.
  auto at = [&](int x, int y) { return w[size_t(y) * 108 + size_t(x)]; };
  // The frame covers columns and rows 4 to 103. Mirroring turns about the edge pixel without
  // repeating it: column 3 equals column 5, and column 104 equals column 102.
  const int m = 4, last = m + 99;
  // The frame is square, so one index serves as the row for the left and right checks and as the
  // column for top and bottom. It runs over all 108 positions, which brings the corners in: they
  // must be mirrored in both directions.
  for (int y = 0; y < 108; ++y) {
    for (int k = 1; k <= m; ++k) {
      ASSERT_EQ(at(m - k, y), at(m + k, y)) << "left, row " << y << ", k " << k;
      ASSERT_EQ(at(last + k, y), at(last - k, y)) << "right, row " << y << ", k " << k;
      ASSERT_EQ(at(y, m - k), at(y, m + k)) << "top, column " << y << ", k " << k;
      ASSERT_EQ(at(y, last + k), at(y, last - k)) << "bottom, column " << y << ", k " << k;
    }
  }
}

TEST(EdfStackerLoading, FramesNarrowerThanTheirMarginsFoldInsideTheImage) {
  StackerFixture f;
  // With a height of 1 and a width of 2 the margins are wider than the frame, so a single
  // reflection would land outside the image and has to be folded again.
  const Rows frame = edf_test::MakeRows(2, 1, [](int x, int) { return std::array<int, 3>{10 + x, 20, 30}; });
  ASSERT_TRUE(f.Load({frame}, 2, 1));
  // A word holds blue in its low byte, then green, then red, with the top byte zero: 10, 20, 30
  // becomes 0x1E140A, and the second pixel with blue 11 becomes 0x1E140B. Any other value would
  // come from outside the frame.
  for (uint32_t w : f.Words(0)) ASSERT_TRUE(w == 0x1E140A || w == 0x1E140B) << std::hex << w;
}

TEST(EdfStackerLoading, ImagesReportEachFrameAndTheLoadingProgress) {
  StackerFixture f;
  const std::vector<Rows> frames(4, edf_test::Flat(16, 8, 1, 2, 3));
  ASSERT_TRUE(f.Load(frames, 16, 8));
  std::vector<std::pair<uintptr_t, int32_t>> calls;
  for (const auto& c : f.log.Calls()) calls.push_back({c.first, c.code});
  // Code 1001 carries the frame index, progress codes carry 0. Progress is 2 before the first
  // frame and i * 16 / 4 + 2 after frame i, so 2 appears twice and the last value is 14.
  EXPECT_EQ(calls, (std::vector<std::pair<uintptr_t, int32_t>>{
                       {0, 2}, {0, 1001}, {0, 2}, {1, 1001}, {0, 6}, {2, 1001}, {0, 10}, {3, 1001}, {0, 14}}));
  // Slots 0 to 3 hold the frames, so the first result snapshot goes to slot 4.
  EXPECT_EQ(f.stacker.next_result_slot(), 4);
  EXPECT_EQ(f.stacker.Workers(), 0);
}

TEST(EdfStackerLoading, ACancelledLoadEndsWithMinusFourAndNothingMore) {
  StackerFixture f;
  // The hook runs inside the load, on this same thread, so the flag falls at a known point: while
  // frame 1 is being reported.
  f.log.on_call = [&](const edf_test::Call& c) {
    if (c.code == kEdfFrameTaken && c.first == 1) f.running.store(0);
  };
  const std::vector<Rows> frames(4, edf_test::Flat(16, 8, 1, 2, 3));
  EXPECT_FALSE(f.Load(frames, 16, 8));
  // The progress value 6 that would follow frame 1 is missing, and frames 2 and 3 are not
  // reported: the flag is looked at before the next progress call.
  EXPECT_EQ(f.log.Codes(), (std::vector<int32_t>{2, 1001, 2, 1001, kEdfCancelled}));
}

// Whole jobs over the real stacker with the frame-zero method: the job's protocol and
// the result rows that the output snapshot gives.
struct StackerJob : StackerFixture {
  EdfJob job{};
  Rows result;
  std::vector<Rows> frames;

  // The job borrows plain pointers into frames and result, so neither may be resized or replaced
  // until the job has ended.
  explicit StackerJob(int32_t mode, int32_t width = 24, int32_t height = 12) {
    for (uint32_t i = 0; i < 4; ++i) frames.push_back(edf_test::Texture(width, height, 40 + i));
    // The 0xEE fill lets a test tell an untouched result buffer from a written one.
    result.assign(EdfStride(width) * size_t(height), 0xEE);
    job.command = kEdfStackImages;
    job.mode = mode;
    job.count = frames.size();
    job.width = width;
    job.height = height;
    job.options = EdfOptions{{100, 100, 100, 0, 0, 10}};
    for (size_t i = 0; i < frames.size(); ++i) job.frames[i] = frames[i].data();
    job.result = result.data();
  }
};

TEST(EdfStackerJob, AnImageJobReportsLoadingStagesAndTheResult) {
  // Mode 0 goes straight from loading at 20 to stacking; mode 0x100 aligns first and starts
  // stacking at 30.
  for (const auto& [mode, base] : {std::pair{0, 20}, std::pair{0x100, 30}}) {
    StackerJob j(mode);
    edf_run_pyramid_images(j.job, j.run, j.stacker);
    std::vector<std::pair<uintptr_t, int32_t>> expected = {{0, 2}};
    for (uintptr_t i = 0; i < 4; ++i) {
      expected.push_back({i, kEdfFrameTaken});
      expected.push_back({0, int32_t(i * 16 / 4 + 2)});
    }
    expected.push_back({0, 20});
    if (base == 30) expected.push_back({0, 30});
    // Integer division spreads the four frames between the base and 95: 20, 38, 57, 76 for mode 0
    // and 30, 46, 62, 78 for mode 0x100. The base is therefore reported twice, once as the end of
    // the stage before.
    for (int32_t i = 0; i < 4; ++i) expected.push_back({0, base + (95 - base) * i / 4});
    expected.push_back({0, 100});
    // The closing call passes the caller's own result address; the log counts a done code as final
    // when that value is not zero.
    expected.push_back({reinterpret_cast<uintptr_t>(j.result.data()), kEdfDone});
    std::vector<std::pair<uintptr_t, int32_t>> calls;
    for (const auto& c : j.log.Calls()) calls.push_back({c.first, c.code});
    EXPECT_EQ(calls, expected) << "mode " << mode;
    EXPECT_EQ(j.log.Last().width, 24u);
    EXPECT_EQ(j.log.Last().height, 12u);
    // Without alignment the output is frame 0 as it came in.
    if (mode == 0) {
      // Rows of 24 pixels take 72 bytes, a multiple of four, so no stride padding enters this
      // byte-for-byte comparison. After alignment the frames may have been resampled, so mode
      // 0x100 is left out.
      EXPECT_EQ(j.result, j.frames[0]);
    }
  }
}

TEST(EdfStackerJob, WorkSlotsAndSnapshotsStayWithinTheirBounds) {
  StackerJob j(0x200, 64, 48);
  edf_run_pyramid_images(j.job, j.run, j.stacker);
  ASSERT_EQ(j.log.Last().code, kEdfDone);
  // Output, depth map, the selection buffers, the alignment pyramids, copy and
  // rotation, and one snapshot.
  EXPECT_LE(j.stacker.BoundWorkSlots(), 36 + 2);
  // Loading four frames leaves the counter at 4, and the one snapshot moves it to 5.
  EXPECT_EQ(j.stacker.next_result_slot(), 5);
}

TEST(EdfStackerJob, AnAlignmentWithoutMemoryEndsTheJobWithMinusThreeAndWritesNothing) {
  StackerJob j(0x100);
  // When the job reports 20 (loading done), the slots of the later steps are bound
  // (the selection buffers, the snapshot) and then every free pool entry is taken, so
  // that only the alignment finds no buffer.
  j.log.on_call = [&](const edf_test::Call& c) {
    // In mode 0x100 code 20 arrives once, between loading and alignment, so the hook drains the
    // pool a single time.
    if (c.code != 20) return;
    // This loop has to come before the draining one, which would otherwise take these slots'
    // buffers and make a different step fail.
    for (int32_t slot = kEdfSlotSelection0; slot <= kEdfSlotBestLevels + 2; ++slot) j.stacker.AcquireBuffer(slot);
    // Slot 4, the coming snapshot, is first in line and still gets a buffer. Later requests may
    // answer null once the pool is empty, which is why the answers are ignored.
    for (int32_t slot = 4; slot < kEdfSlotOutput; ++slot) j.stacker.AcquireBuffer(slot);
  };
  edf_run_pyramid_images(j.job, j.run, j.stacker);
  EXPECT_EQ(j.log.Last().code, kEdfNoMemory);
  EXPECT_EQ(j.log.Finals(), 1);
  EXPECT_EQ(j.result, Rows(j.result.size(), 0xEE)) << "the caller's buffer is not written";
}

TEST(EdfStackerPool, AnAcquireBeyondThePoolAnswersNullAndTheStepEndsWithMinusThree) {
  StackerFixture f;
  ASSERT_TRUE(f.Load({edf_test::Flat(8, 8, 1, 2, 3)}, 8, 8));
  // One frame: 65 pool entries, two of them taken by the output and the depth map.
  int32_t bound = 3;
  // Counting starts at 3 for frame 0, the output and the depth map, so 62 further slots, 1 to 62,
  // use up the 65 entries.
  for (int32_t slot = 1; slot < kEdfSlotOutput && bound < 1 + kEdfPoolSpare; ++slot, ++bound) {
    ASSERT_NE(f.stacker.AcquireBuffer(slot), nullptr) << slot;
  }
  EXPECT_EQ(f.stacker.AcquireBuffer(kEdfSlotSelection0), nullptr);
  EXPECT_NE(f.stacker.AcquireBuffer(0), nullptr) << "a bound slot keeps its buffer";
  EXPECT_FALSE(f.stacker.PreparePyramid());
  EXPECT_EQ(f.log.Last().code, kEdfNoMemory);
  // Two requests met an empty pool, the direct one and the one inside PreparePyramid, yet the
  // caller receives a single final callback.
  EXPECT_EQ(f.log.Finals(), 1);
}

TEST(EdfStackerPool, BuffersKeepTheirContentAndCopiesAreKept) {
  StackerFixture f;
  ASSERT_TRUE(f.Load({edf_test::Texture(20, 10, 3)}, 20, 10));
  auto* work = f.stacker.Acquire<uint32_t>(kEdfSlotScratch);
  work[7] = 0xABCDEF;
  f.stacker.ReleaseBuffer(kEdfSlotScratch);
  f.stacker.ReleaseBuffer(kEdfSlotScratch);  // not below zero
  // Releasing a slot gives up the use of it, not its buffer: word 7 is still there on the next
  // acquire, even after one release too many.
  EXPECT_EQ(f.stacker.Acquire<uint32_t>(kEdfSlotScratch)[7], 0xABCDEFu);
  ASSERT_TRUE(f.stacker.CopyBuffer(0, kEdfSlotTemporary));
  EXPECT_EQ(f.Words(kEdfSlotTemporary), f.Words(0));
  // At allocation the output is 0x2000000 and the depth map invalid.
  EXPECT_EQ(f.stacker.Acquire<uint32_t>(kEdfSlotOutput)[0], 0x2000000u);
  // The last word of the buffer lies beyond the padded frame, so this shows that the fill covers
  // the full allocation.
  EXPECT_EQ(f.stacker.Acquire<uint32_t>(kEdfSlotDepthMap)[f.stacker.buffer_words() - 1], kEdfInvalidDepth);
}

TEST(EdfStackerPool, WithAllFramesTheFirstSnapshotIsTheOutputItself) {
  StackerFixture f;
  const std::vector<Rows> frames(512, edf_test::Flat(4, 4, 9, 8, 7));
  ASSERT_TRUE(f.Load(frames, 4, 4));
  // No method runs here, so the output is filled by hand. All 512 frames are equal, which makes
  // frame 0 a valid expectation for a copy of frame 3.
  ASSERT_TRUE(f.stacker.CopyBuffer(3, kEdfSlotOutput));
  Rows out(EdfStride(4) * 4, 0);
  ASSERT_TRUE(f.stacker.WriteResult(out.data()));
  EXPECT_EQ(out, frames[0]);
  EXPECT_EQ(f.stacker.next_result_slot(), 513);
}

TEST(EdfStackerPool, DepthMapStackersMakeTheirTransformPlansAtLoading) {
  // The switch has to be set before Load, because the plans are made during loading.
  edf_set_depth_map_plans_estimate(true);
  StackerFixture f(true);
  ASSERT_TRUE(f.Load({edf_test::Flat(30, 20, 1, 2, 3)}, 30, 20));
  EXPECT_TRUE(f.stacker.fft.plans_exist);
  // The plans take the padded size, 36 x 24, not the 30 x 20 of the frame.
  EXPECT_EQ(f.stacker.fft.plan_width, 36);
  EXPECT_EQ(f.stacker.fft.plan_height, 24);
  edf_set_depth_map_plans_estimate(false);
}

// ---- file jobs ----

class EdfStackerFiles : public ::testing::Test {
 protected:
  std::vector<std::string> Write(const std::vector<std::array<int32_t, 3>>& forms) {
    // The process id in the directory name keeps test processes running side by side from
    // overwriting each other's files.
    const auto dir = std::filesystem::path(std::getenv("OSTREL_TEST_TMP") ? std::getenv("OSTREL_TEST_TMP") : "/tmp") /
                     ("edf_stacker_files." + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::vector<std::string> paths;
    for (size_t i = 0; i < forms.size(); ++i) {
      const auto [width, height, bits] = forms[i];
      rastio::DibPtr dib = rastio::AllocDib(width, height, uint16_t(bits));
      if (bits == 8) rastio::WriteGreyRamp(dib.get());
      const auto layout = dib_layout::LayoutOf(*dib);
      // File i gets seed i + 1, so a test can rebuild the rows of the first file with seed 1.
      const Rows texture = edf_test::Texture(width, height, uint32_t(i + 1));
      // The texture has three bytes per pixel and would overrun the pixels of an 8-bit bitmap, so
      // such a file keeps the pixels it was allocated with.
      if (bits == 24) std::memcpy(rastio::PixelsOf(dib.get(), layout), texture.data(), texture.size());
      paths.push_back((dir / ("f" + std::to_string(i) + ".tif")).string());
      // A fatal ASSERT cannot be used in a function that returns a value, hence EXPECT.
      EXPECT_NE(Rastio_Save(paths.back().c_str(), dib.get(), nullptr), 0);
    }
    return paths;
  }
  // The stored pointers refer to the caller's strings. In Run(Write(...)) that temporary lives
  // until the call returns, which is long enough for the job but not beyond it.
  void Run(const std::vector<std::string>& paths) {
    for (const std::string& p : paths) pointers.push_back(p.c_str());
    // No result buffer is set: a file job asks for one through a callback, and the log answers
    // with memory of the size requested.
    EdfJob job{};
    job.command = kEdfStackFiles;
    job.count = pointers.size();
    job.options = EdfOptions{{100, 100, 100, 0, 0, 10}};
    for (size_t i = 0; i < pointers.size(); ++i) job.frames[i] = pointers[i];
    edf_run_pyramid_files(job, f.run, f.stacker);
  }
  StackerFixture f;
  std::vector<const char*> pointers;
};

TEST_F(EdfStackerFiles, AThirdFileOfAnotherSizeEndsWithMinusNineAndItsIndex) {
  Run(Write({{40, 30, 24}, {40, 30, 24}, {41, 30, 24}, {40, 30, 24}}));
  // Progress reaches 4 after the first file and 8 after the second; the third is refused before
  // its own step, and the final callback carries its index, 2.
  EXPECT_EQ(f.log.Codes(), (std::vector<int32_t>{1, 3, 4, 4 + 16 / 4, kEdfSizeDiffers}));
  EXPECT_EQ(f.log.Last().first, 2u);
}

TEST_F(EdfStackerFiles, FilesThatDoNotOpenOrAreNotColourEndTheJob) {
  Run({"/nonexistent/a.tif"});
  EXPECT_EQ(f.log.Codes(), (std::vector<int32_t>{kEdfOpenFailed}));
  // The fixture's own stacker and log already hold the failed first job, so the second job gets a
  // fresh pair.
  StackerFixture second;
  f.log.on_call = nullptr;
  const std::vector<std::string> paths = Write({{40, 30, 24}, {40, 30, 8}});
  // These pointers refer to the temporary path list of the first run, which no longer exists.
  pointers.clear();
  std::vector<const char*> p{paths[0].c_str(), paths[1].c_str()};
  EdfJob job{};
  job.command = kEdfStackFiles;
  job.count = 2;
  job.frames[0] = p[0];
  job.frames[1] = p[1];
  edf_run_pyramid_files(job, second.run, second.stacker);
  EXPECT_EQ(second.log.Codes(), (std::vector<int32_t>{1, 3, 4, kEdfNot24Bit}));
}

TEST_F(EdfStackerFiles, AFileJobGivesTheFirstFilesHeaderAndItsRows) {
  Run(Write({{40, 30, 24}, {40, 30, 24}}));
  ASSERT_EQ(f.log.Last().code, kEdfDone);
  const Rows& out = f.log.result;
  BITMAPINFOHEADER header;
  std::memcpy(&header, out.data(), sizeof header);
  EXPECT_EQ(header.biWidth, 40);
  EXPECT_EQ(header.biHeight, 30);
  EXPECT_EQ(header.biBitCount, 24);
  const Rows first = edf_test::Texture(40, 30, 1);
  // The answered buffer is a 40-byte header followed by the rows, so the comparison starts at byte
  // 40.
  EXPECT_TRUE(std::equal(first.begin(), first.end(), out.begin() + 40));
}

}  // namespace
