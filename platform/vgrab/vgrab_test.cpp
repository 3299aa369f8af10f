/*
 * Checks the engine's device list, its stored settings and the separate capture marker through the
 * C interface. The fixture gives each test a product name of its own, Init passes it to the engine
 * in a record, and Stored and Store open the same settings file directly, so a test sees what was
 * really saved. Calling vgrab_fini and then Init again plays the part of a program restart. The
 * environment variable that picks the test cameras' answers is set before Init.
 */
#include "vgrab.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QSettings>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Listed {
  std::string id, displayname;
  int32_t kind, subkind;
  uint64_t value;
  // Compares all fields, so a whole list can be checked with one EXPECT_EQ, order included.
  bool operator==(const Listed&) const = default;
};

// The device list as values; frees the engine's array.
std::vector<Listed> Enumerate() {
  std::vector<Listed> out;
  VgrabDevice* devices = vgrab_enum_device();
  if (devices == nullptr) return out;
  for (const VgrabDevice* d = devices; d->id != nullptr; ++d)
    out.push_back({d->id, d->displayname, d->kind, d->subkind, d->value});
  // Safe to free here because the loop copied the texts into strings.
  vgrab_free_dsvi(devices);
  return out;
}

// Every test gets its own settings file (company "VgrabTest", product = the test's
// name) under a private XDG_CONFIG_HOME, set before the first settings access.
class VgrabTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    const char* base = std::getenv("OSTREL_TEST_TMP");
    // The process id keeps test runs that go on at the same time out of each other's folder.
    config_ = (base && *base ? fs::path(base) : fs::temp_directory_path()) /
              ("vgrab_test." + std::to_string(getpid()));
    fs::remove_all(config_);
    fs::create_directories(config_);
    setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
  }
  static void TearDownTestSuite() {
    std::error_code ec;
    // The error_code form does not throw, so a failed cleanup cannot fail the suite.
    fs::remove_all(config_, ec);
  }
  void SetUp() override {
    // Clears the mode an earlier test may have left in the environment.
    unsetenv("VGRAB_TEST_CAMERAS");
    product_ = testing::UnitTest::GetInstance()->current_test_info()->name();
  }
  void TearDown() override {
    // Runs after a failed assertion too, and also after tests that have already called vgrab_fini
    // themselves.
    vgrab_fini();
    marker_fini();
  }
  // The product pointer refers to product_, so the record is good only while that string is
  // unchanged. Fields not set here stay zero, sibling_enabled among them.
  VgrabInitRecord Record(const char* camera_library) const {
    VgrabInitRecord r{};
    r.registry_root = 0xFFFFFFFF80000001ull;
    r.company = "VgrabTest";
    r.product = product_.c_str();
    r.version = "1.0";
    r.camera_library = camera_library;
    r.sibling_library = "libvarnix.so";
    return r;
  }
  void Init(const char* camera_library = TEST_CAMERAS) {
    const VgrabInitRecord r = Record(camera_library);
    vgrab_init(&r);
  }
  QVariant Stored(const char* key) const {
    // A key that was never written gives an invalid QVariant, which toInt turns into 0.
    return QSettings(QSettings::IniFormat, QSettings::UserScope, "VgrabTest", QString::fromStdString(product_))
        .value(QString("vgrab/") + key);
  }
  void Store(const char* key, const QVariant& value) const {
    // The local QSettings writes its changes out when it is destroyed, so the value is in the file
    // before a following Init.
    QSettings s(QSettings::IniFormat, QSettings::UserScope, "VgrabTest", QString::fromStdString(product_));
    s.setValue(QString("vgrab/") + key, value);
  }

  static inline fs::path config_;
  std::string product_;
};

