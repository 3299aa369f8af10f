// Recordings of engine handles: SER from raw and grey streams (read back by the
// program's SER reader), AVI and MP4 (read back by ffprobe and the media reader),
// limits, the queries, the time-lapse writer, and files cut short by a killed
// process or a full disk.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QSettings>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "camsim/frame_stream.h"
#include "dialog_registry.h"
#include "imaging/bayer_patterns.h"
#include "imaging/ser_reader.h"
#include "mediaio/media_reader.h"
#include "ostrel.h"
#include "record_settings.h"
#include "recording.h"
#include "testing/engine_test_env.h"
#include "testing/loaded_ostrel.h"
#include "testing/raw_pattern.h"
#include "win/clock.h"

namespace vgrab::testing {
namespace {

namespace fs = std::filesystem;
constexpr uint32_t kRecording = 1126;

// A source that delivers frames at an exact period of the clock (any rate, e.g. 47
// per second) until stopped: BGR24, grey, or BGR24 with raw samples.
struct PacedScript {
  int32_t width = 16;
  int32_t height = 12;
  PixelForm form = PixelForm::kBgr24;  // kBgr24 or kGrey
  int32_t raw_bits = 0;
  uint64_t period_ns = 40000000;  // 25 per second
  uint8_t (*sample)(int32_t x, int32_t y, int c, uint32_t seq) = nullptr;  // BGR24 pattern override
};

// A smooth pattern without wrap-around, which lossy codecs keep within a few levels.
uint8_t SmoothSample(int32_t x, int32_t y, int c, uint32_t seq) {
  return uint8_t(10 + x + y + c * 25 + int32_t(seq % 30));
}

class PacedSource final : public Source {
 public:
  explicit PacedSource(const PacedScript& s) : s_(s) {}
  ~PacedSource() override { Stop(); }

  // The grey sample of pixel (x, y) of frame `seq`.
  static uint8_t Grey(int32_t x, int32_t y, uint32_t seq) { return uint8_t(x * 5 + y * 11 + int32_t(seq) * 7); }

  SourceFrame Make(uint32_t seq) const {
    if (s_.form != PixelForm::kGrey) {
      Script script;
      script.raw_bits = s_.raw_bits;
      script.sample = s_.sample;
      return ScriptedSource::Pattern(script, s_.width, s_.height, seq);
    }
    SourceFrame f;
    f.form = PixelForm::kGrey;
    f.width = s_.width;
    f.height = s_.height;
    f.stride = size_t(s_.width);
    f.data.resize(f.stride * size_t(s_.height));
    for (int32_t y = 0; y < s_.height; ++y)
      for (int32_t x = 0; x < s_.width; ++x) f.data[size_t(y) * f.stride + size_t(x)] = Grey(x, y, seq);
    f.info.seq = seq;
    return f;
  }

  int32_t Start(SourceSink& sink, const StartOptions&) override {
    stop_.store(false);
    thread_ = std::make_unique<win::Thread>();
    thread_->Start(
        [this, &sink] {
          const uint64_t t0 = win::SteadyNs();
          for (uint32_t seq = 1; !stop_.load(); ++seq) {
            const uint64_t due = t0 + uint64_t(seq) * s_.period_ns;
            const uint64_t now = win::SteadyNs();
            if (due > now) win::SleepNs(due - now);
            // Stamped like a camera's frame: when it was due, in microseconds.
            SourceFrame frame = Make(seq);
            frame.info.timestamp = due / 1000;
            if (stop_.load() || !sink.Deliver(std::move(frame))) break;
          }
        },
        win::ThreadOptions().WithName("paced"));
    return 0;
  }
  void Stop() override {
    stop_.store(true);
    if (thread_ != nullptr) thread_->Join();
    thread_.reset();
  }
  VideoSize Video() const override { return {s_.width, s_.height}; }

