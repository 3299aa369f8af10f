/*
 * Tests the simulated family devices from the parsing of their entries, through listing and
 * opening, to properties and streamed frames, and also the listing of V4L2 nodes. The fixture
 * points the settings and the node folder at a temporary directory, so the machine's own devices
 * stay out of the results. Tests of the list set VGRAB_SIMULATE before they call List, which
 * starts the engine and copies its device array. Others open a device directly by its identifier
 * and need no list.
 */
#include "engine_families.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "source_v4l2.h"
#include "testing/recording_sink.h"
#include "vgrab.h"
#include "win/debug_output.h"
#include "win/virtual_clock.h"

namespace vgrab {
namespace {

namespace fs = std::filesystem;

// A private folder: settings of vgrab_init and the V4L2 folder the list scans.
class EngineFamilies : public ::testing::Test {
 protected:
  // The process id in the folder name keeps test processes that run at the same time apart. Both
  // variables are set before a test body can call vgrab_init.
  void SetUp() override {
    const char* base = std::getenv("OSTREL_TEST_TMP");
    root_ = (base && *base ? fs::path(base) : fs::temp_directory_path()) /
            ("engine_families_test." + std::to_string(getpid()));
    fs::create_directories(root_ / "dev");
    setenv("XDG_CONFIG_HOME", root_.c_str(), 1);
    setenv("VGRAB_V4L2_DIR", (root_ / "dev").c_str(), 1);
  }
  // Undoes what a test may have left in the process: the running engine, the simulated entries and
  // the debug sink. The error_code form of remove_all keeps a failed clean-up from throwing.
  void TearDown() override {
    vgrab_fini();
    unsetenv("VGRAB_SIMULATE");
    win::SetDebugSinkForTesting({});
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  // Starts the engine with the given switch and returns copies of its entries, so the result stays
  // valid after the array is freed. A test may call it more than once.
  static std::vector<ListedDevice> List(bool uvc_devices) {
    VgrabInitRecord r{};
    r.company = "EngineFamiliesTest";
    r.product = "list";
    r.version = "1.0";
    r.camera_library = "libno-such-camera-library.so";
    r.sibling_library = "libno-such-sibling.so";
    r.uvc_devices = uvc_devices ? 1 : 0;
    vgrab_init(&r);
    std::vector<ListedDevice> out;
    VgrabDevice* devices = vgrab_enum_device();
    // The array has no count: it ends at the entry whose id is null. A null array is treated as an
    // empty list.
    for (const VgrabDevice* d = devices; d != nullptr && d->id != nullptr; ++d)
      out.push_back({d->id, d->displayname, d->kind, d->subkind, d->value});
    vgrab_free_dsvi(devices);
    return out;
  }
  // The record borrows the character data of `d`, which lives until the call returns.
  static std::unique_ptr<Source> Open(const ListedDevice& d) {
    const CaptureSource record{d.id.c_str(), d.displayname.c_str(), uint32_t(d.kind), uint32_t(d.subkind), nullptr};
    return MakeDeviceSource(record, {});
  }

  fs::path root_;
};

TEST_F(EngineFamilies, SimulatedDevicesAreListedWithTheirFamilyAndLevel) {
  std::string log;
  win::SetDebugSinkForTesting([&log](std::string_view text) { log += text; });
  // Of the six entries four are accepted: spaces around "sam" are ignored, "his" lacks its level
  // and "xyz" is no family. The two refused ones must appear in quotes in the debug output.
  setenv("VGRAB_SIMULATE", "uvc;fbs; sam ;his:85;his;xyz:64x48", 1);
  const auto listed = List(true);
  ASSERT_EQ(listed.size(), 4u);
  const struct {
    // The rows follow the order of the entries in the variable, not the order of the subkinds. The
    // value carries the HIS level and is 0 for the others.
    int32_t subkind;
    uint64_t value;
  } expected[] = {{0, 0}, {1, 0}, {3, 0}, {2, 85}};
  for (size_t i = 0; i < listed.size(); ++i) {
    EXPECT_EQ(listed[i].kind, 3) << i;
    EXPECT_EQ(listed[i].subkind, expected[i].subkind) << i;
    EXPECT_EQ(listed[i].value, expected[i].value) << i;
    EXPECT_NE(Open(listed[i]), nullptr) << listed[i].id;
  }
  EXPECT_NE(log.find("\"his\""), std::string::npos) << log;
  EXPECT_NE(log.find("\"xyz:64x48\""), std::string::npos) << log;

  // The variable is still set, so the empty list comes from the switch alone.
  EXPECT_TRUE(List(false).empty()) << "the switch off lists no engine device";
}

TEST_F(EngineFamilies, EntriesParseWithAnOptionalSize) {
  // Refused entries give no numbers, because the loop moves on before it compares them. The
  // expected 1280x720 of "uvc" and "uvc:wbauto" is the default size.
  const struct {
    const char* entry;
    bool ok;
    int32_t subkind = 0, level = 0, width = 0, height = 0;
  } cases[] = {
      {"uvc", true, 0, 0, 1280, 720},
      {"fbs:1920x1080", true, 1, 0, 1920, 1080},
      {"his:85:64x48", true, 2, 85, 64, 48},
      {"sam:3840x2160", true, 3, 0, 3840, 2160},
      {"uvc:wbauto", true, 0, 0, 1280, 720},
      {"uvc:colour:640x480", true, 0, 0, 640, 480},
      {"uvc:wbmanual:64x48", true, 0, 0, 64, 48},
      {"fbs:wbauto", false},
      {"uvc:64x48:wbauto", false},
      {"his", false},
      {"his:0", false},
      {"his:256", false},
      {"his:85:64x48:1", false},
      {"uvc:63x48", false},
      {"uvc:64x", false},
      {"fbs:99999x48", false},
      {"FBS", false},
      {"", false},
  };
  for (const auto& c : cases) {
    const auto d = ParseSimulatedEntry(c.entry);
    ASSERT_EQ(d.has_value(), c.ok) << c.entry;
    if (!d) continue;
    EXPECT_EQ(d->subkind, c.subkind) << c.entry;
    EXPECT_EQ(d->level, c.level) << c.entry;
    EXPECT_EQ(d->width, c.width) << c.entry;
    EXPECT_EQ(d->height, c.height) << c.entry;
    // The round trip also covers entries without a size, whose identifier carries the default one
    // explicitly.
    const auto back = SimulatedFromIdentifier(SimulatedIdentifier(*d));
    ASSERT_TRUE(back.has_value()) << c.entry;
    EXPECT_EQ(back->width, c.width);
    EXPECT_EQ(back->level, c.level);
    EXPECT_EQ(back->wb, d->wb) << c.entry;
  }
  EXPECT_EQ(ParseSimulatedEntry("uvc:wbauto")->wb, SimulatedWb::kAutoOnly);
  EXPECT_EQ(ParseSimulatedEntry("uvc:wbmanual")->wb, SimulatedWb::kManualOnly);
  EXPECT_EQ(ParseSimulatedEntry("uvc:colour")->wb, SimulatedWb::kBoth);
  EXPECT_EQ(ParseSimulatedEntry("uvc")->wb, SimulatedWb::kNone);
}

TEST_F(EngineFamilies, HisServesItsLevelAndZoneGrid) {
  setenv("VGRAB_SIMULATE", "his:85:64x48", 1);
  const auto listed = List(true);
  ASSERT_EQ(listed.size(), 1u);
  auto his = Open(listed[0]);
  ASSERT_NE(his, nullptr);
  int32_t level = 0;
  ASSERT_EQ(his->GetProperty(Family::kHis, 20, &level), 0);
  EXPECT_EQ(level, 85);
  int32_t lo = -1, hi = -1, def = -1;
  // The maximum is 0x0608 = 1544, which holds the grid: 8 columns in the low byte and 6 rows in
  // the next.
  ASSERT_EQ(his->PropertyRange(Family::kHis, 35, &lo, &hi, &def), 0);
  EXPECT_EQ(hi & 0xFF, 8) << "columns";
  EXPECT_EQ((hi >> 8) & 0xFF, 6) << "rows";
  ASSERT_EQ(his->PutProperty(Family::kHis, 35, 13), 0);
  int32_t zone = -1;
  ASSERT_EQ(his->GetProperty(Family::kHis, 35, &zone), 0);
  EXPECT_EQ(zone, 13);

  int32_t value = 0;
  EXPECT_EQ(his->GetProperty(Family::kHis, 99, &value), kENotImpl) << "a property the family lacks";
  EXPECT_EQ(his->GetProperty(Family::kHis, 4096, &value), kENotImpl) << "no property numbers past 255";
  // FBS has a property 12, but its control lies in another block of 0x100 ids, so a HIS device
  // does not answer for it.
  EXPECT_EQ(his->GetProperty(Family::kFbs, 12, &value), kENotImpl) << "another family's property";
  EXPECT_EQ(his->PropertyRange(Family::kSam, 5, &lo, &hi, &def), kENotImpl);
}

TEST_F(EngineFamilies, FbsWhiteBalanceRectangleIsWrittenAndReadBack) {
  auto fbs = MakeDeviceSource({"simulated:fbs:64x48", "fbs", 3, 1, nullptr}, {});
  ASSERT_NE(fbs, nullptr);
  // The four values go to the consecutive ids 113 to 116, so their order must match the order of
  // those rows.
  const int32_t rectangle[] = {8, 56, 4, 40};  // left, right, top, bottom
  for (int32_t i = 0; i < 4; ++i) ASSERT_EQ(fbs->PutProperty(Family::kFbs, 113 + i, rectangle[i]), 0) << i;
  for (int32_t i = 0; i < 4; ++i) {
    int32_t value = -1;
    ASSERT_EQ(fbs->GetProperty(Family::kFbs, 113 + i, &value), 0) << i;
    EXPECT_EQ(value, rectangle[i]) << i;
  }
  // The gain ends at 63, so 64 is the first value refused.
  EXPECT_EQ(fbs->PutProperty(Family::kFbs, 14, 64), kEInvalidArg) << "gain past its maximum";
}

TEST_F(EngineFamilies, APlainDeviceHasNoFamilyProperty) {
  auto uvc = MakeDeviceSource({"simulated:uvc:64x48", "uvc", 3, 0, nullptr}, {});
  ASSERT_NE(uvc, nullptr);
  // Walks the rows of the three families, so a new row is covered without a change here. Reading,
  // writing and asking for the range must all report kENotImpl.
  for (const Family family : {Family::kFbs, Family::kHis, Family::kSam}) {
    for (const FamilyProperty& p : FamilyProperties(family)) {
      int32_t value = 0, lo = 0, hi = 0, def = 0;
      EXPECT_EQ(uvc->GetProperty(family, p.id, &value), kENotImpl) << int(family) << " " << p.id;
      EXPECT_EQ(uvc->PutProperty(family, p.id, p.def), kENotImpl) << int(family) << " " << p.id;
      EXPECT_EQ(uvc->PropertyRange(family, p.id, &lo, &hi, &def), kENotImpl) << int(family) << " " << p.id;
    }
  }
}

TEST_F(EngineFamilies, ASimulatedDeviceStreamsItsSizes) {
  // Declared before the source, so it is destroyed after it and the virtual clock outlasts the
  // source.
  win::VirtualClockScope clock;
  auto sam = MakeDeviceSource({"simulated:sam:64x48", "sam", 3, 3, nullptr}, {});
  ASSERT_NE(sam, nullptr);
  const auto caps = sam->Capabilities(false);
  ASSERT_FALSE(caps.empty());
  EXPECT_EQ(caps[0].width, 64);
  // The list holds 64x48 and then 32x24; the next half, 16x12, is too low.
  EXPECT_EQ(caps[1].width, 32) << "and its halves";
  testing::RecordingSink sink;
  ASSERT_EQ(sam->Start(sink, {}), 0);
  ASSERT_TRUE(sink.WaitFrames(3));
  sam->Stop();
  const auto frames = sink.Frames();
  EXPECT_EQ(frames[0].width, 64);
  EXPECT_EQ(frames[0].height, 48);
  // Two bytes per pixel: 64 * 48 * 2 = 6144.
  EXPECT_EQ(frames[0].data.size(), 64u * 48u * 2u);
}

TEST_F(EngineFamilies, V4l2NodesAreListedInNumberOrderByTheirCardNames) {
  const fs::path dev = root_ / "dev";
  FakeV4l2Io io;
  // Created out of order, and so that a sort by text would put video10 before video2. Two names
  // are left in the result: video10 is busy when opened, video3 has a file but no device behind
  // it, and videoX and video carry no number.
  for (const char* name : {"video10", "video2", "video0", "video3", "videoX", "video"}) {
    std::ofstream(dev / name).put('\n');
  }
  io.AddDevice((dev / "video0").string(), FakeDeviceConfig{.card = "Front camera"});
  io.AddDevice((dev / "video2").string(), FakeDeviceConfig{.card = "Microscope"});
  io.AddDevice((dev / "video10").string(), FakeDeviceConfig{.card = "Busy one", .fault = FakeFault::kBusyAtOpen});
  io.AddDevice((dev / "videoX").string(), FakeDeviceConfig{.card = "Not a node"});
  std::vector<ListedDevice> out;
  AppendV4l2Devices(io, dev.string(), out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].id, (dev / "video0").string());
  EXPECT_EQ(out[0].displayname, "Front camera");
  EXPECT_EQ(out[1].displayname, "Microscope");
  EXPECT_EQ(out[1].kind, 3);
  // Listing opens nodes to read their card names; each open must have been closed again.
  EXPECT_EQ(io.OpenCount(), 0);
}

}  // namespace
}  // namespace vgrab
