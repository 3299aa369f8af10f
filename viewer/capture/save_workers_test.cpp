/*
 * Checks the save and AVI queues, the choice of writer and the machine queries with real threads,
 * giving each fixture test its own temporary folder. FixedResources sets processor count and free
 * memory, and the hooks are lambdas that count, fail, throw or block on a Gate, so queue lengths
 * can be read while workers are held. Stop joins the workers, so checks on their finished work
 * come after it. State captured by the hooks is declared ahead of the SaveWorkers that uses it and
 * therefore outlives the threads.
 */
#include "save_workers.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "capture/raw_frame_fixture.h"
#include "imaging/dib_fixtures.h"
#include "win/event.h"
#include "win/virtual_clock.h"

namespace kestrix {
namespace {

namespace fs = std::filesystem;
using fixtures::Rgb24Filled;
// One more than kQueueMemoryFloor (1073741824 against 1073741823), so exactly this much free
// memory already counts as enough.
constexpr uint64_t kGiB = 1ull << 30;

class FixedResources : public SystemResources {
 public:
  FixedResources(unsigned processors, uint64_t memory) : processors_(processors), memory_(memory) {}
  unsigned LogicalProcessors() const override { return processors_; }
  uint64_t AvailableMemory() const override { return memory_; }

 private:
  unsigned processors_;
  uint64_t memory_;
};

// The picture is RGB24, which suits SaveJob's default format. A stamp left at 0 keeps the job out
// of timestamp.txt.
SaveJob Job(const std::string& path, uint64_t stamp = 0, uint32_t frame = 0) {
  SaveJob job;
  job.path = path;
  job.info.timeStamp = stamp;
  job.info.frameNumber = frame;
  job.picture.picture = Rgb24Filled(4, 2, 1, 2, 3);
  return job;
}

// Holds every write until opened.
struct Gate {
  // Manual reset, so a single Set releases the workers waiting now and lets later ones straight
  // through.
  win::Event open{win::Event::ResetMode::kManual};
  std::atomic<int> entered{0};
  bool Pass() {
    // Counted before the wait, so a test can tell that a worker has taken its job and is being
    // held.
    ++entered;
    open.Wait(INFINITE);
    return true;
  }
};

class SaveWorkersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name keep simultaneous runs apart. Leftovers under the same name are
    // removed first, since new lines would be appended to an old timestamp.txt.
    dir_ = fs::temp_directory_path() /
           ("kx_save_workers_" + std::to_string(getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  win::VirtualClockScope clock_;
  fs::path dir_;
};

TEST_F(SaveWorkersTest, SaveThreadsByProcessorCount) {
  // The values sit on both sides of each step: 8 and 9 for the second thread, 12 and 13 for the
  // third.
  struct Case {
    unsigned processors;
    size_t threads;
  } cases[] = {{1, 1}, {8, 1}, {9, 2}, {12, 2}, {13, 3}, {16, 3}};
  for (const Case& c : cases) {
    std::atomic<int> written{0};
    int firstStarts = 0;
    SaveWorkerHooks hooks;
    hooks.write = [&](SaveJob&) {
      ++written;
      return true;
    };
    SaveWorkers workers(hooks, std::make_shared<FixedResources>(c.processors, 8 * kGiB));
    workers.SetOnFirstStart([&] { ++firstStarts; });
    EXPECT_EQ(workers.SaveThreadCount(), 0u);
    for (int i = 0; i < 5; ++i) workers.QueueSave(Job(Path("a.tif")));
    EXPECT_EQ(workers.SaveThreadCount(), c.threads) << c.processors;
    workers.Stop();
    EXPECT_EQ(written, 5);
    EXPECT_EQ(firstStarts, 1);
    EXPECT_FALSE(workers.QueueSave(Job(Path("late.tif"))));
  }
}

TEST_F(SaveWorkersTest, LittleMemoryLimitsEachQueueToFourEntries) {
  Gate gate;
  SaveWorkerHooks hooks;
  hooks.write = [&](SaveJob&) { return gate.Pass(); };
  // 0.9 GiB is 966367641 bytes, below the floor, and one processor gives a single worker for the
  // gate to hold.
  auto low = std::make_shared<FixedResources>(1, kGiB * 9 / 10);
  SaveWorkers workers(hooks, low);
  // The worker must have taken this job before the loop below starts, or it would still be queued
  // and use up one of the four places.
  workers.QueueSave(Job(Path("busy.tif")));
  while (gate.entered == 0) std::this_thread::yield();
  // The one being written does not count against the queue.
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(workers.CanQueueSave(true)) << i;
    workers.QueueSave(Job(Path("q.tif")));
  }
  EXPECT_FALSE(workers.CanQueueSave(true));
  EXPECT_TRUE(workers.CanQueueSave(false));  // the AVI queue is empty
  EXPECT_EQ(workers.GetBackgroundQueueLengths().save, 5u);

  // Shares the gate, so its jobs pile up too: its one worker can hold a single job and at least
  // nine wait, far past the limit used with little memory.
  SaveWorkers roomy(hooks, std::make_shared<FixedResources>(1, 2 * kGiB));
  for (int i = 0; i < 10; ++i) roomy.QueueSave(Job(Path("r.tif")));
  EXPECT_TRUE(roomy.CanQueueSave(true));
  // Opened before Stop, which would otherwise wait without end for workers held at the gate.
  gate.open.Set();
  workers.Stop();
  roomy.Stop();
  EXPECT_EQ(workers.GetBackgroundQueueLengths().total(), 0u);
}

// Three workers append to one folder's "timestamp.txt" at once: every line whole.
TEST_F(SaveWorkersTest, TimestampLinesFromThreeWorkersStayWhole) {
  SaveWorkerHooks hooks;
  hooks.write = [](SaveJob&) { return true; };
  hooks.log_timestamps = [] { return true; };
  SaveWorkers workers(hooks, std::make_shared<FixedResources>(16, 8 * kGiB));
  constexpr int kPictures = 3000;
  for (int i = 0; i < kPictures; ++i) {
    const std::string name = "picture_with_a_long_name_" + std::to_string(i) + ".tif";
    // The stamp follows from the frame number (frame 7 gets 1000000000007), so each line can be
    // checked by itself in whatever order the workers wrote it.
    workers.QueueSave(Job(Path(name), 1'000'000'000'000ull + uint64_t(i), uint32_t(i)));
  }
  // A picture without a time stamp writes no line.
  workers.QueueSave(Job(Path("nostamp.tif")));
  workers.Stop();

  std::ifstream log(dir_ / "timestamp.txt");
  std::set<int> seen;
  std::string line;
  int lines = 0;
  while (std::getline(log, line)) {
    ++lines;
    std::istringstream fields(line);
    uint64_t stamp = 0;
    uint32_t frame = 0;
    std::string name;
    ASSERT_TRUE(fields >> stamp >> frame >> name) << line;
    EXPECT_EQ(stamp, 1'000'000'000'000ull + frame) << line;
    EXPECT_EQ(name, "picture_with_a_long_name_" + std::to_string(frame) + ".tif") << line;
    seen.insert(int(frame));
  }
  // 3001 jobs were queued and the one without a stamp left no line. The set's size then shows that
  // no frame was logged twice.
  EXPECT_EQ(lines, kPictures);
  EXPECT_EQ(seen.size(), size_t(kPictures));
}

TEST_F(SaveWorkersTest, FailedWritesAreReportedAndTheOthersSaved) {
  std::mutex mutex;
  std::vector<std::string> failed;
  std::atomic<int> saved{0};
  SaveWorkerHooks hooks;
  hooks.write = [&](SaveJob& job) {
    if (job.path.find("bad") != std::string::npos) return false;
    if (job.path.find("throws") != std::string::npos) throw std::runtime_error("disk");
    ++saved;
    return true;
  };
  hooks.failed = [&](const std::string& path) {
    std::lock_guard lock(mutex);
    failed.push_back(path);
  };
  hooks.log_timestamps = [] { return true; };
  // Four processors give a single save thread, so jobs finish in queue order and the exact order
  // of failures and log lines can be compared.
  SaveWorkers workers(hooks, std::make_shared<FixedResources>(4, 8 * kGiB));
  workers.QueueSave(Job(Path("good1.tif"), 5, 1));
  workers.QueueSave(Job(Path("bad.tif"), 6, 2));
  workers.QueueSave(Job(Path("throws.tif"), 7, 3));
  workers.QueueSave(Job(Path("good2.tif"), 8, 4));
  workers.Stop();
  EXPECT_EQ(saved, 2);
  ASSERT_EQ(failed.size(), 2u);
  EXPECT_EQ(failed[0], Path("bad.tif"));
  EXPECT_EQ(failed[1], Path("throws.tif"));
  // Only saved pictures are logged.
  std::ifstream log(dir_ / "timestamp.txt");
  std::stringstream all;
  all << log.rdbuf();
  EXPECT_EQ(all.str(), "5\t1\tgood1.tif\n8\t4\tgood2.tif\n");
}

// Shut-down waits for every queued picture, however slow the disk.
TEST_F(SaveWorkersTest, StopSavesEveryQueuedPicture) {
  Gate gate;
  std::atomic<int> written{0};
  SaveWorkerHooks hooks;
  hooks.write = [&](SaveJob& job) {
    gate.Pass();
    EXPECT_TRUE(bool(job.picture.picture));
    ++written;
    return true;
  };
  auto workers = std::make_unique<SaveWorkers>(hooks, std::make_shared<FixedResources>(16, 8 * kGiB));
  for (int i = 0; i < 40; ++i) workers->QueueSave(Job(Path("s.tif")));
  // Waiting plus held makes 40, however many of the three workers have taken a job by now.
  EXPECT_EQ(workers->GetBackgroundQueueLengths().save, 40u);
  // Stop blocks until the queue is drained, so it runs on its own thread while this one opens the
  // gate.
  std::thread stopper([&] { workers->Stop(); });
  while (gate.entered < 3) std::this_thread::yield();
  EXPECT_EQ(written, 0);
  gate.open.Set();
  stopper.join();
  EXPECT_EQ(written, 40);
  EXPECT_EQ(workers->GetBackgroundQueueLengths().total(), 0u);
}

class RecordingSink : public AviSink {
 public:
  // The counters belong to the test because SaveWorkers owns the sink and destroys it on closing,
  // before they are read.
  explicit RecordingSink(std::atomic<int>* frames, std::atomic<int>* closes) : frames_(frames), closes_(closes) {}
  void Write(const Dib& frame) override {
    EXPECT_EQ(frame.header().biWidth, 4);
    ++*frames_;
  }
  void Close() override { ++*closes_; }

