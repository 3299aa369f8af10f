#include "device/device_replug.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/log/trace_log.h"
#include "device/camera_road.h"
#include "device/usb_device_tree.h"
#include "ostrel.h"
#include "win/clock.h"
#include "win/debug_output.h"
#include "win/virtual_clock.h"

namespace fs = std::filesystem;

namespace {

// A sysfs-shaped tree in a temporary folder:
//   devices/pci0000:00/0000:00:14.0            PCI controller (vendor/device, driver xhci_hcd)
//     usb1                                     root hub 1d6b:0003
//       1-2   camera 0547:1234                 (and its interface 1-2:1.0)
//       1-3   camera 0547:1234
//       1-4   other device abcd:00ef
// bus/usb/devices/<name> -> the device folders.
class FakeSysfs {
 public:
  explicit FakeSysfs(fs::path root) : root_(std::move(root)) {
    fs::remove_all(root_);
    pci_ = root_ / "devices/pci0000:00/0000:00:14.0";
    Attr(pci_, "vendor", "0x8086\n");
    Attr(pci_, "device", "0xa0ed\n");
    Driver(pci_, "xhci_hcd");
    hub_ = pci_ / "usb1";
    UsbDevice(hub_, "1d6b", "0003", "xHCI Host Controller", "Linux 6.1.0 xhci-hcd");
    Driver(hub_, "usb");
    camera_ = hub_ / "1-2";
    UsbDevice(camera_, "0547", "1234", "Camera", "(Maker)");
    fs::create_directories(camera_ / "1-2:1.0");
    UsbDevice(hub_ / "1-3", "0547", "1234", "Camera", "Maker");
    UsbDevice(hub_ / "1-4", "abcd", "00ef", "Other", "");
    Link("usb1", hub_);
    Link("1-2", camera_);
    Link("1-2:1.0", camera_ / "1-2:1.0");
    Link("1-3", hub_ / "1-3");
    Link("1-4", hub_ / "1-4");
  }
  ~FakeSysfs() { fs::remove_all(root_); }

  static void Attr(const fs::path& dir, const char* name, const std::string& text) {
    fs::create_directories(dir);
    std::ofstream(dir / name) << text;
  }
  static void UsbDevice(const fs::path& dir, const char* vid, const char* pid, const std::string& product,
                        const std::string& manufacturer) {
    Attr(dir, "idVendor", std::string(vid) + "\n");
    Attr(dir, "idProduct", std::string(pid) + "\n");
    Attr(dir, "bcdDevice", "0100\n");
    Attr(dir, "product", product + "\n");
    if (!manufacturer.empty()) Attr(dir, "manufacturer", manufacturer + "\n");
    Attr(dir, "authorized", "1\n");
  }
  void Driver(const fs::path& dir, const char* name) {
    fs::create_directories(root_ / "bus/drivers" / name);
    fs::create_symlink(root_ / "bus/drivers" / name, dir / "driver");
  }
  void Link(const char* name, const fs::path& target) {
    fs::create_directories(root_ / "bus/usb/devices");
    fs::create_symlink(target, root_ / "bus/usb/devices" / name);
  }
  std::string Canonical(const fs::path& p) const { return fs::canonical(p).string(); }

  fs::path root_, pci_, hub_, camera_;
};

// The real sysfs reader on the fake tree, recording writes and failing on demand.
class RecordingTree final : public ostrel::UsbDeviceTree {
 public:
  explicit RecordingTree(const fs::path& root) : sysfs_(root.string()) {}
  std::vector<std::string> Devices() const override { return sysfs_.Devices(); }
  std::optional<std::string> Read(const std::string& node, std::string_view attribute) const override {
    return sysfs_.Read(node, attribute);
  }
  int Write(const std::string& node, std::string_view attribute, std::string_view value) override {
    writes.push_back(fs::path(node).filename().string() + "/" + std::string(attribute) + "=" +
                     std::string(value) + "@" + std::to_string(win::SteadyMs() - start_ms));
    if (fail_value == value) return fail_errno;
    return sysfs_.Write(node, attribute, value);
  }
  std::optional<std::string> Parent(const std::string& node) const override { return sysfs_.Parent(node); }
  std::optional<std::string> Driver(const std::string& node) const override { return sysfs_.Driver(node); }

  std::vector<std::string> writes;
  uint64_t start_ms = 0;
  std::string fail_value;
  int fail_errno = 0;

