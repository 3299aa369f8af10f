// Storage and firmware updates of a network camera end to end, as a program calls
// them: the camera's EEPROM through the storage exports; a package file,
// Ostrel_Update's own open of the '~' camera, the update interface's flash commands and
// the firmware image over the command channel, and the simulated camera's flash,
// image and reload. Failures (a refused zone, a flash that stays busy, an image too
// large for the camera, a camera lost mid-update) give their error and leave a camera
// that opens again. One program of its own: the manager starts once per process.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "base/log/global_options.h"
#include "device/accessory/package_writer.h"
#include "device/transport_roads.h"
#include "netcamsim/private_network.h"
#include "netcamsim/sim_camera.h"
#include "network/gmngr.h"
#include "network/network_transport.h"
#include "network/testing/camera_object_rig.h"
#include "ostrel.h"
#include "win/clock.h"
#include "win/hresult.h"
#include "win/scaled_clock.h"

namespace ostrel {
namespace {

using testing::WaitFor;
using Bytes = std::vector<uint8_t>;

constexpr uint32_t kSensorLength = 3000, kFirmwareLength = 1000, kFpgaLength = 5000;
constexpr int32_t kRefused = int32_t(0x80004005u);

Bytes Pattern(size_t n, uint32_t seed) {
  Bytes v(n);
  for (size_t i = 0; i < n; ++i) v[i] = uint8_t((i * 131 + seed) >> 3 ^ seed);
  return v;
}

uint32_t Word(const Bytes& b, size_t at) {
  return b.size() < at + 4 ? 0
                           : uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
                                 uint32_t(b[at + 3]) << 24;
}

// A command the camera received: kind, para and its first three value words.
struct Command {
  uint8_t kind;
  uint32_t para, val0, val1, val2;
  auto operator<=>(const Command&) const = default;
};

// Puts and gets received since `mark`, once each (a repeat by the retry rule carries
// the same seq), without heartbeats.
std::vector<Command> CommandsSince(netcamsim::SimCamera& camera, size_t mark) {
  std::vector<Command> out;
  std::set<std::pair<uint32_t, uint32_t>> seen;
  const auto received = camera.Received();
  for (size_t i = mark; i < received.size(); ++i) {
    const Bytes& b = received[i].bytes;
    if (b.size() < 12 || (b[3] != 'P' && b[3] != 'G')) continue;
    const uint32_t para = Word(b, 8);
    if (para == 62 || !seen.insert({Word(b, 4), para}).second) continue;
    out.push_back({b[3], para, Word(b, 12), Word(b, 16), Word(b, 20)});
  }
  return out;
}

std::vector<Command> Only(const std::vector<Command>& all, uint8_t kind, uint32_t para) {
  std::vector<Command> out;
  for (const Command& c : all)
    if (c.kind == kind && c.para == para) out.push_back(c);
  return out;
}

std::vector<uint32_t> Addresses(const std::vector<Command>& commands) {
  std::vector<uint32_t> out;
  for (const Command& c : commands) out.push_back(c.val0);
  return out;
}

// Block addresses in bytes, one per 1024 bytes of `length`.
std::vector<uint32_t> BlocksOf(uint32_t length) {
  std::vector<uint32_t> out;
  for (uint32_t at = 0; at < length; at += 1024) out.push_back(at);
  return out;
}

std::vector<uint32_t> Twice(std::vector<uint32_t> v) {
  const size_t n = v.size();
  for (size_t i = 0; i < n; ++i) v.push_back(v[i]);
  return v;
}

class GigeUpdate : public ::testing::Test {
 protected:
  static netcamsim::DescriptionProfile Profile() {
    netcamsim::DescriptionProfile p;
    p.sid.text = "u1";
    p.model.text = "NC4K";
    p.hwver.text = "2.0";
    p.flash = {0x10000, 0x10000, 0x20000};
    p.erase_block = 65536;
    return p;
  }

