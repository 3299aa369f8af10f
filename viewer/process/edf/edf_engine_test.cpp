// The engine's job protocol on its job thread, on the virtual clock: the callbacks of a
// job, file jobs and their failures, the reference choice, refused jobs, cancel, stop,
// two submitters, and a program whose job thread could not be made.
#include "edf_engine.h"
#include "edf_pixwork_calls.h"
#include "edf_test_support.h"
#include "rastio/dib_block.h"
#include "rastio/rastio.h"
#include "win/test_wait_helpers.h"
#include "win/thread.h"
#include "win/virtual_clock.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using edf_test::Call;
using edf_test::CallbackLog;
using edf_test::Rows;

constexpr int32_t kSimple = 2;
constexpr int32_t kWidth = 96;
constexpr int32_t kHeight = 64;

std::vector<Rows> FocusSeries(size_t count, int32_t width = kWidth, int32_t height = kHeight) {
  const Rows sharp = edf_test::Texture(width, height, 21);
  std::vector<Rows> frames;
  for (size_t k = 0; k < count; ++k) frames.push_back(edf_test::Blurred(sharp, width, height, int(k % 3)));
  return frames;
}

std::vector<int32_t> ProgressOf(const std::vector<Call>& calls) {
  std::vector<int32_t> p;
  for (const Call& c : calls) {
    if (c.code >= 0 && c.code <= 100 && c.first == 0) p.push_back(c.code);
  }
  return p;
}

class EdfEngine : public ::testing::Test {
 public:
  void SetUp() override { edf_engine_start(); }
  void TearDown() override {
    edf_engine_stop();
    edf_set_pixwork_calls(nullptr);
    edf_set_job_thread_refused(false);
  }

  // The frames must outlive the job; pass a named series.
  void SubmitImages(const std::vector<Rows>& frames, Rows& result, CallbackLog& log, EdfOptions options = {},
                    int32_t mode = kSimple) {
    pointers_ = edf_test::Pointers(frames);
    result.assign(EdfStride(kWidth) * kHeight, 0xEE);
    edf_submit_images(pointers_.data(), pointers_.size(), kWidth, kHeight, mode, &options, result.data(),
                      CallbackLog::Callback, log.User());
  }

  // Writes each picture as a TIFF file through Rastio and answers the paths.
  std::vector<std::string> WriteFiles(const std::vector<std::pair<Rows, std::array<int32_t, 3>>>& pictures) {
    const auto dir = std::filesystem::path(std::getenv("OSTREL_TEST_TMP") ? std::getenv("OSTREL_TEST_TMP") : "/tmp") /
                     ("edf_files." + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::vector<std::string> paths;
    for (size_t i = 0; i < pictures.size(); ++i) {
      const auto& [rows, form] = pictures[i];
      const auto [width, height, bits] = form;
      rastio::DibPtr dib = rastio::AllocDib(width, height, uint16_t(bits));
      if (bits == 8) rastio::WriteGreyRamp(dib.get());
      const auto layout = dib_layout::LayoutOf(*dib);
      std::memcpy(rastio::PixelsOf(dib.get(), layout), rows.data(), std::min<size_t>(rows.size(), layout.pixelBytes));
      paths.push_back((dir / ("frame" + std::to_string(i) + ".tif")).string());
      EXPECT_NE(Rastio_Save(paths.back().c_str(), dib.get(), nullptr), 0) << paths.back();
    }
    return paths;
  }

  std::vector<std::pair<Rows, std::array<int32_t, 3>>> Pictures(const std::vector<Rows>& frames) {
    std::vector<std::pair<Rows, std::array<int32_t, 3>>> p;
    for (const Rows& f : frames) p.push_back({f, {kWidth, kHeight, 24}});
    return p;
  }

  // The paths stay with the fixture: the job reads them until it ends.
  void SubmitFiles(std::vector<std::string> paths, CallbackLog& log, EdfOptions options = {}) {
    paths_ = std::move(paths);
    path_pointers_.clear();
    for (const std::string& p : paths_) path_pointers_.push_back(p.c_str());
    edf_submit_files(path_pointers_.data(), path_pointers_.size(), kSimple, &options, CallbackLog::Callback,
                     log.User());
  }

  win::VirtualClockScope clock_;
  std::vector<const uint8_t*> pointers_;
  std::vector<std::string> paths_;
  std::vector<const char*> path_pointers_;
};

TEST_F(EdfEngine, AnImageJobReportsItsProgressAndThenTheResultOnce) {
  const auto frames = FocusSeries(3);
  Rows result;
  CallbackLog log;
  SubmitImages(frames, result, log);
  ASSERT_TRUE(log.WaitFinal());
  const auto calls = log.Calls();
  EXPECT_EQ(ProgressOf(calls), (std::vector<int32_t>{7, 15, 23, 30, 38, 46, 53, 61, 69, 76, 100}));
  const Call last = calls.back();
  EXPECT_EQ(last.code, kEdfDone);
  EXPECT_EQ(last.first, reinterpret_cast<uintptr_t>(result.data()));
  EXPECT_EQ(last.width, uint32_t(kWidth));
  EXPECT_EQ(last.height, uint32_t(kHeight));
  EXPECT_EQ(log.Finals(), 1);
  EXPECT_NE(result, Rows(result.size(), 0xEE));
}

// The job thread runs only jobs, five nice steps below the rest of the program.
TEST_F(EdfEngine, TheJobThreadRunsBelowTheProgramsPriority) {
  std::atomic<int> job_nice{-100};
  const auto frames = FocusSeries(2);
  Rows result;
  CallbackLog log;
  log.on_call = [&](const Call&) { job_nice = getpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid))); };
  SubmitImages(frames, result, log);
  ASSERT_TRUE(log.WaitFinal());
  EXPECT_EQ(job_nice.load(), std::min(getpriority(PRIO_PROCESS, id_t(getpid())) + 5, 19));
}

