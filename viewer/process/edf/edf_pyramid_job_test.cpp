// The pyramid jobs' order of steps, progress, checks of the running flag and result
// buffer, over a stacker that records what the job asks of it (the stacker's own
// arithmetic has tests of its own).
#include "edf_methods.h"
#include "edf_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using edf_test::CallbackLog;
using edf_test::Rows;

// Stands in for the real stacker and does no arithmetic: each step writes its name and arguments
// into `steps` through Step, so a test compares the job's calls as plain strings such as "align 1
// 100". The names are also the keys for `clear_flag_in` and `fail_in`, so a changed wording must
// change in the expectations too.
class RecordingStacker final : public EdfPyramidSteps {
 public:
  RecordingStacker(std::atomic<int32_t>& running, EdfReport& report) : running_(running), report_(report) {}

  bool LoadImages(const uint8_t* const*, int32_t count, int32_t width, int32_t height) override {
    return Step("load " + std::to_string(count) + " " + std::to_string(width) + "x" + std::to_string(height));
  }
  bool LoadFiles(const char* const* paths, int32_t count) override {
    return Step(std::string("load ") + paths[0] + " and " + std::to_string(count - 1) + " more");
  }
  // Has no answer to give, so a failure here could not stop the job; `fail_in` must not name an
  // align step.
  void AlignFrames(int32_t alignment, int32_t max_angle) override {
    Step("align " + std::to_string(alignment) + " " + std::to_string(max_angle));
  }
  bool PreparePyramid() override { return Step("prepare"); }
  bool StackFrame(int32_t frame) override { return Step("frame " + std::to_string(frame)); }
  bool Fuse(const EdfOptions& options) override { return Step("fuse " + std::to_string(options.word[0])); }
  bool WriteResult(uint8_t* rows) override {
    written_to = rows;
    return Step("write");
  }
  int32_t Width() const override { return 10; }
  int32_t Height() const override { return 6; }
  const BITMAPINFOHEADER& FirstFileHeader() const override { return header; }

  std::vector<std::string> steps;
  std::string clear_flag_in;  // the step that clears the running flag
  std::string fail_in;        // the step that fails (reporting -3)
  // Stays null unless WriteResult is called, which is how the tests see that a job ended without
  // writing.
  uint8_t* written_to = nullptr;
  BITMAPINFOHEADER header = [] {
    BITMAPINFOHEADER h = dib_layout::MakeHeader(10, 6, 24);
    // A mark to recognise in the file job's result, showing that this header was copied there.
    h.biXPelsPerMeter = 1234;
    return h;
  }();

 private:
  // Records the name first, so a step that fails or clears the flag still appears in `steps`.
  // Clearing the flag does not make the step answer false: the job has to notice it at its own
  // next check.
  bool Step(const std::string& name) {
    steps.push_back(name);
    if (name == clear_flag_in) running_.store(0);
    if (name != fail_in) return true;
    report_.Fail(kEdfNoMemory);
    return false;
  }

  std::atomic<int32_t>& running_;
  EdfReport& report_;
};

// One job with its log, report, flag and stacker. `log` is declared before `report` because the
// constructor takes log.User() for it, and members are built in declaration order.
struct PyramidJob {
  PyramidJob(int32_t mode, int32_t command = kEdfStackImages) : report(CallbackLog::Callback, log.User()) {
    job.command = command;
    job.mode = mode;
    job.count = 4;
    job.width = 10;
    job.height = 6;
    // Word 0 is what the recorder prints for the fusion, hence "fuse 150".
    job.options = EdfOptions{{150, 100, 100, 0, 0, 10}};
    // The cast gives both branches the common type const void*. All four entries may share one
    // pointer because the recorder reads no pixels and only the first path.
    job.frames[0] = command == kEdfStackImages ? static_cast<const void*>(result.data()) : "first.tif";
    for (size_t i = 1; i < job.count; ++i) job.frames[i] = job.frames[0];
    job.result = command == kEdfStackImages ? result.data() : nullptr;
  }

  void Run() {
    EdfRun run{running, report, edf_pixwork_calls()};
    if (job.command == kEdfStackImages) {
      edf_run_pyramid_images(job, run, stacker);
    } else {
      edf_run_pyramid_files(job, run, stacker);
    }
  }

  CallbackLog log;
  EdfReport report;
  std::atomic<int32_t> running{1};
  RecordingStacker stacker{running, report};
  Rows result = Rows(EdfStride(10) * 6, 0);
  EdfJob job{};
};

// Tied to the four frames and option word 0 that PyramidJob sets.
const std::vector<std::string> kStacking = {"prepare", "frame 0", "frame 1", "frame 2", "frame 3", "fuse 150"};