  static void SetUpTestSuite() {
    if (!netcamsim::InPrivateNetwork() || !netcamsim::CheckPrivateNetwork().empty()) return;
    // Fast enough for the update's long waits (60 s of reload, 5 s before the second
    // run), with command time-outs long enough in real time for a loaded machine (50 ms:
    // a retried erase would erase twice).
    clock_ = new win::ScaledClockScope(20.0);
    previous_ = SetAdapterProviderForTesting([] { return testing::LoopbackAdapter(); });
    saved_timeout_ = g_options.gvcp_timeout;
    g_options.gvcp_timeout = 1000;
    ::setenv("OSTREL_GIGE_SESSION_NAME", ("/ostrel-update-test-" + std::to_string(::getpid())).c_str(), 1);
    camera_ = new netcamsim::SimCamera(testing::kRigCamera, Profile());
    RegisterGigeTransport();
    if (camera_->error() == 0 && DllGigeEnable(nullptr, nullptr) == 0)
      (void)WaitFor([] { return GigeManager()->CameraCount() == 1; });
  }
  static void TearDownTestSuite() {
    if (camera_ == nullptr) return;
    FinishTransports();
    UnregisterTransport('~');
    delete camera_;
    camera_ = nullptr;
    g_options.gvcp_timeout = saved_timeout_;
    SetAdapterProviderForTesting(previous_);
    delete clock_;
  }

  void SetUp() override {
    NETCAMSIM_REQUIRE_PRIVATE_NETWORK();
    ASSERT_NE(camera_, nullptr);
    ASSERT_EQ(camera_->error(), 0);
    ASSERT_EQ(GigeManager()->CameraCount(), 1u);
    camera_->SetStorageFaults({});
    camera_->SetSilent(false);
  }

  // The package: sensor data, the firmware as the camera's image, an FPGA image
  // written to the camera's own flash (reloaded from there with `reload`).
  std::string PackageFile(const std::string& name, bool reload, const Bytes& firmware) const {
    std::string header = "MODEL NC4K\nHARDWARE 2.0 2.9\nGIGE 1\n";
    header += std::string("SPI ") + (reload ? "1" : "0") + "\n";
    header += "SENSOR 0 " + std::to_string(kSensorLength) + "\n";
    header += "FIRMWARE 1.2.3 4096 " + std::to_string(firmware.size()) + "\n";
    header += "FPGA 2.7 8192 " + std::to_string(kFpgaLength) + "\n";
    const Bytes file = accessory::testing::WritePackage(header, {{0, sensor_}, {4096, firmware}, {8192, fpga_}});
    const std::string path = ::testing::TempDir() + name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    return path;
  }
  HRESULT Update(const std::string& path) {
    progress_.clear();
    return Ostrel_Update("~u1", path.c_str(),
                         [](int percent, void* ctx) { static_cast<std::vector<int>*>(ctx)->push_back(percent); },
                         &progress_);
  }
  static Bytes Prefix(const Bytes& b, size_t n) { return Bytes(b.begin(), b.begin() + long(std::min(n, b.size()))); }
  // The camera opens again (a session of its own at the camera, not one a lost update
  // left there), answers a read, and closes.
  void ExpectUsable(const char* what) {
    const uint8_t stale = camera_->session();
    HOstrel h = nullptr;
    const bool opened = WaitFor(
        [&] {
          h = Ostrel_Open("~u1");
          const uint8_t session = camera_->session();
          if (h != nullptr && session != 0 && session != stale) return true;
          if (h != nullptr) Ostrel_Close(h);
          h = nullptr;
          return false;
        },
        30000);
    ASSERT_TRUE(opened) << what;
    uint8_t bytes[16] = {};
    EXPECT_EQ(Ostrel_read_EEPROM(h, 0, bytes, sizeof bytes), 16) << what;
    Ostrel_Close(h);
    EXPECT_EQ(camera_->session(), 0) << what;
  }

  const Bytes sensor_ = Pattern(kSensorLength, 5);
  const Bytes firmware_ = Pattern(kFirmwareLength, 11);
  const Bytes fpga_ = Pattern(kFpgaLength, 23);
  std::vector<int> progress_;