 private:
  ostrel::SysfsUsbTree sysfs_;
};

// A camera road that records what the re-plug asks of it.
struct FakeRoad {
  static inline std::vector<std::string> calls;
  static inline bool open_fails = false;
  static inline HRESULT option_result = S_OK;
  static HOstrel Open(const char* id) {
    calls.push_back(std::string("open ") + id);
    return open_fails ? nullptr : reinterpret_cast<HOstrel>(&calls);
  }
  static HRESULT PutOption(HOstrel, uint32_t option, int32_t value) {
    calls.push_back("option " + std::to_string(option) + "=" + std::to_string(value));
    return option_result;
  }
  static void Close(HOstrel) { calls.push_back("close"); }
  static constexpr ostrel::CameraRoad kRoad{&Open, &PutOption, &Close};
};

class ReplugTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FakeRoad::calls.clear();
    FakeRoad::open_fails = false;
    FakeRoad::option_result = S_OK;
    saved_flag_ = ostrel::PrivateFlag();
    ostrel::g_private_flag = ostrel::kFlagLevelNormal;
    win::SetDebugSinkForTesting([this](std::string_view text) { trace_ += text; });
  }
  void TearDown() override {
    ostrel::RegisterCameraRoad(nullptr);
    ostrel::SetUsbDeviceTreeForTesting(nullptr);
    win::SetDebugSinkForTesting({});
    ostrel::g_private_flag = saved_flag_;
  }
  static fs::path Root() {
    return fs::path(::testing::TempDir()) /
           ("sysfs_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
  }

  FakeSysfs sysfs_{Root()};
  RecordingTree tree_{Root()};
  std::string trace_;
  uint32_t saved_flag_ = 0;
};

TEST(CrToHResult, Table) {
  struct Case {
    uint32_t cr;
    HRESULT hr;
  };
  const Case cases[] = {{0, S_OK},           {2, E_OUTOFMEMORY},  {3, E_POINTER},     {13, E_INVALIDARG},
                        {30, E_INVALIDARG},  {36, E_INVALIDARG},  {39, E_ACCESSDENIED}, {51, E_ACCESSDENIED},
                        {54, E_BUSY},        {1, E_FAIL},         {37, E_FAIL},        {0xFFFFFFFF, E_FAIL}};
  for (const Case& c : cases) EXPECT_EQ(ostrel::CrToHResult(c.cr), c.hr) << c.cr;
  EXPECT_EQ(ostrel::CrToHResult(ostrel::CrFromErrno(EACCES)), E_ACCESSDENIED);
  EXPECT_EQ(ostrel::CrToHResult(ostrel::CrFromErrno(ENODEV)), E_INVALIDARG);
  EXPECT_EQ(ostrel::CrToHResult(ostrel::CrFromErrno(EBUSY)), E_BUSY);
  EXPECT_EQ(ostrel::CrToHResult(ostrel::CrFromErrno(EIO)), E_FAIL);
}

TEST_F(ReplugTest, FindsDevicesByPathOrByName) {
  std::vector<std::string> nodes;
  EXPECT_EQ(ostrel::GetDevInst(tree_, R"(\\?\usb#vid_abcd&pid_00ef#x#{y})", nodes), S_OK);
  EXPECT_EQ(nodes, std::vector<std::string>{sysfs_.Canonical(sysfs_.hub_ / "1-4")});

  nodes.clear();
  EXPECT_EQ(ostrel::GetDevInst(tree_, "0-1234", nodes), S_OK);
  EXPECT_EQ(nodes, (std::vector<std::string>{sysfs_.Canonical(sysfs_.camera_),
                                              sysfs_.Canonical(sysfs_.hub_ / "1-3")}));
  EXPECT_NE(trace_.find("]GetDevInst: num = 2\n"), std::string::npos) << trace_;

  nodes.clear();
  EXPECT_EQ(ostrel::GetDevInst(tree_, "0-9999", nodes), E_INVALIDARG);
  EXPECT_EQ(ostrel::GetDevInst(tree_, R"(\\?\usb#vid_0547&pid_9999)", nodes), E_INVALIDARG);
  EXPECT_EQ(ostrel::GetDevInst(tree_, "not an id", nodes), E_INVALIDARG);
  EXPECT_TRUE(nodes.empty());
}