// Takes `head` by value and returns the joined list, so calls nest: load, then kStacking, then
// write.
std::vector<std::string> Steps(std::vector<std::string> head, const std::vector<std::string>& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

TEST(EdfPyramidJob, AnImageJobRunsItsStepsInOrderWithTheJobsProgress) {
  // The second byte of `mode` picks the alignment: 0x203 gives "align 2". Frame i of 4 reports 20
  // + 75 * i / 4, truncated: 20, 38, 57, 76. After an alignment it is 30 + 65 * i / 4: 30, 46, 62,
  // 78.
  const struct {
    const char* name;
    int32_t mode;
    std::vector<std::string> steps;
    std::vector<int32_t> codes;
  } cases[] = {
      {"no alignment", 0, Steps({"load 4 10x6"}, Steps(kStacking, {"write"})), {20, 20, 38, 57, 76, 100, kEdfDone}},
      {"shift and scale", 0x101, Steps({"load 4 10x6", "align 1 100"}, Steps(kStacking, {"write"})),
       {20, 30, 30, 46, 62, 78, 100, kEdfDone}},
      {"with rotation", 0x203, Steps({"load 4 10x6", "align 2 100"}, Steps(kStacking, {"write"})),
       {20, 30, 30, 46, 62, 78, 100, kEdfDone}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PyramidJob p(c.mode);
    p.Run();
    EXPECT_EQ(p.stacker.steps, c.steps);
    // The list starts with the job's own 20, since the recorder's loading reports nothing.
    EXPECT_EQ(p.log.Codes(), c.codes);
    const edf_test::Call last = p.log.Last();
    EXPECT_EQ(last.first, reinterpret_cast<uintptr_t>(p.result.data()));
    EXPECT_EQ(last.width, 10u);
    EXPECT_EQ(last.height, 6u);
    EXPECT_EQ(p.stacker.written_to, p.result.data());
  }
}

// The flag is looked at after loading, after the alignment, after every frame and
// after the fusion; the job then ends with -4 and writes nothing.
TEST(EdfPyramidJob, AClearedRunningFlagEndsTheJobAtTheNextCheck) {
  // Preparing has no check after it, so a flag cleared there still lets frame 0 run. A frame's
  // progress follows its check: cleared in frame 2, the job has reported 30 and 46 for frames 0
  // and 1 but not 62.
  const struct {
    const char* clear_in;
    std::vector<std::string> steps;
    std::vector<int32_t> codes;
  } cases[] = {
      {"load 4 10x6", {"load 4 10x6"}, {kEdfCancelled}},
      {"align 1 100", {"load 4 10x6", "align 1 100"}, {20, kEdfCancelled}},
      {"prepare", {"load 4 10x6", "align 1 100", "prepare", "frame 0"}, {20, 30, kEdfCancelled}},
      {"frame 2", Steps({"load 4 10x6", "align 1 100"}, {"prepare", "frame 0", "frame 1", "frame 2"}),
       {20, 30, 30, 46, kEdfCancelled}},
      {"fuse 150", Steps({"load 4 10x6", "align 1 100"}, kStacking), {20, 30, 30, 46, 62, 78, kEdfCancelled}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.clear_in);
    PyramidJob p(0x101);
    p.stacker.clear_flag_in = c.clear_in;
    p.Run();
    EXPECT_EQ(p.stacker.steps, c.steps);
    EXPECT_EQ(p.log.Codes(), c.codes);
    EXPECT_EQ(p.stacker.written_to, nullptr);
  }
}

TEST(EdfPyramidJob, AStepThatFailsEndsTheJobWithItsOwnReport) {
  for (const char* failing : {"load 4 10x6", "prepare", "frame 1", "fuse 150", "write"}) {
    SCOPED_TRACE(failing);
    PyramidJob p(0);
    p.stacker.fail_in = failing;
    p.Run();
    EXPECT_EQ(p.stacker.steps.back(), failing);
    EXPECT_EQ(p.log.Codes().back(), kEdfNoMemory);
    // EdfReport drops whatever follows the final report, so the count alone would not show that
    // the job stopped; the last recorded step does.
    EXPECT_EQ(p.log.Finals(), 1);
  }
}

// A file job asks for the buffer of the loaded size, puts the first file's header in
// front and the rows after it.
TEST(EdfPyramidJob, AFileJobWritesTheResultBehindTheFirstFilesHeader) {
  PyramidJob p(0, kEdfStackFiles);
  p.Run();
  EXPECT_EQ(p.stacker.steps, Steps({"load first.tif and 3 more"}, Steps(kStacking, {"write"})));
  // The buffer is asked for only after the fusion, which makes that request entry 6 of the calls.
  EXPECT_EQ(p.log.Codes(), (std::vector<int32_t>{20, 20, 38, 57, 76, 100, kEdfAskResult, kEdfDone}));
  const auto calls = p.log.Calls();
  EXPECT_EQ(calls[6].width, 10u);
  EXPECT_EQ(calls[6].height, 6u);
  // Must hold before the header is read from the buffer: 40 header bytes plus 6 rows of 32 (10
  // pixels of 3 bytes, padded to a multiple of 4), 232 in all.
  ASSERT_EQ(p.log.result.size(), 40 + EdfStride(10) * 6);
  const BITMAPINFOHEADER header = dib_layout::HeaderOf(p.log.result.data());
  EXPECT_EQ(header.biXPelsPerMeter, 1234);
  EXPECT_EQ(header.biSize, 40u);
  EXPECT_EQ(p.stacker.written_to, p.log.result.data() + 40);
  EXPECT_EQ(calls.back().first, reinterpret_cast<uintptr_t>(p.log.result.data()));

  // A refused buffer ends the job with -3 before any row is written. It needs a fresh job, as a
  // report that has ended passes nothing on.
  PyramidJob refused(0, kEdfStackFiles);
  refused.log.refuse_result = true;
  refused.Run();
  EXPECT_EQ(refused.log.Codes().back(), kEdfNoMemory);
  EXPECT_EQ(refused.stacker.written_to, nullptr);
}

}  // namespace