 private:
  PacedScript s_;
  std::atomic<bool> stop_{false};
  std::unique_ptr<win::Thread> thread_;
};

// Warnings the engine reports through a registered dialog table.
std::mutex g_warn_mu;
std::vector<std::string> g_warnings;
void KeepWarning(const char* text) {
  std::lock_guard lock(g_warn_mu);
  g_warnings.emplace_back(text);
}

std::string TempDir(const char* name) {
  const fs::path dir = fs::temp_directory_path() / (std::string("vgrab-rec-") + name + "-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir.string();
}

// ffprobe's key=value answers about the first video stream and the file.
std::map<std::string, std::string> Probe(const std::string& path) {
  const std::string cmd = "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                          "stream=codec_name,width,height,nb_read_frames,r_frame_rate:format=duration "
                          "-of default=nw=1 '" + path + "' 2>/dev/null";
  std::map<std::string, std::string> out;
  FILE* p = ::popen(cmd.c_str(), "r");
  if (p == nullptr) return out;
  char line[512];
  while (std::fgets(line, sizeof line, p) != nullptr) {
    std::string s(line);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    const size_t eq = s.find('=');
    if (eq != std::string::npos) out[s.substr(0, eq)] = s.substr(eq + 1);
  }
  ::pclose(p);
  return out;
}

// The SER reader demosaics with the camera library's export, bound by name as the
// program binds it.
void BindCameraDemosaic() {
  void* lib = dlopen(OSTREL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(lib, nullptr) << dlerror();
  const auto demosaic = reinterpret_cast<kestrix::DemosaicFunction>(dlsym(lib, "Ostrel_deBayerV2"));
  ASSERT_NE(demosaic, nullptr);
  kestrix::BindDemosaic(demosaic);
}

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

class RecordingTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    BindCameraDemosaic();
    dir = TempDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::lock_guard lock(g_warn_mu);
    g_warnings.clear();
  }
  void TearDown() override {
    vgrab_register_dialogs(nullptr);
    EngineTest::TearDown();
    fs::remove_all(dir);
  }
  // A started handle over a paced source, once it has published a second of frames.
  HVgrab StartPaced(const PacedScript& s) {
    handle.reset(MakeHandle(std::make_unique<PacedSource>(s), kFrameWindow, kView, 0));
    EXPECT_EQ(vgrab_start(handle.get(), 16, 4, 0), 0);
    const int target = callbacks.load() + int(1000000000ull / s.period_ns) + 2;
    EXPECT_TRUE(WaitUntil([&] { return callbacks.load() >= target; }));
    return handle.get();
  }
  // Waits on the clock until the recording has ended by itself.
  // The recording ends when the engine stops capturing and its end notice has been posted
  // (the flag drops just before the post): each start notice has its end notice.
  bool WaitEnded(HVgrab h, uint32_t ms = 120000) {
    return WaitUntil([&] { return vgrab_fcapturing(h) == 0 && sink.Of(kRecording).size() % 2 == 0; }, ms);
  }
  std::vector<int64_t> RecordingEvents() {
    std::vector<int64_t> out;
    for (const auto& p : sink.Of(kRecording)) {
      EXPECT_EQ(p.target, kView);
      out.push_back(int64_t(p.wparam));
    }
    return out;
  }
  std::string dir;
};

// ---- SER ----

struct SerCase {
  const char* name;
  PixelForm form;
  int32_t raw_bits;
  uint32_t colour_id;
  uint32_t bits;
};

class SerRecording : public RecordingTest, public ::testing::WithParamInterface<SerCase> {};

// Frames are written top row first, with the samples the stream delivered, one
// stamp per frame of the clock's wall time at arrival.
TEST_P(SerRecording, WritesTheStreamsSamplesWithItsColourIdAndStamps) {
  const SerCase c = GetParam();
  const PacedScript script{.width = 16, .height = 12, .form = c.form, .raw_bits = c.raw_bits};
  HVgrab h = StartPaced(script);
  const std::string path = dir + "/clip.ser";
  const int64_t before = SerStamp(win::SystemTicks());
  ASSERT_EQ(vgrab_capture_astro(h, path.c_str(), 0, 20), 0);
  EXPECT_EQ(vgrab_fcapturing(h), 1);
  ASSERT_TRUE(WaitEnded(h));
  const int64_t after = SerStamp(win::SystemTicks());
  EXPECT_EQ(RecordingEvents(), (std::vector<int64_t>{0, 1}));

  kestrix::SerFile ser;
  ASSERT_EQ(kestrix::SerOpen(path, ser), kestrix::kSerOk);
  EXPECT_EQ(ser.colourId(), c.colour_id);
  EXPECT_EQ(ser.byteOrder(), 0u);
  EXPECT_EQ(ser.width(), 16u);
  EXPECT_EQ(ser.height(), 12u);
  EXPECT_EQ(ser.bits(), c.bits);
  ASSERT_EQ(ser.frameCount(), 20u);

  const std::vector<uint8_t> file = ReadFile(path);
  const size_t bytes = c.bits > 8 ? 2 : 1;
  const size_t frame = 16 * 12 * bytes;
  ASSERT_EQ(file.size(), kSerHeaderBytes + 20 * frame + 20 * 8);
  PacedSource source(script);
  // Consecutive frames of the stream (nothing dropped), whichever came first.
  uint32_t first_seq = 0;
  for (uint32_t seq = 1; seq < 200 && first_seq == 0; ++seq) {
    const SourceFrame f = source.Make(seq);
    const std::vector<uint8_t>& want = c.raw_bits > 0 ? f.raw.data : f.data;
    if (std::equal(want.begin(), want.end(), file.begin() + kSerHeaderBytes)) first_seq = seq;
  }
  ASSERT_NE(first_seq, 0u) << "the first frame is not a frame of the stream";
  for (uint32_t k = 0; k < 20; ++k) {
    const SourceFrame f = source.Make(first_seq + k);
    const std::vector<uint8_t>& want = c.raw_bits > 0 ? f.raw.data : f.data;
    ASSERT_TRUE(std::equal(want.begin(), want.end(), file.begin() + ptrdiff_t(kSerHeaderBytes + k * frame)))
        << "frame " << k;
  }
  int64_t last = before;
  for (uint32_t k = 0; k < 20; ++k) {
    int64_t stamp;
    std::memcpy(&stamp, file.data() + kSerHeaderBytes + 20 * frame + k * 8, 8);
    EXPECT_GE(stamp, last) << k;
    EXPECT_LE(stamp, after) << k;
    last = stamp;
  }
  EXPECT_EQ(vgrab_get_framecount(h), 20u);
  EXPECT_EQ(vgrab_filesize(h), uint32_t(file.size() / 1024));
}

INSTANTIATE_TEST_SUITE_P(Streams, SerRecording,
                         // The stream's code "GBRG" (G R / B G) is SER's GRBG.
                         ::testing::Values(SerCase{"Raw12", PixelForm::kBgr24, 12, 9, 12},
                                           SerCase{"Raw8", PixelForm::kBgr24, 8, 9, 8},
                                           SerCase{"Grey8", PixelForm::kGrey, 0, 0, 8}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SerStamp, CountsHundredNanosecondTicksFromTheYearOne) {
  // 1970-01-01 is 719162 days after 0001-01-01.
  EXPECT_EQ(SerStamp(0), 719162LL * 86400 * 10000000);
  EXPECT_EQ(SerStamp(12345), 719162LL * 86400 * 10000000 + 12345);
}

// The library's codes list the cells column by column ("GBRG" is G R / B G); the SER
// id names the first row, then the second.
TEST(SerColourId, NamesTheRowsOfTheLibrarysPattern) {
  EXPECT_EQ(SerColourId(FourCc('R', 'G', 'G', 'B')), 8u);   // R G / G B
  EXPECT_EQ(SerColourId(FourCc('G', 'B', 'R', 'G')), 9u);   // G R / B G: SER GRBG
  EXPECT_EQ(SerColourId(FourCc('G', 'R', 'B', 'G')), 10u);  // G B / R G: SER GBRG
  EXPECT_EQ(SerColourId(FourCc('B', 'G', 'G', 'R')), 11u);  // B G / G R
  EXPECT_EQ(SerColourId(FourCc('Y', '8', '0', '0')), 0u);
  EXPECT_EQ(SerColourId(FourCc('Y', 'Y', 'Y', 'Y')), 0u);
}

// Header stamps: the local time is the UTC time moved by the zone's offset at that
// moment (summer and winter in a zone with daylight saving; a zone west of UTC).
TEST(SerLocalStamp, MovesTheUtcStampByTheZonesOffset) {
  struct Case {
    const char* zone;
    int64_t unix_seconds;
    int64_t offset_seconds;
  };
  const Case cases[] = {
      {"UTC", 1767225600, 0},                // 2026-01-01
      {"Europe/Berlin", 1767225600, 3600},   // winter
      {"Europe/Berlin", 1782864000, 7200},   // 2026-07-01, summer
      {"America/New_York", 1767225600, -18000},
  };
  const char* before = std::getenv("TZ");
  const std::string kept = before != nullptr ? before : "";
  for (const Case& c : cases) {
    ::setenv("TZ", c.zone, 1);
    ::tzset();
    const int64_t utc = SerStamp(c.unix_seconds * 10000000);
    EXPECT_EQ(SerLocalStamp(utc) - utc, c.offset_seconds * 10000000) << c.zone;
  }
  if (before != nullptr) {
    ::setenv("TZ", kept.c_str(), 1);
  } else {
    ::unsetenv("TZ");
  }
  ::tzset();
}

struct RefusedCase {
  const char* name;
  PacedScript script;
  const char* says;
};

class SerRefused : public RecordingTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(SerRefused, AnswersNotSupportedWithoutAFileAndWarns) {
  const RefusedCase c = GetParam();
  VgrabDialogs dialogs;
  dialogs.warning = &KeepWarning;
  vgrab_register_dialogs(&dialogs);
  HVgrab h = StartPaced(c.script);
  const std::string path = dir + "/refused.ser";
  EXPECT_EQ(vgrab_capture_astro(h, path.c_str(), 0, 0), int32_t(0x80070032u));
  EXPECT_FALSE(fs::exists(path));
  EXPECT_EQ(vgrab_fcapturing(h), 0);
  EXPECT_TRUE(RecordingEvents().empty());
  std::lock_guard lock(g_warn_mu);
  ASSERT_EQ(g_warnings.size(), 1u);
  EXPECT_NE(g_warnings[0].find(c.says), std::string::npos) << g_warnings[0];
  EXPECT_NE(g_warnings[0].find("record RAW, or choose AVI or MP4"), std::string::npos) << g_warnings[0];
}

INSTANTIATE_TEST_SUITE_P(
    Streams, SerRefused,
    ::testing::Values(RefusedCase{"Rgb", {.width = 16, .height = 12}, "not colour RGB"},
                      RefusedCase{"TooNarrow", {.width = 6, .height = 12, .raw_bits = 8}, "8 to 8192"},
                      RefusedCase{"TooWide", {.width = 8200, .height = 8, .raw_bits = 8}, "8 to 8192"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- limits and queries ----

TEST_F(RecordingTest, TimeLimitOfTwoSecondsAtFortySevenPerSecondKeepsNinetyFourFrames) {
  HVgrab h = StartPaced({.raw_bits = 8, .period_ns = 1000000000ull / 47});
  const std::string path = dir + "/timed.ser";
  ASSERT_EQ(vgrab_capture_astro(h, path.c_str(), 2, 0), 0);
  EXPECT_EQ(vgrab_get_timelimit(h), 2);
  ASSERT_TRUE(WaitEnded(h));
  EXPECT_EQ(RecordingEvents(), (std::vector<int64_t>{0, 1}));
  kestrix::SerFile ser;
  ASSERT_EQ(kestrix::SerOpen(path, ser), kestrix::kSerOk);
  EXPECT_EQ(ser.frameCount(), 94u);
  EXPECT_EQ(vgrab_get_framecount(h), 94u);
}

TEST_F(RecordingTest, FrameLimitStopsAtFifty) {
  HVgrab h = StartPaced({.raw_bits = 8});
  const std::string path = dir + "/counted.ser";
  ASSERT_EQ(vgrab_capture_astro(h, path.c_str(), 0, 50), 0);
  EXPECT_EQ(vgrab_get_framelimit(h), 50);
  ASSERT_TRUE(WaitEnded(h));
  EXPECT_EQ(RecordingEvents(), (std::vector<int64_t>{0, 1}));
  kestrix::SerFile ser;
  ASSERT_EQ(kestrix::SerOpen(path, ser), kestrix::kSerOk);
  EXPECT_EQ(ser.frameCount(), 50u);
}

TEST_F(RecordingTest, QueriesDescribeTheRunningAndTheStoppedRecording) {
  HVgrab h = StartPaced({.raw_bits = 8});
  const std::string path = dir + "/asked.ser";
  EXPECT_EQ(vgrab_fcapturing(h), 0);
  EXPECT_STREQ(vgrab_filepath(h), "");
  const uint64_t start_ms = win::SteadyMs();
  ASSERT_EQ(vgrab_capture_astro(h, path.c_str(), 0, 0), 0);
  EXPECT_EQ(vgrab_get_capstarttime(h), start_ms);
  EXPECT_STREQ(vgrab_filepath(h), path.c_str());
  EXPECT_EQ(vgrab_get_timelimit(h), 0);
  EXPECT_EQ(vgrab_get_framelimit(h), 0);
  // A second start while one runs is refused and leaves the first alone.
  EXPECT_LT(vgrab_capture_astro(h, (dir + "/second.ser").c_str(), 0, 0), 0);
  EXPECT_FALSE(fs::exists(dir + "/second.ser"));
  ASSERT_TRUE(WaitUntil([&] { return vgrab_get_framecount(h) >= 30; }));
  EXPECT_EQ(vgrab_stop_capture(h), 0);
  EXPECT_EQ(vgrab_fcapturing(h), 0);
  EXPECT_EQ(RecordingEvents(), (std::vector<int64_t>{0, 0}));

  kestrix::SerFile ser;
  ASSERT_EQ(kestrix::SerOpen(path, ser), kestrix::kSerOk);
  EXPECT_EQ(vgrab_get_framecount(h), ser.frameCount());
  EXPECT_EQ(vgrab_filesize(h), uint32_t(fs::file_size(path) / 1024));
  EXPECT_STREQ(vgrab_filepath(h), path.c_str());
  EXPECT_EQ(vgrab_get_capstarttime(h), start_ms);
}

// A recording's file is finished when it ends: the recordings after it, of either
// kind, leave it as it was (its modification time took the next one's start).
TEST_F(RecordingTest, AFinishedRecordingIsLeftAsItWasByTheNextOne) {
  HVgrab h = StartPaced({.width = 32, .height = 24});
  const auto stamp = [](const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return std::pair(int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec, int64_t(st.st_size));
  };
  std::vector<std::pair<std::string, std::pair<int64_t, int64_t>>> finished;
  for (const char* name : {"first.avi", "second.mp4", "third.avi"}) {
    SCOPED_TRACE(name);
    const std::string path = dir + "/" + name;
    ASSERT_EQ(vgrab_capture_astro(h, path.c_str(), 0, 5), 0);
    ASSERT_TRUE(WaitEnded(h));
    for (const auto& [earlier, was] : finished) EXPECT_EQ(stamp(earlier), was) << earlier << " changed";
    // A real-time step past the file system's time resolution, so a later write shows.
    timespec pause{0, 20000000};
    ::nanosleep(&pause, nullptr);
    finished.emplace_back(path, stamp(path));
  }
}

TEST_F(RecordingTest, WithoutAFrameOrWithAnUnknownExtensionNothingStarts) {
  handle.reset(MakeHandle(std::make_unique<PacedSource>(PacedScript{}), kFrameWindow, kView, 0));
  EXPECT_LT(vgrab_capture_astro(handle.get(), (dir + "/early.avi").c_str(), 0, 0), 0);
  HVgrab h = StartPaced({});
  EXPECT_EQ(vgrab_capture_astro(h, (dir + "/clip.mkv").c_str(), 0, 0), kEInvalidArg);
  EXPECT_LT(vgrab_capture_astro(h, (dir + "/no/such/folder/clip.avi").c_str(), 0, 0), 0);
  EXPECT_EQ(vgrab_capture_astro(nullptr, (dir + "/x.avi").c_str(), 0, 0), kEInvalidArg);
  EXPECT_EQ(vgrab_fcapturing(h), 0);
  EXPECT_TRUE(fs::is_empty(dir));
  EXPECT_TRUE(RecordingEvents().empty());
}

// ---- the standard edition's recording: the engine names it ----

struct WizardScript {
  bool accept = true;
  int32_t set_rename = -1;  // >= 0: the wizard's check box changes the flag
  int calls = 0;
  int renames = 0;
  std::string offered;
};
WizardScript g_wizard;

bool ScriptedWizard(HVgrab, QWidget*, int32_t* rename) {
  ++g_wizard.calls;
  if (g_wizard.set_rename >= 0) *rename = g_wizard.set_rename;
  return g_wizard.accept;
}
bool ScriptedRename(QWidget*, const char* path, char* renamed, size_t size) {
  ++g_wizard.renames;
  g_wizard.offered = path;
  std::snprintf(renamed, size, "%s", "Saturn night");
  return true;
}

class MicroRecording : public RecordingTest {
 protected:
  void SetUp() override {
    RecordingTest::SetUp();
    g_wizard = {};
    // The engine's owner with its settings in a scratch folder.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QString::fromStdString(dir + "/settings"));
    vgrab_fini();
    VgrabInitRecord r{};
    std::copy(std::begin(kMessages), std::end(kMessages), r.messages);
    r.sink = &sink;
    r.event_callback = [] { callbacks.fetch_add(1); };
    r.company = "vgrab-record-test";
    r.product = "micro";
    vgrab_init(&r);
    RecordSettings s;
    s.container = RecordContainer::kSer;
    s.prefix = "Run";
    s.stamp_style = 0;
    s.folder = dir + "/videos";
    s.frame_limit = 12;
    WriteRecordSettings(s);
  }
  static void Register(bool wizard) {
    VgrabDialogs d;
    d.record_wizard = wizard ? &ScriptedWizard : nullptr;
    d.rename = &ScriptedRename;
    d.warning = &KeepWarning;
    vgrab_register_dialogs(&d);
  }
  std::vector<fs::path> Videos() const {
    std::vector<fs::path> out;
    if (fs::exists(dir + "/videos"))
      for (const auto& e : fs::directory_iterator(dir + "/videos")) out.push_back(e.path());
    return out;
  }
};

TEST_F(MicroRecording, NamesTheFileFromTheSettingsAndKeepsTheirLimits) {
  HVgrab h = StartPaced({.raw_bits = 8});
  int32_t rename = 0;
  ASSERT_EQ(vgrab_capture_micro(h, 1, &rename), 0);
  EXPECT_EQ(vgrab_get_framelimit(h), 12);
  ASSERT_TRUE(WaitEnded(h));
  const std::vector<fs::path> videos = Videos();
  ASSERT_EQ(videos.size(), 1u);
  EXPECT_EQ(videos[0].string(), vgrab_filepath(h));
  const std::string name = videos[0].filename().string();
  // "Run_yyyyMMdd-HHmmss.ser"
  EXPECT_EQ(name.rfind("Run_", 0), 0u) << name;
  EXPECT_EQ(name.size(), std::string("Run_20260101-000000.ser").size()) << name;
  EXPECT_EQ(videos[0].extension(), ".ser");
  kestrix::SerFile ser;
  ASSERT_EQ(kestrix::SerOpen(videos[0].string(), ser), kestrix::kSerOk);
  EXPECT_EQ(ser.frameCount(), 12u);
  // A second recording in the same second gets a name of its own.
  ASSERT_EQ(vgrab_capture_micro(h, 1, &rename), 0);
  ASSERT_TRUE(WaitEnded(h));
  EXPECT_EQ(Videos().size(), 2u);
  EXPECT_NE(std::string(vgrab_filepath(h)), videos[0].string());
}

TEST_F(MicroRecording, TheWizardRunsUnlessToldNotToAndMayChangeTheRenameFlag) {
  Register(true);
  HVgrab h = StartPaced({.raw_bits = 8});
  int32_t rename = 0;
  g_wizard.accept = false;
  EXPECT_LT(vgrab_capture_micro(h, 0, &rename), 0);
  EXPECT_EQ(g_wizard.calls, 1);
  EXPECT_TRUE(Videos().empty());
  EXPECT_TRUE(RecordingEvents().empty());

  g_wizard.accept = true;
  g_wizard.set_rename = 1;
  ASSERT_EQ(vgrab_capture_micro(h, 0, &rename), 0);
  EXPECT_EQ(g_wizard.calls, 2);
  EXPECT_EQ(rename, 1);
  ASSERT_TRUE(WaitUntil([&] { return vgrab_get_framecount(h) >= 3; }));
  const std::string recorded = vgrab_filepath(h);
  // Stopping offers the name; the file takes the new one in its folder.
  ASSERT_EQ(vgrab_stop_capture(h), 0);
  EXPECT_EQ(g_wizard.renames, 1);
  EXPECT_EQ(g_wizard.offered, recorded);
  const std::string renamed = dir + "/videos/Saturn night.ser";
  EXPECT_STREQ(vgrab_filepath(h), renamed.c_str());
  EXPECT_TRUE(fs::exists(renamed));
  EXPECT_FALSE(fs::exists(recorded));
  ASSERT_EQ(vgrab_stop_capture(h), 0);
  EXPECT_EQ(g_wizard.renames, 1) << "the name is offered once";

  // No wizard: the flag is left alone and no wizard is shown.
  g_wizard.set_rename = 0;
  int32_t keep = 1;
  ASSERT_EQ(vgrab_capture_micro(h, 1, &keep), 0);
  EXPECT_EQ(g_wizard.calls, 2);
  EXPECT_EQ(keep, 1);
  vgrab_stop_capture(h);
}

// ---- AVI and MP4 ----

struct MediaCase {
  const char* name;
  const char* extension;
  AviCodec codec;
  const char* probe_codec;
  bool exact;  // decodes to exactly the delivered pixels
};

class MediaRecording : public RecordingTest, public ::testing::WithParamInterface<MediaCase> {};

TEST_P(MediaRecording, IsReadBackWithItsSizeFrameCountAndRate) {
  const MediaCase c = GetParam();
  RecordSettings s;
  s.codec = c.codec;
  s.quality = 95;
  // The codec comes from the settings of the engine's owner: a scratch one here.
  vgrab_fini();
  VgrabInitRecord r{};
  std::copy(std::begin(kMessages), std::end(kMessages), r.messages);
  r.sink = &sink;
  r.event_callback = [] { callbacks.fetch_add(1); };
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QString::fromStdString(dir + "/settings"));
  r.company = "vgrab-record-test";
  r.product = c.name;
  vgrab_init(&r);
  WriteRecordSettings(s);

  const PacedScript script{.width = 64, .height = 48, .sample = &SmoothSample};
  HVgrab h = StartPaced(script);
  // The rate is measured over the last second: ask half a period after a frame.
  const uint32_t seen = vgrab_take_frames(h);
  (void)seen;
  ASSERT_TRUE(WaitUntil([&] { return vgrab_take_frames(h) > 0; }));
  win::SleepMs(20);
  const std::string path = dir + "/clip" + c.extension;
  ASSERT_EQ(vgrab_capture_astro(h, path.c_str(), 0, 30), 0);
  ASSERT_TRUE(WaitEnded(h));
  EXPECT_EQ(RecordingEvents(), (std::vector<int64_t>{0, 1}));
  EXPECT_EQ(vgrab_filesize(h), uint32_t(fs::file_size(path) / 1024));

  const auto probe = Probe(path);
  EXPECT_EQ(probe.count("codec_name") ? probe.at("codec_name") : "", c.probe_codec);
  EXPECT_EQ(probe.count("width") ? probe.at("width") : "", "64");
  EXPECT_EQ(probe.count("height") ? probe.at("height") : "", "48");
  EXPECT_EQ(probe.count("nb_read_frames") ? probe.at("nb_read_frames") : "", "30");
  EXPECT_EQ(probe.count("r_frame_rate") ? probe.at("r_frame_rate") : "", "25/1");

  mediaio::MediaStatus status{};
  auto reader = mediaio::MediaReader::Open(path, &status);
  ASSERT_NE(reader, nullptr) << mediaio::StatusText(status);
  EXPECT_EQ(reader->Info().width, 64);
  EXPECT_EQ(reader->Info().height, 48);
  EXPECT_DOUBLE_EQ(reader->Info().fps, 25.0);
  mediaio::MediaFrame frame;
  int frames = 0;
  std::vector<uint8_t> first;
  while (reader->Read(frame) == mediaio::MediaStatus::kOk) {
    if (frames++ == 0) first = frame.data;
  }
  EXPECT_EQ(frames, 30);
  ASSERT_EQ(first.size(), size_t(64 * 48 * 3));
  // The first recorded frame is one of the stream, upright (upside down it would
  // be tens of levels off).
  PacedSource source(script);
  double best = 1e9;
  for (uint32_t seq = 1; seq < 200; ++seq) {
    const SourceFrame f = source.Make(seq);
    double diff = 0;
    for (size_t i = 0; i < first.size(); ++i) diff += std::abs(int(first[i]) - int(f.data[i]));
    best = std::min(best, diff / double(first.size()));
  }
  if (c.exact) {
    EXPECT_EQ(best, 0.0);
  } else {
    EXPECT_LT(best, 2.0);
  }
}

INSTANTIATE_TEST_SUITE_P(Containers, MediaRecording,
                         ::testing::Values(MediaCase{"MjpegAvi", ".avi", AviCodec::kMjpeg, "mjpeg", false},
                                           MediaCase{"RawAvi", ".avi", AviCodec::kUncompressed, "rawvideo", true},
                                           MediaCase{"H264Mp4", ".mp4", AviCodec::kMjpeg, "h264", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the time-lapse writer ----

class TimeLapseWriter : public ::testing::TestWithParam<int32_t> {};

TEST_P(TimeLapseWriter, FiveFramesAtFivePerSecondLastOneSecondAndStandUpright) {
  const std::string dir = TempDir(GetParam() < 0 ? "lapse-raw" : "lapse-mjpeg");
  const std::string path = dir + "/lapse.avi";
  const int32_t w = 62, h = 40;  // rows padded to 4 bytes
  HVgrabAvi avi = vgrab_avi_open(path.c_str(), w, h, GetParam(), 5.0);
  ASSERT_NE(avi, nullptr);
  const size_t stride = BitmapStride(w, 24);
  // Bottom-up rows: the last row in memory is the picture's top, drawn bright.
  for (int n = 0; n < 5; ++n) {
    std::vector<uint8_t> rows(stride * size_t(h), uint8_t(40 + n * 30));
    std::fill(rows.begin() + ptrdiff_t(stride * size_t(h - 8)), rows.end(), uint8_t(250));
    EXPECT_EQ(vgrab_avi_write(avi, rows.data()), 0);
  }
  vgrab_avi_close(avi);

  const auto probe = Probe(path);
  EXPECT_EQ(probe.count("nb_read_frames") ? probe.at("nb_read_frames") : "", "5");
  EXPECT_EQ(probe.count("r_frame_rate") ? probe.at("r_frame_rate") : "", "5/1");
  ASSERT_TRUE(probe.count("duration"));
  EXPECT_NEAR(std::stod(probe.at("duration")), 1.0, 1e-3);

  mediaio::MediaStatus status{};
  auto reader = mediaio::MediaReader::Open(path, &status);
  ASSERT_NE(reader, nullptr) << mediaio::StatusText(status);
  EXPECT_DOUBLE_EQ(reader->Info().fps, 5.0);
  mediaio::MediaFrame frame;
  int frames = 0;
  while (reader->Read(frame) == mediaio::MediaStatus::kOk) {
    ASSERT_EQ(frame.width, GetParam() < 0 ? w : w & ~1);
    // Top rows bright, bottom rows the frame's level.
    EXPECT_NEAR(frame.data[frame.stride * 2 + 3], 250, 4) << frames;
    EXPECT_NEAR(frame.data[frame.stride * size_t(frame.height - 3) + 3], 40 + frames * 30, 4) << frames;
    ++frames;
  }
  EXPECT_EQ(frames, 5);
  fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Codecs, TimeLapseWriter, ::testing::Values(90, -1));

// ffmpeg's MD5 of every packet of the first video stream of `path`, copied out
// without decoding.
std::vector<std::string> PacketSums(const std::string& path) {
  const std::string cmd = "ffmpeg -v error -i '" + path + "' -map 0:v:0 -c copy -f framemd5 - 2>/dev/null";
  std::vector<std::string> out;
  FILE* p = ::popen(cmd.c_str(), "r");
  if (p == nullptr) return out;
  char line[256];
  while (std::fgets(line, sizeof line, p) != nullptr) {
    std::string text(line);
    if (text.empty() || text[0] == '#') continue;
    const size_t comma = text.rfind(',');
    const size_t sum = text.find_first_not_of(' ', comma + 1);
    if (comma != std::string::npos && sum != std::string::npos) out.push_back(text.substr(sum, 32));
  }
  ::pclose(p);
  return out;
}

// The vector grey row against the plain one: the same answer and, for a grey row, the
// same luma, at every width up to past two vector steps and a camera row's, for the
// grey row and for each sample of each pixel turned off grey in turn (a pixel the
// steps read, one of the last step's reads past its pixels, or one of the tail).
TEST(MjpegGreyPictures, TheVectorRowMatchesThePlainRow) {
  uint32_t seed = 3;
  std::vector<int> widths(50);
  for (int w = 0; w < 50; ++w) widths[size_t(w)] = w;
  widths.push_back(1920);
  for (const int width : widths) {
    std::vector<uint8_t> grey(3 * size_t(width));
    for (int x = 0; x < width; ++x) {
      seed = seed * 1103515245u + 12345u;
      std::fill_n(grey.begin() + 3 * x, 3, uint8_t(seed >> 16));
    }
    const size_t offs = width <= 49 ? grey.size() : 0;
    for (size_t off = 0; off <= offs; ++off) {  // off == size: the grey row itself
      SCOPED_TRACE(::testing::Message() << width << " pixels, sample " << off << " off grey");
      std::vector<uint8_t> row = grey;
      if (off < row.size()) row[off] ^= 0x10;
      std::vector<uint8_t> plain(size_t(width), 0), vector(size_t(width), 0);
      const bool plain_grey = GreyRow(row.data(), plain.data(), width, GreyRowForm::kPlain);
      const bool vector_grey = GreyRow(row.data(), vector.data(), width, GreyRowForm::kVector);
      ASSERT_EQ(vector_grey, plain_grey);
      EXPECT_EQ(plain_grey, off == row.size());
      if (plain_grey) EXPECT_EQ(vector, plain);
    }
  }
}

// A grey picture goes into the MJPEG encoder without the scaler, and its frame is the
// very bytes the scaler's road gives, the odd last row and column left out alike; a
// picture with one pixel off grey, the last one the grey road reads or the first of
// its last row, takes the scaler's road.
TEST(MjpegGreyPictures, EncodeToTheBytesOfTheScalersRoad) {
  const std::string dir = TempDir("grey-road");
  const int32_t w = 67, h = 45;  // rows padded to 4 bytes; the encoder takes 66 x 44
  const size_t stride = BitmapStride(w, 24);
  uint32_t seed = 7;
  std::vector<uint8_t> grey(stride * size_t(h));
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      seed = seed * 1103515245u + 12345u;
      std::fill_n(grey.begin() + ptrdiff_t(stride * size_t(y) + size_t(x) * 3), 3, uint8_t(seed >> 16));
    }
  }
  // Bottom-up rows: the grey road reads memory row 44 first and row 1 last.
  std::vector<uint8_t> red_off = grey, blue_off = grey;
  red_off[stride * 1 + 65 * 3 + 2] ^= 0x80;
  blue_off[stride * 1] ^= 0x80;
  const auto write = [&](const std::string& path, bool scaler_only) {
    SetScalerOnlyForTesting(scaler_only);
    HVgrabAvi avi = vgrab_avi_open(path.c_str(), w, h, 90, 25.0);
    ASSERT_NE(avi, nullptr);
    for (const std::vector<uint8_t>* rows : {&grey, &red_off, &blue_off})
      EXPECT_EQ(vgrab_avi_write(avi, rows->data()), 0);
    vgrab_avi_close(avi);
    SetScalerOnlyForTesting(false);
  };
  write(dir + "/grey_road.avi", false);
  write(dir + "/scaler.avi", true);
  const std::vector<std::string> road = PacketSums(dir + "/grey_road.avi");
  const std::vector<std::string> scaler = PacketSums(dir + "/scaler.avi");
  ASSERT_EQ(scaler.size(), 3u);
  EXPECT_NE(scaler[1], scaler[0]) << "the red pixel changes the frame";
  EXPECT_NE(scaler[2], scaler[0]) << "the blue pixel changes the frame";
  EXPECT_EQ(road, scaler);
  fs::remove_all(dir);
}

TEST(TimeLapseWriterArguments, AreCheckedBeforeAnyFileIsMade) {
  const std::string dir = TempDir("lapse-args");
  EXPECT_EQ(vgrab_avi_open(nullptr, 64, 48, 90, 5), nullptr);
  EXPECT_EQ(vgrab_avi_open((dir + "/a.avi").c_str(), 0, 48, 90, 5), nullptr);
  EXPECT_EQ(vgrab_avi_open((dir + "/a.avi").c_str(), 64, 48, 90, 0), nullptr);
  EXPECT_EQ(vgrab_avi_open((dir + "/none/a.avi").c_str(), 64, 48, 90, 5), nullptr);
  EXPECT_TRUE(fs::is_empty(dir));
  EXPECT_EQ(vgrab_avi_write(nullptr, "x"), kEInvalidArg);
  vgrab_avi_close(nullptr);
  fs::remove_all(dir);
}

// ---- files cut short ----

// The child records on the steady clock (a forked child has no other threads, so it
// starts the engine's afresh) and never returns.
[[noreturn]] void RecordInChild(const std::string& path, const PacedScript& script) {
  RecordingEventSink events;
  VgrabInitRecord r{};
  std::copy(std::begin(kMessages), std::end(kMessages), r.messages);
  r.sink = &events;
  vgrab_init(&r);
  HVgrab h = MakeHandle(std::make_unique<PacedSource>(script), kFrameWindow, kView, 0);
  if (vgrab_start(h, 16, 4, 0) != 0) ::_exit(2);
  while (vgrab_take_frames(h) == 0) win::SleepMs(5);
  if (vgrab_capture_astro(h, path.c_str(), 0, 0) != 0) ::_exit(3);
  // Until killed, or until a full disk ends the recording.
  while (vgrab_fcapturing(h) != 0) win::SleepMs(10);
  vgrab_free(h);
  ::_exit(events.Of(kRecording).size() == 2 ? 0 : 4);
}

TEST(RecordingCutShort, AKilledRecordingOpensWithTheFramesOfTheLastCountRewrite) {
  BindCameraDemosaic();
  const std::string dir = TempDir("killed");
  const std::string path = dir + "/killed.ser";
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) RecordInChild(path, {.raw_bits = 8, .period_ns = 10000000});
  // The libraries' clock is the steady one here: a real wait of three seconds.
  win::SleepMs(3000);
  ::kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself: " << status;
  kestrix::SerFile ser;
  ASSERT_EQ(kestrix::SerOpen(path, ser), kestrix::kSerOk);
  // 100 frames a second; the count was rewritten at least at one and two seconds.
  EXPECT_GE(ser.frameCount(), 150u);
  EXPECT_TRUE(!kestrix::SerReadFrame(ser, -int32_t(ser.frameCount())).empty());
  fs::remove_all(dir);
}

TEST(RecordingCutShort, AFullDiskStopsTheRecordingAndKeepsAReadableFile) {
  BindCameraDemosaic();
  const std::string dir = TempDir("full");
  const std::string path = dir + "/full.ser";
  const PacedScript script{.width = 64, .height = 48, .raw_bits = 8, .period_ns = 5000000};
  constexpr rlim_t kLimit = 200 * 1024;  // about 66 frames of 3 KB
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails with EFBIG instead
    const rlimit limit{kLimit, kLimit};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    RecordInChild(path, script);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0) << "start and stop are both posted";
  kestrix::SerFile ser;
  ASSERT_EQ(kestrix::SerOpen(path, ser), kestrix::kSerOk);
  const uint64_t frame = 64 * 48;
  EXPECT_EQ(ser.frameCount(), (kLimit - kSerHeaderBytes) / frame);
  EXPECT_LE(fs::file_size(path), kLimit);
  EXPECT_TRUE(!kestrix::SerReadFrame(ser, -int32_t(ser.frameCount())).empty());
  fs::remove_all(dir);
}

// ---- a simulated Ostrel camera through the real libostrel.so ----

TEST(OstrelRecording, TwoHundredDeepRawFramesOpenWithTheirColourIdDepthAndChart) {
  constexpr uint32_t kOptionRaw = 4, kOptionBitDepth = 6;
  BindCameraDemosaic();
  const std::string dir = TempDir("ostrel");
  RecordingEventSink events;
  VgrabInitRecord r{};
  std::copy(std::begin(kMessages), std::end(kMessages), r.messages);
  r.sink = &events;
  r.camera_library = OSTREL_LIBRARY;
  vgrab_init(&r);
  std::string id;
  VgrabDevice* devices = vgrab_enum_device();
  for (VgrabDevice* d = devices; d != nullptr && d->id != nullptr; ++d)
    if (d->kind == 1 && std::string(d->displayname).find("M15B2") != std::string::npos) id = d->id;
  vgrab_free_dsvi(devices);
  ASSERT_FALSE(id.empty());
  const CaptureSource record{id.c_str(), "camera", 1, 0, nullptr};
  Handle handle(vgrab_device(kFrameWindow, kView, -1, &record));
  ASSERT_NE(handle, nullptr);
  HVgrab h = handle.get();
  ASSERT_EQ(vgrab_start(h, 4, 3, 0), 0);

  void* lib = dlopen(OSTREL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(lib, nullptr);
  const auto stop = reinterpret_cast<decltype(&Ostrel_Stop)>(dlsym(lib, "Ostrel_Stop"));
  const auto put_option = reinterpret_cast<decltype(&Ostrel_put_Option)>(dlsym(lib, "Ostrel_put_Option"));
  const auto raw_format = reinterpret_cast<decltype(&Ostrel_get_RawFormat)>(dlsym(lib, "Ostrel_get_RawFormat"));
  ASSERT_TRUE(stop && put_option && raw_format);
  auto* camera = static_cast<HOstrel>(vgrab_get_interface(h, nullptr));
  ASSERT_NE(camera, nullptr);
  // Raw mode and deep samples need a stopped camera.
  ASSERT_EQ(stop(camera), 0);
  ASSERT_GE(put_option(camera, kOptionRaw, 1), 0);
  ASSERT_GE(put_option(camera, kOptionBitDepth, 1), 0);
  vgrab_stop(h, 0);
  ASSERT_EQ(vgrab_start(h, 8, 3, 0), 0);
  camera = static_cast<HOstrel>(vgrab_get_interface(h, nullptr));  // the started camera's
  ASSERT_NE(camera, nullptr);
  uint32_t fourcc = 0, depth = 0;
  ASSERT_GE(raw_format(camera, &fourcc, &depth), 0);
  ASSERT_GT(depth, 8u);
  // The frames are compared with the chart sample by sample: at the default light (the
  // region's frames below come after it is set).
  ASSERT_TRUE(vgrab::testing::LoadedOstrel{}.HoldDefaultLight(camera));
  const auto put_roi = reinterpret_cast<decltype(&Ostrel_put_Roi)>(dlsym(lib, "Ostrel_put_Roi"));
  ASSERT_NE(put_roi, nullptr);

  // The library runs on its own steady clock: real waits with generous bounds.
  const auto wait_real = [](const std::function<bool()>& ready) {
    const uint64_t until = win::SteadyMs() + 120000;
    while (!ready()) {
      if (win::SteadyMs() > until) return false;
      win::SleepMs(5);
    }
    return true;
  };
  // A small region keeps 200 deep frames cheap to stream and check; the recording
  // starts once the region's frames arrive.
  constexpr int32_t width = 320, height = 240;
  ASSERT_GE(put_roi(camera, 0, 0, width, height), 0);
  ASSERT_TRUE(wait_real([&] {
    FrameInfo info{};
    return vgrab_get_frameinfo(h, &info) == 0 && info.width == uint32_t(width) && info.height == uint32_t(height);
  }));
  const std::string path = dir + "/ostrel.ser";
  ASSERT_EQ(vgrab_capture_astro(h, path.c_str(), 0, 200), 0);
  ASSERT_TRUE(wait_real([&] { return vgrab_fcapturing(h) == 0; }));
  EXPECT_EQ(events.Of(kRecording).size(), 2u);

  kestrix::SerFile ser;
  ASSERT_EQ(kestrix::SerOpen(path, ser), kestrix::kSerOk);
  EXPECT_EQ(ser.colourId(), SerColourId(fourcc));
  EXPECT_EQ(ser.bits(), depth);
  EXPECT_EQ(ser.width(), uint32_t(width));
  EXPECT_EQ(ser.height(), uint32_t(height));
  ASSERT_EQ(ser.frameCount(), 200u);
  const std::vector<uint8_t> file = ReadFile(path);
  const size_t frame = size_t(width) * size_t(height) * 2;
  ASSERT_GE(file.size(), kSerHeaderBytes + 200 * frame);
  EXPECT_TRUE(RawIsChartFrame(file.data() + kSerHeaderBytes, width, height, int(depth), fourcc, kLineRoundedLight))
      << "first";
  EXPECT_TRUE(RawIsChartFrame(file.data() + kSerHeaderBytes + 199 * frame, width, height, int(depth), fourcc,
                              kLineRoundedLight))
      << "last";
  EXPECT_FALSE(kestrix::SerReadFrame(ser, -200).empty());
  handle.reset();
  vgrab_fini();
  fs::remove_all(dir);
}

}  // namespace
}  // namespace vgrab::testing
