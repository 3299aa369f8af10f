// Simulated cameras as a program sees them: a fresh instance of the built libostrel.so
// is loaded with OSTREL_SIMULATE naming the models (the list is read once per
// instance), and only its exported functions are called: enumerate, open, stream in
// pull and push mode, set the exposure, re-plug, stop, close, unload. The library runs
// on its own steady clock here, so the waits are real; their limits are generous
// upper bounds, never speed checks.
#include <dirent.h>
#include <dlfcn.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "camsim/group1_profiles.h"
#include "camsim/io_family_profiles.h"
#include "ostrel.h"
#include "win/hresult.h"

namespace {

constexpr auto kFrameWait = std::chrono::seconds(60);

// Threads of this process.
size_t ThreadCount() {
  size_t n = 0;
  DIR* dir = opendir("/proc/self/task");
  if (dir == nullptr) return 0;
  while (dirent* e = readdir(dir)) {
    if (e->d_name[0] != '.') ++n;
  }
  closedir(dir);
  return n;
}

bool LibraryMapped() {
  std::ifstream maps("/proc/self/maps");
  const std::string file = std::string(OSTREL_LIBRARY_FILE).substr(std::string(OSTREL_LIBRARY_FILE).rfind('/'));
  std::string line;
  while (std::getline(maps, line)) {
    if (line.find(file) != std::string::npos) return true;
  }
  return false;
}

// One loaded instance of the library and the exports the tests call.
class Library {
 public:
  // The list is read when the library first looks for devices: it stays set until the
  // instance is unloaded.
  explicit Library(const std::string& models) : handle_(Load(models)) {}
  ~Library() { Unload(); }
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  bool loaded() const { return handle_ != nullptr; }
  void Unload() {
    if (handle_ != nullptr) {
      EXPECT_EQ(dlclose(handle_), 0);
    }
    handle_ = nullptr;
    unsetenv("OSTREL_SIMULATE");
  }

  std::vector<CameraDevice> Enumerate() const {
    std::vector<CameraDevice> list(OSTREL_MAX_CAMERAS);
    list.resize(EnumV2(list.data()));
    return list;
  }

 private:
  static void* Load(const std::string& models) {
    setenv("OSTREL_SIMULATE", models.c_str(), 1);
    void* handle = dlopen(OSTREL_LIBRARY_FILE, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) ADD_FAILURE() << dlerror();
    return handle;
  }
  template <typename F>
  F Find(const char* name) const {
    if (handle_ == nullptr) return nullptr;
    auto f = reinterpret_cast<F>(dlsym(handle_, name));
    if (f == nullptr) ADD_FAILURE() << "no export " << name;
    return f;
  }

  void* handle_ = nullptr;

 public:
#define OSTREL_EXPORT(name) decltype(&Ostrel_##name) name = Find<decltype(&Ostrel_##name)>("Ostrel_" #name)
  OSTREL_EXPORT(EnumV2);
  OSTREL_EXPORT(Open);
  OSTREL_EXPORT(Close);
  OSTREL_EXPORT(query_Model);
  OSTREL_EXPORT(get_Size);
  OSTREL_EXPORT(get_ExpTimeRange);
  OSTREL_EXPORT(put_ExpoTime);
  OSTREL_EXPORT(get_ExpoTime);
  OSTREL_EXPORT(StartPullModeWithCallback);
  OSTREL_EXPORT(StartPushModeV4);
  OSTREL_EXPORT(PullImageV4);
  OSTREL_EXPORT(Stop);
  OSTREL_EXPORT(Replug);
  OSTREL_EXPORT(put_Roi);
#undef OSTREL_EXPORT
};

// What a camera's callbacks delivered (they run on the camera's threads).
struct Delivery {
  std::mutex mutex;
  std::condition_variable changed;
  int images = 0;        // OSTREL_EVENT_IMAGE, or frames pushed
  int disconnects = 0;   // OSTREL_EVENT_DISCONNECTED
  uint32_t pushed_width = 0, pushed_height = 0;
  bool pushed_nonzero = true;

  static void OnEvent(unsigned event, void* ctx) {
    auto* d = static_cast<Delivery*>(ctx);
    std::lock_guard lock(d->mutex);
    if (event == OSTREL_EVENT_IMAGE) ++d->images;
    if (event == OSTREL_EVENT_DISCONNECTED) ++d->disconnects;
    d->changed.notify_all();
  }
  static void OnFrame(const void* data, const FrameInfo* info, int, void* ctx) {
    auto* d = static_cast<Delivery*>(ctx);
    if (data == nullptr || info == nullptr) return;
    const auto* bytes = static_cast<const uint8_t*>(data);
    const bool nonzero = std::any_of(bytes, bytes + size_t(info->width) * info->height, [](uint8_t b) { return b != 0; });
    std::lock_guard lock(d->mutex);
    ++d->images;
    d->pushed_width = info->width;
    d->pushed_height = info->height;
    d->pushed_nonzero = d->pushed_nonzero && nonzero;
    d->changed.notify_all();
  }
  // Waits until `count` images have come; false after the wait limit.
  bool WaitImages(int count) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, kFrameWait, [&] { return images >= count; });
  }
  bool WaitDisconnects(int count) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, kFrameWait, [&] { return disconnects >= count; });
  }
};