TEST_F(ReplugTest, ArgumentErrors) {
  EXPECT_EQ(ostrel::Replug(tree_, nullptr), E_INVALIDARG);
  EXPECT_EQ(ostrel::Replug(tree_, ""), E_INVALIDARG);
  EXPECT_EQ(ostrel::Replug(tree_, "~192.168.0.5"), E_NOTIMPL);
  EXPECT_EQ(ostrel::Replug(tree_, "$;x=1"), E_NOTIMPL);
  EXPECT_EQ(ostrel::Replug(tree_, "7-4321"), E_INVALIDARG);  // not present
  EXPECT_TRUE(tree_.writes.empty());
  EXPECT_NE(trace_.find("]Ostrel_Replug: arg = (~192.168.0.5)\n"), std::string::npos) << trace_;
}

TEST_F(ReplugTest, NameFormReplugsEveryMatchingDeviceWithItsWaits) {
  win::VirtualClockScope clock;
  ostrel::RegisterCameraRoad(&FakeRoad::kRoad);
  tree_.start_ms = win::SteadyMs();
  EXPECT_EQ(ostrel::Replug(tree_, "@0-1234;wb=rgb"), 2);
  // 200 ms before, 1200 ms de-authorised, 2000 ms to reappear, per device.
  const std::vector<std::string> expected = {"1-2/authorized=0@200", "1-2/authorized=1@1400",
                                             "1-3/authorized=0@3600", "1-3/authorized=1@4800"};
  EXPECT_EQ(tree_.writes, expected);
  EXPECT_EQ(win::SteadyMs() - tree_.start_ms, 6800u);
  EXPECT_EQ(FakeRoad::calls, (std::vector<std::string>{"open 0-1234;updatefw", "option 34=1", "close",
                                                       "open 0-1234;updatefw", "option 34=1", "close"}));
  EXPECT_EQ(tree_.Read(sysfs_.Canonical(sysfs_.camera_), "authorized"), "1");
  EXPECT_NE(trace_.find("]replug: device reset, hr = 0x00000000\n"), std::string::npos) << trace_;
  EXPECT_NE(trace_.find("]replug: hr = 0x00000000\n"), std::string::npos);
}

TEST_F(ReplugTest, PathFormWaitsAndResult) {
  win::VirtualClockScope clock;
  ostrel::RegisterCameraRoad(&FakeRoad::kRoad);
  FakeRoad::option_result = E_FAIL;
  tree_.start_ms = win::SteadyMs();
  const std::string path = R"(\\?\usb#vid_abcd&pid_00ef#5&1#{a5dcbf10})";
  EXPECT_EQ(ostrel::ReplugNode(tree_, sysfs_.Canonical(sysfs_.hub_ / "1-4"), path), E_FAIL);
  EXPECT_EQ(tree_.writes, (std::vector<std::string>{"1-4/authorized=0@0", "1-4/authorized=1@1200"}));
  EXPECT_EQ(win::SteadyMs() - tree_.start_ms, 3000u);
  EXPECT_EQ(FakeRoad::calls.front(), "open " + path + ";updatefw");
}

TEST_F(ReplugTest, StepFailures) {
  win::VirtualClockScope clock;
  const std::string node = sysfs_.Canonical(sysfs_.camera_);

  // Without the open road the last step cannot run.
  EXPECT_EQ(ostrel::ReplugNode(tree_, node, "0-1234"), E_NOTIMPL);
  EXPECT_EQ(tree_.writes.size(), 2u);

  ostrel::RegisterCameraRoad(&FakeRoad::kRoad);
  FakeRoad::open_fails = true;
  EXPECT_EQ(ostrel::ReplugNode(tree_, node, "0-1234"), E_POINTER);
  EXPECT_EQ(FakeRoad::calls, std::vector<std::string>{"open 0-1234;updatefw"});

  // A refused de-authorisation stops at once; a refused authorisation is answered too.
  tree_.writes.clear();
  tree_.fail_value = "0";
  tree_.fail_errno = EACCES;
  EXPECT_EQ(ostrel::ReplugNode(tree_, node, "0-1234"), E_ACCESSDENIED);
  EXPECT_EQ(tree_.writes.size(), 1u);
  EXPECT_NE(trace_.find("]replug: disable = 51\n"), std::string::npos) << trace_;
  tree_.fail_value = "1";
  tree_.fail_errno = EBUSY;
  EXPECT_EQ(ostrel::ReplugNode(tree_, node, "0-1234"), E_BUSY);
  // Failed nodes do not count.
  EXPECT_EQ(ostrel::Replug(tree_, "0-1234"), 0);
}

