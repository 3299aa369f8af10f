// Network cameras as a program sees them: the built libostrel.so is loaded with
// OSTREL_SIMULATE naming USB models, simulated network cameras answer over a veth
// pair from a camera namespace (the library's own adapter list finds the link), and
// only exported functions are called: enumerate, names, start, unload. The library
// runs on its steady clock here, so the waits are real; their limits are generous
// upper bounds, never speed checks.
#include <dirent.h>
#include <dlfcn.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <boost/interprocess/shared_memory_object.hpp>
#include <gtest/gtest.h>

#include "netcamsim/links.h"
#include "netcamsim/private_network.h"
#include "netcamsim/sim_camera.h"
#include "ostrel.h"
#include "win/hresult.h"

namespace {

size_t ThreadCount() {
  size_t n = 0;
  DIR* dir = opendir("/proc/self/task");
  if (dir == nullptr) return 0;
  while (dirent* e = readdir(dir)) n += e->d_name[0] != '.';
  closedir(dir);
  return n;
}

bool WaitFor(const std::function<bool()>& done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

class Library {
 public:
  explicit Library(const std::string& models) : handle_(Load(models)) {}
  ~Library() { Unload(); }
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;
  void Unload() {
    if (handle_ != nullptr) {
      EXPECT_EQ(dlclose(handle_), 0);
    }
    handle_ = nullptr;
    unsetenv("OSTREL_SIMULATE");
  }
  std::vector<CameraDevice> Enumerate(bool with_names = false) const {
    std::vector<CameraDevice> list(OSTREL_MAX_CAMERAS);
    list.resize(with_names ? EnumWithName(list.data()) : EnumV2(list.data()));
    return list;
  }

 private:
  // In the member initialisers, before the look-ups below.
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
  decltype(&Ostrel_EnumV2) EnumV2 = Find<decltype(&Ostrel_EnumV2)>("Ostrel_EnumV2");
  decltype(&Ostrel_EnumWithName) EnumWithName = Find<decltype(&Ostrel_EnumWithName)>("Ostrel_EnumWithName");
  decltype(&Ostrel_get_Name) GetName = Find<decltype(&Ostrel_get_Name)>("Ostrel_get_Name");
  decltype(&DllGigeEnable) GigeEnable = Find<decltype(&DllGigeEnable)>("DllGigeEnable");
};

std::vector<std::string> Names(const std::vector<CameraDevice>& list) {
  std::vector<std::string> out;
  for (const CameraDevice& d : list) out.emplace_back(d.displayname);
  return out;
}

TEST(NetworkEnumeration, NetworkCamerasFollowTheUsbCamerasNamedByTheirAddresses) {
  NETCAMSIM_REQUIRE_PRIVATE_NETWORK();
  netcamsim::CameraNamespace cameras;
  if (cameras.error() != 0) GTEST_SKIP() << "no second namespace: " << cameras.error();
  netcamsim::VethPair pair(cameras, {});
  if (pair.error() == EOPNOTSUPP) GTEST_SKIP() << "the kernel offers no veth links";
  ASSERT_EQ(pair.error(), 0);
  int added = -1;
  cameras.Run([&] {
    added = netcamsim::AddAddress("nc0c", "169.254.77.3", 24);
    if (added == 0) added = netcamsim::AddAddress("nc0c", "169.254.77.4", 24);
  });
  ASSERT_EQ(added, 0);
  const std::string session_name = "/ostrel-enum-test-" + std::to_string(::getpid());
  setenv("OSTREL_GIGE_SESSION_NAME", session_name.c_str(), 1);
  // With simulated cameras named, the library looks only on the links it is told of.
  setenv("OSTREL_SIMULATE_ADAPTERS", "nc0", 1);

  // Three cameras of one model and one user name, listed in sid order whatever the
  // order they answer in; the one at .3 has a 200-byte name with a 3-byte character
  // across the 63-byte cut.
  std::vector<std::unique_ptr<netcamsim::SimCamera>> sims;
  const std::pair<const char*, uint32_t> plan[] = {{"n2", 0xA9FE4D02u}, {"n3", 0xA9FE4D04u}, {"n1", 0xA9FE4D03u}};
  for (const auto& [sid, address] : plan) {
    const uint32_t ip = address;
    netcamsim::DescriptionProfile p;
    p.sid.text = sid;
    p.sn.text = std::string("SN-") + sid;
    p.mac[5] = uint8_t(ip);
    if (ip == 0xA9FE4D03u) p.name = {std::string(62, 'n') + "\xE2\x82\xAC" + std::string(135, 'z'), 200};
    cameras.Run([&] { sims.push_back(std::make_unique<netcamsim::SimCamera>(ip, p)); });
    ASSERT_EQ(sims.back()->error(), 0);
  }

  const size_t threads_before = ThreadCount();
  Library lib("SIM-M15D3,SIM-M15D3");
  ASSERT_TRUE(lib.EnumV2 && lib.EnumWithName && lib.GetName && lib.GigeEnable);
  char name[64] = {};
  EXPECT_EQ(lib.GetName("~n1", name), E_UNEXPECTED);

  // Not started: the USB cameras alone, the two of one model numbered.
  auto list = lib.Enumerate();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(Names(list)[0].substr(Names(list)[0].size() - 3), " #1");
  EXPECT_EQ(Names(list)[1].substr(Names(list)[1].size() - 3), " #2");
  const std::string usb_name = Names(list)[0].substr(0, Names(list)[0].size() - 3);

  ASSERT_EQ(lib.GigeEnable(nullptr, nullptr), 0);
  ASSERT_TRUE(WaitFor([&] { return lib.Enumerate().size() == 5; })) << lib.Enumerate().size();
  list = lib.Enumerate();
  const auto names = Names(list);
  EXPECT_EQ(names[0], usb_name + " #1");
  EXPECT_EQ(names[1], usb_name + " #2");
  EXPECT_STREQ(list[2].id, "~n1");
  EXPECT_STREQ(list[3].id, "~n2");
  EXPECT_STREQ(list[4].id, "~n3");
  EXPECT_EQ(names[3], "bench camera(169.254.77.2)");
  EXPECT_EQ(names[4], "bench camera(169.254.77.4)");
  // n1's name is its own: no equal name, no suffix.
  EXPECT_EQ(names[2], std::string(62, 'n'));
  ASSERT_NE(list[3].model, nullptr);
  EXPECT_EQ(list[3].model, list[4].model);  // one run-time record per model

  // The name reader is not asked for network cameras: they keep their names.
  const auto named = Names(lib.Enumerate(true));
  ASSERT_EQ(named.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(named.begin() + 2, named.end()),
            std::vector<std::string>(names.begin() + 2, names.end()));

  std::memset(name, 'x', sizeof name);
  EXPECT_EQ(lib.GetName("~n1", name), 0);
  EXPECT_EQ(std::string(name), std::string(62, 'n'));  // 63 bytes would split the character
  EXPECT_EQ(lib.GetName("~SN-n2", name), 0);
  EXPECT_STREQ(name, "bench camera");
  EXPECT_EQ(lib.GetName("~n9", name), E_INVALIDARG);

  // Unloading ends the manager and its thread.
  lib.Unload();
  EXPECT_TRUE(WaitFor([&] { return ThreadCount() <= threads_before; })) << ThreadCount() << " > " << threads_before;
  sims.clear();
  boost::interprocess::shared_memory_object::remove(session_name.c_str());
  unsetenv("OSTREL_GIGE_SESSION_NAME");
  unsetenv("OSTREL_SIMULATE_ADAPTERS");
}

}  // namespace