 private:
  std::atomic<int>* frames_;
  std::atomic<int>* closes_;
};

TEST_F(SaveWorkersTest, EndMarkerClosesTheAviAfterItsFrames) {
  std::atomic<int> frames{0}, closes{0}, closedReports{0};
  SaveWorkerHooks hooks;
  hooks.avi_closed = [&] { ++closedReports; };
  SaveWorkers workers(hooks, std::make_shared<FixedResources>(4, 8 * kGiB));
  workers.OpenAvi(std::make_unique<RecordingSink>(&frames, &closes));
  EXPECT_TRUE(workers.AviOpen());
  for (int i = 0; i < 6; ++i) workers.QueueAviFrame(Rgb24Filled(4, 2, 0, 0, 0));
  workers.QueueAviFrame(std::nullopt);
  // Frames after the marker find no AVI and are dropped; a second marker does nothing.
  workers.QueueAviFrame(Rgb24Filled(4, 2, 0, 0, 0));
  workers.QueueAviFrame(std::nullopt);
  workers.Stop();
  EXPECT_EQ(frames, 6);
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(closedReports, 1);
  EXPECT_FALSE(workers.AviOpen());

  // Opening over a still open AVI closes the old one first.
  std::atomic<int> frames2{0}, closes2{0};
  // A null resources pointer selects the real machine's values.
  SaveWorkers other(hooks, nullptr);
  other.OpenAvi(std::make_unique<RecordingSink>(&frames, &closes));
  other.OpenAvi(std::make_unique<RecordingSink>(&frames2, &closes2));
  // One close from the marker above and one from this replacement. OpenAvi closes the old sink on
  // the calling thread, so the count can be read before Stop.
  EXPECT_EQ(closes, 2);
  other.Stop();
  EXPECT_EQ(closes2, 1);
}

RawFrameBlock RawBlock() {
  const std::vector<uint8_t> record = testing::RawFrameRecord(8, 4, 16, "RGGB");
  auto* block = static_cast<uint8_t*>(std::malloc(record.size()));
  std::memcpy(block, record.data(), record.size());
  return RawFrameBlock(block, record.size());
}

// A missing or short file gives fewer than n characters, down to an empty string, so a comparison
// can't match on padding.
std::string Head(const std::string& path, size_t n) {
  std::ifstream file(path, std::ios::binary);
  std::string bytes(n, '\0');
  file.read(bytes.data(), std::streamsize(n));
  bytes.resize(size_t(file.gcount()));
  return bytes;
}

// Each kind of job reaches its writer, and the file is really there.
TEST_F(SaveWorkersTest, QueuedCapturesGoToTheirWriters) {
  std::vector<std::string> imageWrites, dngWrites;
  CaptureWriters writers;
  writers.save_image = [&](const std::string& path, const Dib& picture, ImageInfo&) {
    imageWrites.push_back(path);
    return bool(picture);
  };
  writers.dng = [&](const std::string& path, std::span<const uint8_t>, ImageInfo&) {
    dngWrites.push_back(path);
    return true;
  };
  struct Case {
    Edition edition;
    int format;
    const char* name;
    const char* head;  // the file's first bytes; "" when another writer takes it
  } cases[] = {
      {Edition::kAstronomy, kCaptureRaw, "a.fit", "SIMPLE"},
      {Edition::kAstronomy, kCaptureRgb24, "b.FITS", "SIMPLE"},
      {Edition::kAstronomy, kCaptureRgb24, "c.png", ""},
      {Edition::kStandard, kCaptureRgb48, "d.tif", ""},
      {Edition::kStandard, kCaptureRaw, "e.dng", ""},
      {Edition::kStandard, kCaptureRaw, "f.raw", ""},
  };
  for (const Case& c : cases) {
    writers.edition = c.edition;
    SaveJob job = Job(Path(c.name));
    job.format = c.format;
    if (c.format == kCaptureRaw) job.picture = GrabResult{Dib(), RawBlock(), {}};
    EXPECT_TRUE(SaveQueuedCapture(job, writers)) << c.name;
    if (*c.head) {
      EXPECT_EQ(Head(job.path, 6), c.head) << c.name;
    }
  }
  // b.FITS is absent: its capital extension was still recognised and sent to the FITS writer.
  EXPECT_EQ(imageWrites, (std::vector<std::string>{Path("c.png"), Path("d.tif")}));
  EXPECT_EQ(dngWrites, std::vector<std::string>{Path("e.dng")});
  // 8 x 4 samples of 2 bytes make 64 bytes; a lower bound, because the file may hold more than
  // samples.
  EXPECT_GE(fs::file_size(Path("f.raw")), 8u * 4u * 2u);  // every sample
  // A job without its picture writes nothing.
  SaveJob empty;
  empty.path = Path("g.tif");
  empty.format = kCaptureRaw;
  EXPECT_FALSE(SaveQueuedCapture(empty, writers));
  EXPECT_FALSE(fs::exists(Path("g.tif")));
}

// Runs against the real machine, so it needs a /proc/meminfo with a MemAvailable entry.
TEST(SystemResourcesTest, ReadsTheMachine) {
  SystemResources machine;
  EXPECT_GE(machine.LogicalProcessors(), 1u);
  EXPECT_GT(machine.AvailableMemory(), 0u);
}

}  // namespace
}  // namespace kestrix