TEST_F(VgrabTest, ListsTheCamerasOfTheCameraLibrary) {
  Init();
  const std::vector<Listed> expected = {
      {"1-0001", "Test Camera 1", 1, 0, 0},
      {"\\\\?\\usb#vid_0547&pid_1234#5&1a#{guid}", "Test Camera 2", 1, 0, 0},
  };
  EXPECT_EQ(Enumerate(), expected);
  EXPECT_EQ(Enumerate(), expected);  // the library stays bound between lists
}

TEST_F(VgrabTest, NoCamerasGivesANullList) {
  struct Case {
    const char* what;
    const char* library;
    const char* mode;
  };
  // The first three rows keep the mode "two", so their null list comes from the library and not
  // from a lack of cameras.
  const Case cases[] = {
      {"library without the enumeration export", TEST_NO_ENUM, "two"},
      {"missing library file", "/nonexistent/libostrel.so", "two"},
      {"empty library name", "", "two"},
      {"library that finds nothing", TEST_CAMERAS, "none"},
  };
  for (const auto& c : cases) {
    setenv("VGRAB_TEST_CAMERAS", c.mode, 1);
    Init(c.library);
    EXPECT_EQ(vgrab_enum_device(), nullptr) << c.what;
    // Ends the run, so the next row's library is bound afresh.
    vgrab_fini();
  }
  EXPECT_EQ(vgrab_enum_device(), nullptr) << "before vgrab_init";
}

TEST_F(VgrabTest, AHostileAnswerIsCappedAndCut) {
  setenv("VGRAB_TEST_CAMERAS", "hostile", 1);
  Init();
  const auto listed = Enumerate();
  // 128 entries at most, every other without an identifier; texts end at 64 bytes.
  ASSERT_EQ(listed.size(), 64u);
  for (const auto& d : listed) {
    EXPECT_EQ(d.id, std::string(64, 'I'));
    EXPECT_EQ(d.displayname, std::string(64, 'N'));
  }
}

TEST_F(VgrabTest, TheLibrarysAccessoriesAreNoLiveSources) {
  setenv("VGRAB_TEST_CAMERAS", "accessories", 1);
  Init();
  const auto listed = Enumerate();
  ASSERT_EQ(listed.size(), 1u) << "the filter wheel, the focuser and the light source are left out";
  EXPECT_EQ(listed[0].displayname, "Test Camera");
}

TEST_F(VgrabTest, TheRecordIsCopied) {
  std::string library = TEST_CAMERAS;
  std::string product = product_;
  VgrabInitRecord r = Record(library.c_str());
  r.product = product.c_str();
  vgrab_init(&r);
  // The new text has the same length and overwrites the old one in place, so an engine that had
  // kept the pointer would now read a row of x.
  library.assign(library.size(), 'x');  // the caller's texts change after the call
  product.assign(product.size(), 'x');
  r = {};
  EXPECT_EQ(Enumerate().size(), 2u);
  vgrab_set_framerate(300);
  EXPECT_EQ(Stored("framerate").toInt(), 300);  // still the record's product
}

TEST_F(VgrabTest, FrameRateIsKeptAcrossStarts) {
  Init();
  EXPECT_EQ(vgrab_get_framerate(), 100u);
  vgrab_set_framerate(250);
  EXPECT_EQ(vgrab_get_framerate(), 250u);
  vgrab_fini();
  // Without an initialised engine the default of 100 is answered, although 250 is still in the
  // file; the next Init reads it back.
  EXPECT_EQ(vgrab_get_framerate(), 100u);
  Init();
  EXPECT_EQ(vgrab_get_framerate(), 250u);
  EXPECT_EQ(Stored("framerate").toInt(), 250);
}

TEST_F(VgrabTest, FrameRateStaysWithinItsRange) {
  // Values outside 1 to 10000 move to the nearer end: 0 becomes 1 and 10001 becomes 10000.
  const std::pair<uint32_t, uint32_t> cases[] = {{0, 1}, {1, 1}, {10000, 10000}, {10001, 10000}, {99999, 10000}};
  Init();
  for (const auto& [given, kept] : cases) {
    vgrab_set_framerate(given);
    EXPECT_EQ(vgrab_get_framerate(), kept) << given;
  }
}