// The identifier of entry `index`; empty when the list is shorter.
std::string IdOf(const std::vector<CameraDevice>& list, size_t index) {
  return index < list.size() ? std::string(list[index].id) : std::string();
}

// Pulls the announced image `n` (1-based) at `bits`; answers its bytes. A program pulls
// once per announcement: images announced and not pulled hold the camera's buffers.
std::vector<uint8_t> PullImage(const Library& lib, HOstrel h, Delivery& delivery, int n, int bits, int32_t width,
                               int32_t height) {
  EXPECT_TRUE(delivery.WaitImages(n)) << "image " << n << " not announced";
  std::vector<uint8_t> image(size_t(width) * size_t(height) * size_t(bits / 8));
  FrameInfo info{};
  EXPECT_EQ(lib.PullImageV4(h, image.data(), 0, bits, -1, &info), S_OK) << "image " << n;
  EXPECT_EQ(int32_t(info.width), width);
  EXPECT_EQ(int32_t(info.height), height);
  EXPECT_TRUE(std::any_of(image.begin(), image.end(), [](uint8_t b) { return b != 0; })) << "image " << n << " is black";
  return image;
}

// Every model-named profile that a driver serves.
std::vector<std::string> DriverProfiles() {
  std::vector<std::string> names;
  for (const camsim::Profile& p : camsim::Group1Profiles()) names.emplace_back(p.model);
  for (const camsim::Profile& p : camsim::IoFamilyProfiles()) names.emplace_back(p.model);
  return names;
}

class SimulatedModelStream : public ::testing::TestWithParam<std::string> {};

TEST_P(SimulatedModelStream, StreamsThroughTheExportsInPullMode) {
  const size_t threads_before = ThreadCount();
  {
    Library lib(GetParam());
    ASSERT_TRUE(lib.loaded());
    const std::vector<CameraDevice> list = lib.Enumerate();
    ASSERT_EQ(list.size(), 1u);
    HOstrel h = lib.Open(list[0].id);
    ASSERT_NE(h, nullptr);
    int32_t width = 0, height = 0;
    ASSERT_EQ(lib.get_Size(h, &width, &height), S_OK);
    ASSERT_GT(width, 0);
    ASSERT_GT(height, 0);
    uint32_t lowest = 0, highest = 0, initial = 0;
    ASSERT_EQ(lib.get_ExpTimeRange(h, &lowest, &highest, &initial), S_OK);
    ASSERT_LE(lowest, highest);

    Delivery delivery;
    ASSERT_EQ(lib.StartPullModeWithCallback(h, &Delivery::OnEvent, &delivery), S_OK);
    const std::vector<uint8_t> first = PullImage(lib, h, delivery, 1, 24, width, height);
    const std::vector<uint8_t> second = PullImage(lib, h, delivery, 2, 24, width, height);
    EXPECT_NE(first, second) << "the picture does not move";
    // The exposure changes while streaming, and frames keep coming.
    const uint32_t exposure = std::clamp<uint32_t>(20000, lowest, highest);
    EXPECT_EQ(lib.put_ExpoTime(h, exposure), S_OK);
    uint32_t read_back = 0;
    EXPECT_EQ(lib.get_ExpoTime(h, &read_back), S_OK);
    EXPECT_EQ(read_back, exposure);
    (void)PullImage(lib, h, delivery, 3, 8, width, height);
    EXPECT_EQ(lib.Stop(h), S_OK);
    lib.Close(h);
    EXPECT_EQ(delivery.disconnects, 0);
  }
  EXPECT_FALSE(LibraryMapped());
  EXPECT_EQ(ThreadCount(), threads_before) << "a thread outlived the library";
}

std::string ProfileName(const ::testing::TestParamInfo<std::string>& info) {
  std::string name = info.param;
  std::replace(name.begin(), name.end(), '-', '_');
  return name;
}

INSTANTIATE_TEST_SUITE_P(Profiles, SimulatedModelStream, ::testing::ValuesIn(DriverProfiles()), ProfileName);

// A region reaches the frames on each way the models program their window (FPGA
// registers 0x0800/0x0900, 0xA200/0xA400, the generic rows' FPGA window, the I/O family).
TEST(SimulatedStream, RegionsReachTheFrames) {
  for (const char* model : {"SIM-M15B2", "SIM-M15BA", "SIM-M15D0", "SIM-M155C"}) {
    SCOPED_TRACE(model);
    Library lib(model);
    ASSERT_TRUE(lib.loaded());
    const std::vector<CameraDevice> list = lib.Enumerate();
    ASSERT_EQ(list.size(), 1u);
    HOstrel h = lib.Open(list[0].id);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(lib.put_Roi(h, 64, 32, 320, 240), S_OK);
    Delivery delivery;
    ASSERT_EQ(lib.StartPullModeWithCallback(h, &Delivery::OnEvent, &delivery), S_OK);
    (void)PullImage(lib, h, delivery, 1, 8, 320, 240);
    lib.Close(h);
  }
}

