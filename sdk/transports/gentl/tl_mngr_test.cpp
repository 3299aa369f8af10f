// The GenTL start and device list against copies of the simulated producer, started
// through DllInitTL and loaded through dlopen, on the virtual clock.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "catalogue/model_catalogue.h"
#include "catalogue/trace_capture.h"
#include "gentl/gentl_test_support.h"
#include "gentl/gentl_transport.h"
#include "gentl/tl_mngr.h"
#include "win/virtual_clock.h"

namespace ostrel {
namespace {

using gentlsim::Producer;
using testing::GentlCamera;
using testing::GentlScratch;
using testing::ProducerCopy;

void CountChange(void* context) { ++*static_cast<std::atomic<int>*>(context); }

class GentlDeviceList : public ::testing::Test {
 protected:
  ~GentlDeviceList() override { ResetGentlForTesting(); }

  int32_t Start(const std::vector<std::string>& paths) {
    std::vector<const char*> list;
    for (const auto& p : paths) list.push_back(p.c_str());
    list.push_back(nullptr);
    return DllInitTL(list.data(), &CountChange, &changes_);
  }
  void WaitStartUp() {
    while (TLManager() != nullptr && !TLManager()->start_done()) win::SleepMs(10);
  }
  void WaitRounds(uint32_t n) {
    while (TLManager() != nullptr && TLManager()->rounds() < n) win::SleepMs(100);
  }
  static std::vector<std::string> Ids() {
    std::vector<CameraDevice> list;
    EnumTL(list);
    std::vector<std::string> ids;
    for (const auto& d : list) ids.emplace_back(d.id);
    return ids;
  }