TEST_F(VgrabTest, AStoredFrameRateIsReadAsOutsideInput) {
  // Text that is no number falls back to the default 100, while numbers are clamped: -5 gives 1
  // and 1e12 gives 10000 instead of wrapping. Numeric text such as "70" is accepted.
  const std::pair<QVariant, uint32_t> cases[] = {
      {QVariant("fast"), 100}, {QVariant(-5), 1}, {QVariant(1e12), 10000}, {QVariant("70"), 70}};
  for (const auto& [stored, read] : cases) {
    Store("framerate", stored);
    Init();
    EXPECT_EQ(vgrab_get_framerate(), read) << stored.toString().toStdString();
    vgrab_fini();
  }
}

TEST_F(VgrabTest, FactoryModeIsStored) {
  Init();
  vgrab_factorymode(1);
  EXPECT_EQ(Stored("factorymode").toInt(), 1);
  vgrab_factorymode(0);
  EXPECT_EQ(Stored("factorymode").toInt(), 0);
}

TEST_F(VgrabTest, CaptureAfterMarkerSurvivesARestartInTheSameGroup) {
  marker_init("VgrabTest", product_.c_str());
  EXPECT_EQ(marker_get_captureafter(), 0);
  marker_set_captureafter(1);
  EXPECT_EQ(marker_get_captureafter(), 1);
  marker_fini();
  // After marker_fini the answer is 0 although 1 is stored; the next marker_init brings it back.
  EXPECT_EQ(marker_get_captureafter(), 0);
  marker_init("VgrabTest", product_.c_str());
  EXPECT_EQ(marker_get_captureafter(), 1);
  EXPECT_EQ(Stored("captureafter").toInt(), 1);
  marker_set_captureafter(0);
  marker_fini();
  marker_init("VgrabTest", product_.c_str());
  EXPECT_EQ(marker_get_captureafter(), 0);
}

TEST_F(VgrabTest, Usb3TuningIsAcceptedAndChangesNothing) {
  Init();
  vgrab_usb3_sam("1-0001", 6);
  EXPECT_EQ(Enumerate().size(), 2u);
}

// With the real camera library: the list holds what its enumeration gives for two
// simulated cameras. Skipped while the library does not export the enumeration yet.
TEST_F(VgrabTest, ListsSimulatedCamerasOfTheCameraLibrary) {
  setenv("OSTREL_SIMULATE", "SIMCMOS,SIMCCD", 1);
  // Kept loaded, as the engine keeps it.
  void* library = dlopen(OSTREL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  // The library fills an array of these, so the order and sizes of the fields have to match its
  // own device record.
  struct CameraDevice {
    char displayname[64];
    char id[64];
    const void* model;
  };
  const auto enum_v2 = reinterpret_cast<unsigned (*)(CameraDevice*)>(dlsym(library, "Ostrel_EnumV2"));
  if (enum_v2 == nullptr) {
    GTEST_SKIP() << "the camera library does not export Ostrel_EnumV2 yet";
  }
  std::vector<CameraDevice> direct(128);
  const unsigned count = enum_v2(direct.data());
  std::vector<Listed> expected;
  // The count comes from the library, so the second bound keeps the reads inside the 128 entries.
  for (unsigned i = 0; i < count && i < 128; ++i) expected.push_back({direct[i].id, direct[i].displayname, 1, 0, 0});
  Init(OSTREL_LIBRARY);
  const auto listed = Enumerate();
  // Unset before the checks, because a failing ASSERT_EQ returns from the test at once.
  unsetenv("OSTREL_SIMULATE");
  ASSERT_EQ(count, 2u);
  EXPECT_EQ(listed, expected);
  for (const auto& d : listed) {
    EXPECT_FALSE(d.id.empty());
    EXPECT_FALSE(d.displayname.empty());
  }
}

}  // namespace