// The reference is frame 0 unless the options ask for the automatic choice; then the
// frame pxop_entropy names changes places with frame 0 (seen by the matcher's
// reference), for images and for files alike.
struct ReferenceSpy {
  static inline std::atomic<int> entropy_calls{0};
  static inline std::atomic<int> answer{0};
  static inline std::atomic<const uint8_t*> reference{nullptr};
  static int Entropy(const uint8_t* const*, int, int, int) {
    ++entropy_calls;
    return answer;
  }
  static int32_t Matcher(uint8_t* frame, const uint8_t* ref, int width, int height) {
    reference = ref;
    return pxop_matcher_real(frame, ref, width, height);
  }
  static inline int32_t (*pxop_matcher_real)(uint8_t*, const uint8_t*, int, int) = nullptr;
};

TEST_F(EdfEngine, TheAutomaticReferenceSwapsTheChosenFrameWithFrameZero) {
  ReferenceSpy::pxop_matcher_real = edf_pixwork_calls().matcher;
  const EdfPixworkCalls spy{ReferenceSpy::Entropy, ReferenceSpy::Matcher};
  edf_set_pixwork_calls(&spy);
  const auto frames = FocusSeries(3);
  const struct {
    const char* name;
    int32_t automatic;
    int entropy_calls;
    size_t reference;
  } cases[] = {{"automatic reference off", 0, 0, 0}, {"automatic reference on", 1, 1, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ReferenceSpy::entropy_calls = 0;
    ReferenceSpy::answer = 2;
    Rows result;
    CallbackLog log;
    SubmitImages(frames, result, log, EdfOptions{{c.automatic, 0, 0, 0, 0, 0}});
    ASSERT_TRUE(log.WaitFinal());
    EXPECT_EQ(log.Last().code, kEdfDone);
    EXPECT_EQ(ReferenceSpy::entropy_calls, c.entropy_calls);
    EXPECT_EQ(ReferenceSpy::reference.load(), frames[c.reference].data());

    ReferenceSpy::entropy_calls = 0;
    CallbackLog file_log;
    SubmitFiles(WriteFiles(Pictures(frames)), file_log, EdfOptions{{c.automatic, 0, 0, 0, 0, 0}});
    ASSERT_TRUE(file_log.WaitFinal());
    EXPECT_EQ(file_log.Last().code, kEdfDone);
    EXPECT_EQ(ReferenceSpy::entropy_calls, c.entropy_calls);
  }
}

// The files decode to the frames' own pixels, so a file job gives the image job's
// result, inside a packed bitmap with the first file's header.
TEST_F(EdfEngine, AFileJobAsksForTheBufferAndFillsItAsTheImageJobWould) {
  const auto frames = FocusSeries(3);
  Rows expected;
  CallbackLog image_log;
  SubmitImages(frames, expected, image_log);
  ASSERT_TRUE(image_log.WaitFinal());

  CallbackLog log;
  SubmitFiles(WriteFiles(Pictures(frames)), log);
  ASSERT_TRUE(log.WaitFinal());
  const auto calls = log.Calls();
  ASSERT_GE(calls.size(), 5u);
  // Loading: 10 x (i + 1) / count; then the buffer of the first file's size.
  EXPECT_EQ(calls[0].code, 3);
  EXPECT_EQ(calls[1].code, 6);
  EXPECT_EQ(calls[2].code, 10);
  EXPECT_EQ(calls[3].code, kEdfAskResult);
  EXPECT_EQ(calls[3].width, uint32_t(kWidth));
  EXPECT_EQ(calls[3].height, uint32_t(kHeight));
  EXPECT_EQ(ProgressOf(calls).back(), 100);
  const Call last = calls.back();
  EXPECT_EQ(last.code, kEdfDone);
  EXPECT_EQ(last.first, reinterpret_cast<uintptr_t>(log.result.data()));
  EXPECT_EQ(log.Finals(), 1);
  const BITMAPINFOHEADER header = dib_layout::HeaderOf(log.result.data());
  EXPECT_EQ(header.biSize, 40u);
  EXPECT_EQ(header.biWidth, kWidth);
  EXPECT_EQ(header.biHeight, kHeight);
  EXPECT_EQ(header.biBitCount, 24);
  EXPECT_EQ(Rows(log.result.begin() + 40, log.result.end()), expected);
}

TEST_F(EdfEngine, AFileJobEndsAtTheFirstFileItCannotUse) {
  const auto frames = FocusSeries(3);
  const Rows small = edf_test::Texture(kWidth, kHeight - 2, 4);
  const Rows grey(size_t(kWidth) * kHeight, 0x80);
  const struct {
    const char* name;
    std::vector<std::pair<Rows, std::array<int32_t, 3>>> pictures;
    const char* missing;  // a path put in place of the first file
    std::vector<Call> calls;
  } cases[] = {
      {"the first file does not open", Pictures(frames), "/nonexistent/frame.tif", {{0, 0, 0, kEdfOpenFailed}}},
      {"the second file has another size",
       {{frames[0], {kWidth, kHeight, 24}}, {small, {kWidth, kHeight - 2, 24}}, {frames[2], {kWidth, kHeight, 24}}},
       nullptr,
       {{0, 0, 0, 3}, {1, 0, 0, kEdfSizeDiffers}}},
      {"the third file has another size",
       {{frames[0], {kWidth, kHeight, 24}}, {frames[1], {kWidth, kHeight, 24}}, {small, {kWidth, kHeight - 2, 24}}},
       nullptr,
       {{0, 0, 0, 3}, {0, 0, 0, 6}, {2, 0, 0, kEdfSizeDiffers}}},
      {"the first file is 8-bit", {{grey, {kWidth, kHeight, 8}}, {frames[1], {kWidth, kHeight, 24}}}, nullptr,
       {{0, 0, 0, kEdfNot24Bit}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> paths = WriteFiles(c.pictures);
    if (c.missing) paths[0] = c.missing;
    CallbackLog log;
    SubmitFiles(paths, log);
    ASSERT_TRUE(log.WaitFinal());
    const auto calls = log.Calls();
    ASSERT_EQ(calls.size(), c.calls.size());
    for (size_t i = 0; i < calls.size(); ++i) {
      EXPECT_EQ(calls[i].code, c.calls[i].code) << i;
      EXPECT_EQ(calls[i].first, c.calls[i].first) << i;
    }
  }
}

TEST_F(EdfEngine, ARefusedResultBufferEndsTheFileJobWithNoMemory) {
  CallbackLog log;
  log.refuse_result = true;
  SubmitFiles(WriteFiles(Pictures(FocusSeries(2))), log);
  ASSERT_TRUE(log.WaitFinal());
  EXPECT_EQ(log.Codes(), (std::vector<int32_t>{5, 10, kEdfAskResult, kEdfNoMemory}));
}

// Refused before anything is handed over: one final callback on the caller's thread,
// the result buffer untouched, and the engine ready for the next job.
TEST_F(EdfEngine, JobsItCannotRunEndAtOnceWithOneFinalCallback) {
  const auto frames = FocusSeries(1);
  const std::vector<const uint8_t*> many(513, frames[0].data());
  const std::vector<const char*> many_paths(513, "/nonexistent.tif");
  const uint8_t* null_frame[] = {frames[0].data(), nullptr};
  const struct {
    const char* name;
    const uint8_t* const* frames;
    uint64_t count;
    int32_t width;
    int32_t mode;
    int32_t code;
  } cases[] = {
      {"no frame", many.data(), 0, kWidth, kSimple, kEdfTooManyFrames},
      {"513 frames", many.data(), 513, kWidth, kSimple, kEdfTooManyFrames},
      {"257 frames by the depth map", many.data(), 257, kWidth, 3, kEdfTooManyFrames},
      {"a null frame", null_frame, 2, kWidth, kSimple, kEdfNotRunnable},
      {"width 0", many.data(), 2, 0, kSimple, kEdfNotRunnable},
      {"a method the engine does not know", many.data(), 2, kWidth, 7, kEdfNotRunnable},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CallbackLog log;
    Rows result(EdfStride(kWidth) * kHeight, 0xEE);
    edf_submit_images(c.frames, c.count, c.width, kHeight, c.mode, nullptr, result.data(), CallbackLog::Callback,
                      log.User());
    ASSERT_TRUE(log.WaitFinal());
    EXPECT_EQ(log.Codes(), (std::vector<int32_t>{c.code}));
    EXPECT_EQ(result, Rows(result.size(), 0xEE));
  }
  for (const uint64_t count : {uint64_t(0), uint64_t(513)}) {
    CallbackLog log;
    edf_submit_files(many_paths.data(), count, kSimple, nullptr, CallbackLog::Callback, log.User());
    ASSERT_TRUE(log.WaitFinal());
    EXPECT_EQ(log.Codes(), (std::vector<int32_t>{kEdfTooManyFrames}));
  }
  Rows result;
  CallbackLog after;
  const auto series = FocusSeries(2);
  SubmitImages(series, result, after);
  ASSERT_TRUE(after.WaitFinal());
  EXPECT_EQ(after.Last().code, kEdfDone);
}

// Holds the job thread in its callback number `hold_at` (0: the first) until the
// test lets it go, so that a second thread can be seen waiting for the engine before
// the job goes on.
class HeldJob {
 public:
  explicit HeldJob(CallbackLog& log, size_t hold_at = 0) {
    log.on_call = [this, hold_at](const Call&) {
      if (calls_++ != hold_at) return;
      reached_.Set();
      go_.Wait(INFINITE);
    };
  }
  void WaitReached() { ASSERT_EQ(reached_.Wait(60000), WAIT_OBJECT_0); }
  void Release() { go_.Set(); }

 private:
  size_t calls_ = 0;  // job thread only
  win::Event reached_{win::Event::ResetMode::kManual, false};
  win::Event go_{win::Event::ResetMode::kManual, false};
};

// Until `blocked` participants of the virtual clock wait.
void WaitUntilBlocked(uint32_t blocked) {
  ASSERT_TRUE(win::testing::SpinUntil([&] { return win::VirtualClock::Installed()->BlockedParticipants() >= blocked; }));
}

// Runs `interrupt` (cancel or stop) on a second thread while a job is held in its
// callback number `hold_at` (a job of frames in memory, or of `files`), and lets the
// job go once that thread waits for the engine: the job then ends with -4, once,
// without a result.
void InterruptAHeldJob(EdfEngine& test, void (*interrupt)(), size_t hold_at = 0,
                       const std::vector<std::string>* files = nullptr) {
  static const auto frames = FocusSeries(4);
  Rows result;
  CallbackLog log;
  HeldJob held(log, hold_at);
  if (files) {
    test.SubmitFiles(*files, log);
  } else {
    test.SubmitImages(frames, result, log);
  }
  held.WaitReached();
  win::Thread interrupter;
  ASSERT_TRUE(interrupter.Start(interrupt));
  WaitUntilBlocked(2);  // the job thread in its callback, the interrupter on the idle event
  held.Release();
  ASSERT_EQ(interrupter.Join(60000), WAIT_OBJECT_0);
  ASSERT_TRUE(log.WaitFinal());
  EXPECT_EQ(log.Codes().back(), kEdfCancelled);
  EXPECT_EQ(log.Finals(), 1);
  EXPECT_EQ(result, Rows(result.size(), 0xEE));
  if (!log.result.empty()) {
    EXPECT_EQ(Rows(log.result.begin() + 40, log.result.end()), Rows(log.result.size() - 40, 0xEE));
  }
}

// A job of two frames, submitted now, runs to its result (or, without a job thread,
// is answered at once).
int32_t FinalOfANextJob(EdfEngine& test) {
  const auto frames = FocusSeries(2);
  Rows result;
  CallbackLog log;
  test.SubmitImages(frames, result, log);
  EXPECT_TRUE(log.WaitFinal());
  EXPECT_EQ(log.Finals(), 1);
  return log.Last().code;
}

TEST_F(EdfEngine, CancelEndsTheRunningJobAndTheNextSubmissionRunsAtOnce) {
  InterruptAHeldJob(*this, edf_cancel);
  EXPECT_EQ(FinalOfANextJob(*this), kEdfDone);
}

// Held in each of its callbacks before the last progress point: during the loading
// of the files, in the request for the result buffer, after the preparation, the
// transforms and the accumulation of each frame.
TEST_F(EdfEngine, CancelFromASecondThreadEndsTheJobAtEveryStage) {
  const std::vector<std::string> files = WriteFiles(Pictures(FocusSeries(2)));
  for (size_t hold_at = 0; hold_at < 10; ++hold_at) {
    SCOPED_TRACE(hold_at);
    InterruptAHeldJob(*this, edf_cancel, hold_at, &files);
  }
  for (size_t hold_at = 0; hold_at < 13; ++hold_at) {
    SCOPED_TRACE(hold_at);
    InterruptAHeldJob(*this, edf_cancel, hold_at);
  }
}

TEST_F(EdfEngine, CancelWhileIdleReturnsAndLeavesTheEngineIdle) {
  edf_cancel();
  edf_cancel();
  EXPECT_EQ(FinalOfANextJob(*this), kEdfDone);
}

TEST_F(EdfEngine, StopDuringAJobEndsItAndThenTheThread) {
  InterruptAHeldJob(*this, edf_engine_stop);
  // No job thread any more: a submission is answered at once, cancel returns at once.
  EXPECT_EQ(FinalOfANextJob(*this), kEdfNoMemory);
  edf_cancel();
}

// Two submitters: the second waits until the first job has ended, and only then does
// its job start.
TEST_F(EdfEngine, ASecondSubmitterWaitsForTheFirstJobsFinalCallback) {
  const auto frames = FocusSeries(2);
  std::mutex order_mutex;
  std::vector<std::string> order;
  auto note = [&](const char* who, const Call& c) {
    std::lock_guard<std::mutex> hold(order_mutex);
    const std::string started = std::string(who) + " started";
    if (edf_test::IsFinal(c)) {
      order.push_back(std::string(who) + " final");
    } else if (std::find(order.begin(), order.end(), started) == order.end()) {
      order.push_back(started);
    }
  };
  Rows first_result, second_result;
  CallbackLog first, second;
  HeldJob held(first);
  auto held_call = first.on_call;
  first.on_call = [&](const Call& c) {
    note("first", c);
    held_call(c);
  };
  second.on_call = [&](const Call& c) { note("second", c); };
  SubmitImages(frames, first_result, first);
  held.WaitReached();
  std::vector<const uint8_t*> second_frames = edf_test::Pointers(frames);
  second_result.assign(EdfStride(kWidth) * kHeight, 0xEE);
  win::Thread submitter;
  ASSERT_TRUE(submitter.Start([&] {
    edf_submit_images(second_frames.data(), second_frames.size(), kWidth, kHeight, kSimple, nullptr,
                      second_result.data(), CallbackLog::Callback, second.User());
  }));
  WaitUntilBlocked(2);  // the held job and the second submitter on the idle event
  held.Release();
  ASSERT_EQ(submitter.Join(60000), WAIT_OBJECT_0);
  ASSERT_TRUE(first.WaitFinal());
  ASSERT_TRUE(second.WaitFinal());
  EXPECT_EQ(order, (std::vector<std::string>{"first started", "first final", "second started", "second final"}));
  EXPECT_EQ(first.Last().code, kEdfDone);
  EXPECT_EQ(second.Last().code, kEdfDone);
  EXPECT_EQ(first_result, second_result);
}

// A program whose job thread could not be made answers every submission at once with
// -3, and cancel and stop return at once, instead of waiting for a thread that is not
// there.
TEST(EdfEngineWithoutThread, EverySubmissionEndsAtOnceWithNoMemory) {
  win::VirtualClockScope clock;
  edf_set_job_thread_refused(true);
  edf_engine_start();
  const auto frames = FocusSeries(2);
  const auto pointers = edf_test::Pointers(frames);
  Rows result(EdfStride(kWidth) * kHeight, 0xEE);
  for (int round = 0; round < 2; ++round) {
    CallbackLog images;
    edf_submit_images(pointers.data(), 2, kWidth, kHeight, kSimple, nullptr, result.data(), CallbackLog::Callback,
                      images.User());
    EXPECT_EQ(images.Codes(), (std::vector<int32_t>{kEdfNoMemory}));
    const char* paths[] = {"/nonexistent/a.tif", "/nonexistent/b.tif"};
    CallbackLog files;
    edf_submit_files(paths, 2, kSimple, nullptr, CallbackLog::Callback, files.User());
    EXPECT_EQ(files.Codes(), (std::vector<int32_t>{kEdfNoMemory}));
  }
  EXPECT_EQ(result, Rows(result.size(), 0xEE));
  edf_cancel();
  edf_engine_stop();
  edf_set_job_thread_refused(false);
}

}  // namespace