// Push mode on a colour and a monochrome sensor: frames of the reported size.
TEST(SimulatedStream, PushModeDeliversFramesOfTheReportedSize) {
  constexpr uint64_t kMonoFlag = 0x10;
  struct Case {
    const char* model;
    bool mono;
  };
  for (const Case& c : {Case{"SIM-M1552", false}, Case{"SIM-M15B2", true}}) {
    SCOPED_TRACE(c.model);
    Library lib(c.model);
    ASSERT_TRUE(lib.loaded());
    const std::vector<CameraDevice> list = lib.Enumerate();
    ASSERT_EQ(list.size(), 1u);
    HOstrel h = lib.Open(list[0].id);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ((lib.query_Model(h)->flag & kMonoFlag) != 0, c.mono);
    int32_t width = 0, height = 0;
    ASSERT_EQ(lib.get_Size(h, &width, &height), S_OK);
    Delivery delivery;
    ASSERT_EQ(lib.StartPushModeV4(h, &Delivery::OnFrame, &delivery, &Delivery::OnEvent, &delivery), S_OK);
    EXPECT_TRUE(delivery.WaitImages(3));
    EXPECT_EQ(lib.Stop(h), S_OK);
    lib.Close(h);
    std::lock_guard lock(delivery.mutex);
    EXPECT_EQ(int32_t(delivery.pushed_width), width);
    EXPECT_EQ(int32_t(delivery.pushed_height), height);
    EXPECT_TRUE(delivery.pushed_nonzero);
  }
}

// Three cameras stream side by side (push mode: nothing waits for the program to pull);
// one is re-plugged while streaming: it reports the disconnection once, closes cleanly
// and streams again once reopened, and the others never notice.
TEST(SimulatedStream, CamerasStreamIndependentlyAndSurviveAReplug) {
  Library lib("SIM-M15B2,SIM-M1453,SIM-M155C");
  ASSERT_TRUE(lib.loaded());
  const std::vector<CameraDevice> list = lib.Enumerate();
  ASSERT_EQ(list.size(), 3u);
  std::vector<HOstrel> handles;
  std::vector<Delivery> deliveries(3);
  for (size_t i = 0; i < 3; ++i) {
    handles.push_back(lib.Open(list[i].id));
    ASSERT_NE(handles[i], nullptr) << list[i].id;
    ASSERT_EQ(lib.StartPushModeV4(handles[i], &Delivery::OnFrame, &deliveries[i], &Delivery::OnEvent, &deliveries[i]), S_OK);
  }
  for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(deliveries[i].WaitImages(3)) << list[i].id;

  ASSERT_EQ(lib.Replug(list[1].id), 1);  // one device re-plugged
  EXPECT_TRUE(deliveries[1].WaitDisconnects(1));
  // The others keep streaming.
  for (size_t i : {size_t(0), size_t(2)}) {
    int seen = 0;
    {
      std::lock_guard lock(deliveries[i].mutex);
      seen = deliveries[i].images;
    }
    EXPECT_TRUE(deliveries[i].WaitImages(seen + 2)) << list[i].id;
  }
  lib.Close(handles[1]);
  {
    std::lock_guard lock(deliveries[1].mutex);
    EXPECT_EQ(deliveries[1].disconnects, 1);
  }

  // Plugged back: listed again, and it streams once reopened.
  const std::vector<CameraDevice> again = lib.Enumerate();
  ASSERT_EQ(again.size(), 3u);
  const std::string id = IdOf(again, 1);
  HOstrel reopened = lib.Open(id.c_str());
  ASSERT_NE(reopened, nullptr) << id;
  Delivery after;
  ASSERT_EQ(lib.StartPushModeV4(reopened, &Delivery::OnFrame, &after, &Delivery::OnEvent, &after), S_OK);
  EXPECT_TRUE(after.WaitImages(2));
  lib.Close(reopened);
  for (size_t i : {size_t(0), size_t(2)}) {
    lib.Close(handles[i]);
    EXPECT_EQ(deliveries[i].disconnects, 0) << list[i].id;
  }
}

// Unloading with a camera still streaming (and another opened and closed) ends every
// thread of the library; the leak check at exit sees nothing left behind.
TEST(SimulatedStream, UnloadWithACameraStreamingLeavesNoThread) {
  const size_t threads_before = ThreadCount();
  Delivery delivery;
  {
    Library lib("SIM-M15B2,SIM-M1541");
    ASSERT_TRUE(lib.loaded());
    const std::vector<CameraDevice> list = lib.Enumerate();
    ASSERT_EQ(list.size(), 2u);
    HOstrel closed = lib.Open(list[1].id);
    ASSERT_NE(closed, nullptr);
    lib.Close(closed);
    HOstrel h = lib.Open(list[0].id);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(lib.StartPullModeWithCallback(h, &Delivery::OnEvent, &delivery), S_OK);
    ASSERT_TRUE(delivery.WaitImages(2));
    EXPECT_GT(ThreadCount(), threads_before);
  }
  EXPECT_FALSE(LibraryMapped());
  EXPECT_EQ(ThreadCount(), threads_before);
}

}  // namespace