  win::VirtualClockScope clock_;
  std::atomic<int> changes_{0};
};

TEST_F(GentlDeviceList, OnlyTheFirstStartCounts) {
  const std::string path = ProducerCopy("start.cti");
  Producer sim(path);
  sim.AddInterface("if0", "CXP");
  EXPECT_EQ(Start({}), 0);
  EXPECT_EQ(TLManager(), nullptr);
  EXPECT_EQ(Start({path}), 1);
  EXPECT_EQ(TLManager(), nullptr) << "a later call never starts the manager";
  win::SleepMs(4000);
  EXPECT_EQ(sim.Log(), "") << "no producer was loaded";

  ResetGentlForTesting();
  EXPECT_EQ(Start({path}), 0);
  WaitStartUp();
  ASSERT_NE(TLManager(), nullptr);
  const std::string other = ProducerCopy("start-other.cti");
  Producer second(other);
  second.AddInterface("if0", "CXP");
  EXPECT_EQ(Start({other}), 1);
  win::SleepMs(4000);
  EXPECT_EQ(TLManager()->modules().size(), 1u);
  EXPECT_EQ(second.Log(), "");
}

TEST_F(GentlDeviceList, AProducerMissingAnEntryPointIsSkipped) {
  TraceCapture trace;
  g_private_flag = kFlagLevelNormal;
  const std::string missing = ProducerCopy("noqueue.cti", /*without_queue=*/true);
  const std::string good = ProducerCopy("good.cti");
  Producer sim(good);
  sim.AddInterface("if0", "CXP");
  ASSERT_EQ(Start({missing, good}), 0);
  WaitStartUp();
  EXPECT_TRUE(trace.Contains("init: load fun failed"));
  EXPECT_TRUE(trace.Contains("init: ok, " + missing + ", 0"));
  EXPECT_TRUE(trace.Contains("init: ok, " + good + ", 1"));
  const auto modules = TLManager()->modules();
  ASSERT_EQ(modules.size(), 1u);
  EXPECT_EQ(modules[0]->path, good);
  EXPECT_EQ(modules[0]->index, 0u);
}

TEST_F(GentlDeviceList, AFailingProducerIsClosedAndSkipped) {
  const std::string path = ProducerCopy("failing.cti");
  Producer sim(path);
  sim.AddInterface("if0", "CXP");
  sim.AddInterface("if1", "CXP");
  sim.Fail("TLOpenInterface", 1, GC_ERR_ACCESS_DENIED);
  ASSERT_EQ(Start({path}), 0);
  WaitStartUp();
  EXPECT_TRUE(TLManager()->modules().empty());
  EXPECT_EQ(sim.Calls("IFClose").size(), 1u) << "the interface opened before the failure";
  EXPECT_EQ(sim.Calls("TLClose").size(), 1u);
  EXPECT_TRUE(sim.Calls("GCCloseLib").empty());
}

TEST_F(GentlDeviceList, CameraLinkProtocolMap) {
  const std::string root = GentlScratch("protocol");
  std::filesystem::remove_all(root);
  const std::string empty_dir = root + "/empty", full_dir = root + "/full", file = root + "/plain";
  std::filesystem::create_directories(empty_dir);
  std::filesystem::create_directories(full_dir);
  std::ofstream(full_dir + "/CLProtocolMap.txt") << "mine\n";
  std::ofstream(file) << "x";
  // A map left empty is filled; a link in its place is never written through, whether
  // it leads to an empty file or to none.
  const std::string emptied = root + "/emptied", linked = root + "/linked", dangling = root + "/dangling";
  for (const std::string& d : {emptied, linked, dangling}) std::filesystem::create_directories(d);
  std::ofstream(emptied + "/CLProtocolMap.txt").close();
  std::ofstream(root + "/victim").close();
  std::filesystem::create_symlink(root + "/victim", linked + "/CLProtocolMap.txt");
  std::filesystem::create_symlink(root + "/made", dangling + "/CLProtocolMap.txt");
  const std::string path = ProducerCopy("TLActiveSiliconSim.cti");
  const struct {
    std::string value, map_file, expected;
  } cases[] = {
      {empty_dir, empty_dir + "/CLProtocolMap.txt", "Active Silicon#PHX001.1.1:GenICam#GenCP_01_00"},
      {full_dir, full_dir + "/CLProtocolMap.txt", "mine\n"},
      {file, file + "/CLProtocolMap.txt", ""},
      {emptied, emptied + "/CLProtocolMap.txt", "Active Silicon#PHX001.1.1:GenICam#GenCP_01_00"},
      {linked, root + "/victim", ""},
      {dangling, root + "/made", ""},
  };
  for (const auto& c : cases) {
    Producer sim(path);
    sim.AddInterface("if0", "CL");
    setenv("GENICAM_CLPROTOCOL", c.value.c_str(), 1);
    ResetGentlForTesting();
    ASSERT_EQ(Start({path}), 0);
    WaitStartUp();
    std::ifstream in(c.map_file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.expected) << c.value;
  }
  unsetenv("GENICAM_CLPROTOCOL");
  EXPECT_EQ(std::filesystem::file_size(empty_dir + "/CLProtocolMap.txt"), 45u);
  EXPECT_FALSE(std::filesystem::exists(root + "/made"));
  EXPECT_TRUE(std::filesystem::is_symlink(linked + "/CLProtocolMap.txt"));
}

TEST_F(GentlDeviceList, DevicesAreListedAfterTheFirstPass) {
  const std::string path = ProducerCopy("list.cti");
  Producer sim(path);
  sim.AddInterface("if0", "CXP");
  sim.AddDevice("if0", "cam1", GentlCamera("S1"));
  const uint64_t start = win::SteadyMs();
  ASSERT_EQ(Start({path}), 0);
  WaitStartUp();
  EXPECT_TRUE(Ids().empty());
  WaitRounds(1);
  EXPECT_GE(win::SteadyMs() - start, 3000u);
  std::vector<CameraDevice> list;
  EnumTL(list);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_STREQ(list[0].id, "^0^cam1");
  EXPECT_STREQ(list[0].displayname, "SimGenTL-M64");
  EXPECT_EQ(changes_.load(), 1);
  EXPECT_EQ(sim.Calls("IFOpenDevice"), (std::vector<std::string>{"IFOpenDevice id=cam1 access=2"}));
  EXPECT_EQ(sim.Calls("DevClose").size(), 1u) << "closed again after reading its description";
  WaitRounds(2);
  EXPECT_EQ(changes_.load(), 1) << "an unchanged set is not reported";
}

TEST_F(GentlDeviceList, TwoProducersNumberTheirModulesInPathOrder) {
  const std::string a = ProducerCopy("a.cti"), b = ProducerCopy("b.cti");
  Producer first(a), second(b);
  first.AddInterface("if0", "CXP");
  first.AddDevice("if0", "A", GentlCamera("SA"));
  second.AddInterface("if0", "CXP");
  second.AddDevice("if0", "B", GentlCamera("SB"));
  ASSERT_EQ(Start({a, b}), 0);
  WaitRounds(1);
  EXPECT_EQ(Ids(), (std::vector<std::string>{"^0^A", "^1^B"}));
}

TEST_F(GentlDeviceList, UnpluggedDevicesLeaveExceptOnCameraLink) {
  const std::string path = ProducerCopy("unplug.cti");
  Producer sim(path);
  sim.AddInterface("cl", "CL");
  sim.AddInterface("cxp", "CXP");
  sim.AddDevice("cl", "L", GentlCamera("SL"));
  sim.AddDevice("cxp", "X", GentlCamera("SX"));
  ASSERT_EQ(Start({path}), 0);
  WaitRounds(1);
  EXPECT_EQ(Ids(), (std::vector<std::string>{"^0^L", "^0^X"}));
  sim.RemoveDevice("L");
  sim.RemoveDevice("X");
  sim.ClearLog();
  WaitRounds(3);
  EXPECT_EQ(Ids(), (std::vector<std::string>{"^0^L"}));
  EXPECT_EQ(changes_.load(), 2);
  EXPECT_EQ(sim.Calls("IFUpdateDeviceList").size(), 2u) << "only the CoaXPress interface is scanned again";
}

TEST_F(GentlDeviceList, AHeldInterfaceKeepsItsDevices) {
  const std::string path = ProducerCopy("held.cti");
  Producer sim(path);
  sim.AddInterface("if0", "CXP");
  sim.AddDevice("if0", "old", GentlCamera("S1"));
  ASSERT_EQ(Start({path}), 0);
  WaitRounds(1);
  TLInterface& iface = *TLManager()->modules()[0]->interfaces[0];
  ASSERT_TRUE(iface.TryTake());  // as an open camera of the interface holds it
  sim.RemoveDevice("old");
  sim.AddDevice("if0", "new", GentlCamera("S2"));
  WaitRounds(3);
  EXPECT_EQ(Ids(), (std::vector<std::string>{"^0^old"}));
  iface.Give();
  WaitRounds(4);
  EXPECT_EQ(Ids(), (std::vector<std::string>{"^0^new"}));
}

TEST_F(GentlDeviceList, AnUnreadableDescriptionIsTriedInEveryPass) {
  const std::string path = ProducerCopy("unreadable.cti");
  Producer sim(path);
  sim.AddInterface("if0", "CXP");
  sim.AddBareDevice("if0", "broken", "local:camera.zip;100000;0");
  ASSERT_EQ(Start({path}), 0);
  WaitRounds(3);
  EXPECT_TRUE(Ids().empty());
  EXPECT_EQ(changes_.load(), 3) << "every pass reports the placeholder it dropped";
  EXPECT_EQ(sim.Calls("GCGetPortURLInfo").size(), 3u);
}

TEST_F(GentlDeviceList, KnownModelsTakeTheirRecordAndUnknownOnesANewOne) {
  const ModelRecord* known = Models().at(0);
  ASSERT_NE(known, nullptr);
  const std::string path = ProducerCopy("models.cti");
  Producer sim(path);
  sim.AddInterface("if0", "CXP");
  sim.AddDevice("if0", "known", GentlCamera("S1", known->cls));
  sim.AddDevice("if0", "unknown", GentlCamera("S2", "SimGenTL-Runtime-7"));
  ASSERT_EQ(Start({path}), 0);
  WaitRounds(1);
  std::vector<CameraDevice> list;
  EnumTL(list);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].model, &known->info);
  EXPECT_STREQ(list[0].displayname, known->info.name);
  const ModelRecord* added = Models().FindByClass("SimGenTL-Runtime-7");
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(list[1].model, &added->info);
  EXPECT_STREQ(list[1].displayname, "SimGenTL-Runtime-7");
  for (const ::ModelInfo* const* p = Models().public_models(); *p != nullptr; ++p)
    EXPECT_NE(*p, &added->info) << "run-time records stay out of the public array";
}

TEST_F(GentlDeviceList, IdentifiersThatDoNotFitAreNotListed) {
  const std::string path = ProducerCopy("long-ids.cti");
  Producer sim(path);
  sim.AddInterface("if0", "CXP");
  // "^0^" and the id must fit the entry's 63 characters.
  const std::string fits(60, 'f'), too_long(61, 'g'), sixty_four(64, 'k'), huge(300, 'h');
  for (const std::string* id : {&fits, &too_long, &sixty_four, &huge}) sim.AddDevice("if0", *id, GentlCamera("S"));
  ASSERT_EQ(Start({path}), 0);
  WaitRounds(1);
  EXPECT_EQ(Ids(), (std::vector<std::string>{"^0^" + fits}));
  sim.Oversize(true);  // ids cut at the buffer's end without a terminator, sizes overstated
  WaitRounds(3);
  EXPECT_EQ(Ids(), (std::vector<std::string>{"^0^" + fits}));
}

}  // namespace
}  // namespace ostrel