  static inline win::ScaledClockScope* clock_ = nullptr;
  static inline AdapterProvider previous_;
  static inline uint16_t saved_timeout_ = 0;
  static inline netcamsim::SimCamera* camera_ = nullptr;
};

TEST_F(GigeUpdate, WritesSensorDataFirmwareImageAndFpgaIntoTheCamera) {
  const std::string path = PackageFile("gige-verified.fw", false, firmware_);
  const size_t mark = camera_->Received().size();
  const netcamsim::StorageTrace before = camera_->StorageSeen();
  ASSERT_EQ(Update(path), S_OK);

  const Bytes zone0 = camera_->FlashZone(0);
  EXPECT_EQ(Prefix(zone0, kSensorLength), sensor_);
  // The last sensor block went out padded with 0xFF onto erased flash.
  EXPECT_EQ(Bytes(zone0.begin() + kSensorLength, zone0.begin() + 4096), Bytes(4096 - kSensorLength, 0xFF));
  EXPECT_EQ(Prefix(camera_->FirmwareImage(), kFirmwareLength), firmware_);
  EXPECT_EQ(Prefix(camera_->FlashZone(255), kFpgaLength), fpga_);

  const std::vector<Command> sent = CommandsSince(*camera_, mark);
  // The sensor partition's erase block from 0, the plain flash whole.
  const std::vector<Command> partition_erase = {{'P', 0x4006, 0, 65536, 0}};
  const std::vector<Command> plain_erase = {{'P', 6, 0, 0, 0}};
  EXPECT_EQ(Only(sent, 'P', 0x4006), partition_erase);
  EXPECT_EQ(Only(sent, 'P', 6), plain_erase);
  // 1024-byte blocks addressed in bytes, each written then read back.
  EXPECT_EQ(Addresses(Only(sent, 'P', 0x4005)), BlocksOf(kSensorLength));
  EXPECT_EQ(Addresses(Only(sent, 'P', 5)), BlocksOf(kFpgaLength));
  // Each block is read back after its write, then all of them once more.
  EXPECT_EQ(Addresses(Only(sent, 'G', 0x4004)), Twice(BlocksOf(kSensorLength)));
  EXPECT_EQ(Addresses(Only(sent, 'G', 4)), Twice(BlocksOf(kFpgaLength)));
  EXPECT_EQ(Only(sent, 'P', 0x4008).size(), 1u) << "the image in one command";
  EXPECT_EQ(Only(sent, 'G', 0x4009).size(), 1u) << "and read back";
  EXPECT_TRUE(Only(sent, 'P', 80).empty()) << "verified, not reloaded";

  const netcamsim::StorageTrace seen = camera_->StorageSeen();
  EXPECT_EQ(seen.erases - before.erases, 2u);
  EXPECT_EQ(seen.plain_erases - before.plain_erases, 1u);
  EXPECT_EQ(seen.commands_while_busy, before.commands_while_busy) << "every command waited for the busy state";
  EXPECT_GT(seen.busy_polls - before.busy_polls, seen.writes - before.writes);
  ASSERT_FALSE(progress_.empty());
  EXPECT_TRUE(std::is_sorted(progress_.begin(), progress_.end()));
  EXPECT_EQ(progress_.back(), 100);
  EXPECT_EQ(camera_->session(), 0) << "the update closed its session";
  ExpectUsable("after the update");
}

TEST_F(GigeUpdate, InReloadModeTheCameraReloadsItsFpgaInsteadOfAReadBack) {
  const std::string path = PackageFile("gige-reload.fw", true, firmware_);
  const size_t mark = camera_->Received().size();
  const uint32_t reloads = camera_->StorageSeen().reloads;
  const uint64_t start = win::TickCount64();
  ASSERT_EQ(Update(path), S_OK);
  EXPECT_GE(win::TickCount64() - start, 60000u) << "the reload wait";
  const std::vector<Command> sent = CommandsSince(*camera_, mark);
  const std::vector<Command> reload = {{'P', 80, 0, 0, 0}};
  EXPECT_EQ(Only(sent, 'P', 80), reload);
  EXPECT_TRUE(Only(sent, 'G', 4).empty()) << "nothing of the FPGA read back";
  const netcamsim::StorageTrace seen = camera_->StorageSeen();
  EXPECT_EQ(seen.reloads, reloads + 1);
  EXPECT_EQ(Prefix(seen.reloaded, kFpgaLength), fpga_) << "the FPGA the camera loaded";
  EXPECT_EQ(Prefix(camera_->FirmwareImage(), kFirmwareLength), firmware_);
  EXPECT_EQ(progress_.back(), 100);
}

// Each failure ends the update with its error after the second run, and the camera
// opens again afterwards.
TEST_F(GigeUpdate, FailuresGiveTheirErrorAndLeaveTheCameraUsable) {
  const Bytes too_large = Pattern(netcamsim::SimStorage::kImageBytes + 1, 3);
  struct Case {
    const char* what;
    netcamsim::StorageFaults faults;
    bool reload;
    const Bytes* firmware;
    HRESULT answer;
  } cases[] = {
      {"a refused sensor partition", {.refused_zone = 0}, false, &firmware_, kRefused},
      {"a refused plain flash", {.refused_zone = 255}, false, &firmware_, kRefused},
      {"a flash busy past the erase time-out", {.stuck_busy = true}, false, &firmware_, E_WAIT_TIMEOUT},
      {"a refused reload", {.refuse_reload = true}, true, &firmware_, kRefused},
      {"an image larger than the camera's", {}, false, &too_large, E_INVALIDARG},
  };
  for (const Case& c : cases) {
    camera_->SetStorageFaults(c.faults);
    const std::string path = PackageFile("gige-failure.fw", c.reload, *c.firmware);
    const uint64_t start = win::TickCount64();
    EXPECT_EQ(Update(path), c.answer) << c.what;
    EXPECT_GE(win::TickCount64() - start, 5000u) << c.what << ": run again after the pause";
    camera_->SetStorageFaults({});
    EXPECT_EQ(camera_->session(), 0) << c.what;
    ExpectUsable(c.what);
  }
}

// The user's EEPROM bytes in 1024-byte commands, read as written; a write past the
// end is refused before anything is sent, a read past it is cut.
TEST_F(GigeUpdate, TheEepromThroughTheStorageExports) {
  HOstrel h = Ostrel_Open("~u1");
  ASSERT_NE(h, nullptr);
  const Bytes data = Pattern(2500, 41);
  EXPECT_EQ(Ostrel_write_EEPROM(h, 1000, data.data(), uint32_t(data.size())), 2500);
  const Bytes eeprom = camera_->Eeprom();
  EXPECT_EQ(Bytes(eeprom.begin() + 1000, eeprom.begin() + 3500), data);
  Bytes back(2500, 0);
  EXPECT_EQ(Ostrel_read_EEPROM(h, 1000, back.data(), uint32_t(back.size())), 2500);
  EXPECT_EQ(back, data);
  const size_t mark = camera_->Received().size();
  EXPECT_EQ(Ostrel_write_EEPROM(h, 8000, data.data(), 500), E_INVALIDARG) << "past the 8192 bytes";
  EXPECT_TRUE(CommandsSince(*camera_, mark).empty());
  std::copy(eeprom.begin() + 8000, eeprom.end(), back.begin());
  EXPECT_EQ(Ostrel_read_EEPROM(h, 8000, back.data(), 500), 192) << "cut at the end";
  EXPECT_TRUE(std::equal(eeprom.begin() + 8000, eeprom.end(), back.begin()));
  Ostrel_Close(h);
}

TEST_F(GigeUpdate, ADamagedPackageNeverReachesTheCamera) {
  const std::string path = PackageFile("gige-damaged.fw", false, firmware_);
  {
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(2000);
    f.put('\x5A');
  }
  const size_t mark = camera_->Received().size();
  EXPECT_EQ(Update(path), E_INVALIDARG);
  EXPECT_TRUE(CommandsSince(*camera_, mark).empty());
  EXPECT_EQ(camera_->session(), 0);
}

// The camera falls silent at its second block write: both runs end with the command
// channel's time-out, the update gives up, and once the camera answers again (its
// abandoned session expired) it opens as before.
TEST_F(GigeUpdate, ACameraLostMidUpdateEndsItWithTheTimeOut) {
  const uint32_t writes = camera_->StorageSeen().writes;
  camera_->SetStorageFaults({.silent_after_writes = writes + 2});
  const std::string path = PackageFile("gige-lost.fw", false, firmware_);
  EXPECT_EQ(Update(path), E_WAIT_TIMEOUT);
  EXPECT_EQ(camera_->StorageSeen().writes, writes + 2) << "nothing written after the loss";
  camera_->SetStorageFaults({});
  camera_->SetSilent(false);
  ExpectUsable("after the camera came back");
}

}  // namespace
}  // namespace ostrel