TEST_F(ReplugTest, DumpStackWalksUpToTheController) {
  const std::vector<std::string> stack = ostrel::DumpStack(tree_, "$0-1234;x", 16);
  const std::vector<std::string> expected = {
      R"(xHCI Host Controller[usb;;;Linux 6.1.0 xhci-hcd;USB\VID_1D6B&PID_0003&REV_0100])",
      R"(0000:00:14.0[xhci_hcd;;;;PCI\VEN_8086&DEV_A0ED])",
  };
  EXPECT_EQ(stack, expected);
  EXPECT_TRUE(ostrel::DumpStack(tree_, "0-9999", 16).empty());
  EXPECT_TRUE(ostrel::DumpStack(tree_, nullptr, 16).empty());
  EXPECT_TRUE(ostrel::DumpStack(tree_, "", 16).empty());
}

TEST_F(ReplugTest, DumpStackExportKeepsToItsBounds) {
  // A chain of 20 hubs above the camera, the nearest with a long multi-byte name.
  fs::path dir = sysfs_.hub_;
  for (int i = 0; i < 20; ++i) {
    dir /= "1-2." + std::to_string(i);
    FakeSysfs::UsbDevice(dir, "05e3", "0610", "Hub " + std::to_string(i), "");
  }
  std::string long_name;
  while (long_name.size() < 300) long_name += "\xC3\xA9";  // "é"
  FakeSysfs::Attr(dir, "product", long_name + "\n");
  const fs::path camera = dir / "9-9";
  FakeSysfs::UsbDevice(camera, "0547", "7777", "Deep camera", "");
  sysfs_.Link("9-9", camera);
  ostrel::SetUsbDeviceTreeForTesting(&tree_);

  constexpr size_t kGuard = 8;
  std::vector<std::vector<char>> buffers(OSTREL_DUMPSTACK_MAX_TEXTS + 1,
                                         std::vector<char>(OSTREL_DUMPSTACK_TEXT_SIZE + kGuard, '#'));
  std::vector<char*> texts;
  for (auto& b : buffers) texts.push_back(b.data());
  DllDumpStack("0-7777", texts.data());

  const std::string first(buffers[0].data());
  EXPECT_LE(first.size(), size_t(OSTREL_DUMPSTACK_TEXT_SIZE - 1));
  EXPECT_TRUE(first.starts_with("\xC3\xA9\xC3\xA9"));
  EXPECT_EQ(first.size() % 2, 0u) << "cut on a character boundary";
  EXPECT_EQ(std::string(buffers[1].data()), R"(Hub 18[;USB\VID_05E3&PID_0610&REV_0100])");
  for (auto& b : buffers)
    for (size_t i = OSTREL_DUMPSTACK_TEXT_SIZE; i < b.size(); ++i) ASSERT_EQ(b[i], '#');
  EXPECT_EQ(buffers[OSTREL_DUMPSTACK_MAX_TEXTS][0], '#') << "no text beyond the bound";

  // A short stack ends with an empty text; a null pointer ends the caller's array.
  for (auto& b : buffers) std::fill(b.begin(), b.end(), '#');
  DllDumpStack("1-1234", texts.data());
  EXPECT_EQ(std::string(buffers[0].data()).substr(0, 20), "xHCI Host Controller");
  EXPECT_EQ(buffers[2][0], '\0');
  EXPECT_EQ(buffers[3][0], '#');
  for (auto& b : buffers) std::fill(b.begin(), b.end(), '#');
  texts[1] = nullptr;
  DllDumpStack("1-1234", texts.data());
  EXPECT_EQ(buffers[1][0], '#');
  EXPECT_EQ(buffers[2][0], '#');

  DllDumpStack("1-1234", nullptr);  // nothing to write into: nothing happens
}

TEST_F(ReplugTest, ExportsUseTheInstalledTree) {
  ostrel::SetUsbDeviceTreeForTesting(&tree_);
  EXPECT_EQ(Ostrel_Replug("~net"), E_NOTIMPL);
  EXPECT_EQ(DllReplug("5-4321"), E_INVALIDARG);
  EXPECT_EQ(DllReplug(nullptr), E_INVALIDARG);
}

}  // namespace
