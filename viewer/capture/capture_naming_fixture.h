// Test fixture of the capture naming: a profile, the start-up table and the naming of
// automatic saves over a scratch folder, on the virtual clock at a fixed date in UTC.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "capture/capture_profile.h"
#include "foundation/profile_store.h"
#include "shell/auto_save_path.h"
#include "shell/settings_table.h"
#include "win/virtual_clock.h"

namespace kestrix {

class CaptureNamingFixture : public ::testing::Test {
 protected:
  // 2026-12-16 09:05:03 UTC.
  static constexpr int64_t kTicks = 1'797'411'903LL * 10'000'000;

  void SetUp() override {
    setenv("TZ", "UTC", 1);
    clock_->SetSystemTicks(kTicks);
    root_ = std::filesystem::temp_directory_path() /
            ("kx_capture_naming_" + std::to_string(getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "docs");
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::permissions(root_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                 ignored);
    std::filesystem::remove_all(root_, ignored);
  }

  // The capture naming over the profile as it is now, with a naming of automatic saves
  // that holds only the edition or the one given; the product folder is "Kestrix".
  CaptureProfile& Make(Edition edition) {
    AutoSaveSettings naming;
    naming.edition = edition;
    return Make(edition, naming);
  }
  CaptureProfile& Make(Edition edition, const AutoSaveSettings& naming) {
    startup_ = ReadStartupSettings(profile_, edition, 0, {});
    naming_ = std::make_unique<AutoSaveNamer>(naming);
    capture_ = std::make_unique<CaptureProfile>(profile_, startup_, *naming_, edition, Docs(), "Kestrix");
    return *capture_;
  }
  std::string Docs() const { return (root_ / "docs").string(); }
  std::string Root() const { return root_.string(); }
  static void Touch(const std::filesystem::path& path) { std::ofstream(path).put('x'); }

  win::VirtualClockScope clock_;
  std::filesystem::path root_;
  MemoryProfileStore profile_;
  StartupSettings startup_;
  std::unique_ptr<AutoSaveNamer> naming_;
  std::unique_ptr<CaptureProfile> capture_;
};

}  // namespace kestrix
