// A program with the engine alone (no widget library) gets "no dialog" from every
// dialog call, with a log line instead of a crash; a registered table is what runs.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dialog_registry.h"
#include "source.h"
#include "win/debug_output.h"

namespace {

HVgrab FakeHandle() { return reinterpret_cast<HVgrab>(uintptr_t(0x1000)); }

class DialogRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vgrab_register_dialogs(nullptr);
    win::SetDebugSinkForTesting([this](std::string_view text) { log_.emplace_back(text); });
  }
  void TearDown() override {
    win::SetDebugSinkForTesting({});
    vgrab_register_dialogs(nullptr);
  }
  std::vector<std::string> log_;
};

struct Call {
  const char* name;
  std::function<int64_t()> run;  // the answer as a number
  int64_t no_dialog;
};

std::vector<Call> Calls() {
  return {
      {"vgrab_dialog", [] { return int64_t(vgrab_dialog(FakeHandle(), 0, nullptr)); }, vgrab::kENotImpl},
      {"vgrab_record_options", [] { return int64_t(vgrab_record_options(nullptr)); }, 0},
      {"vgrab_record_file_options", [] { return int64_t(vgrab_record_file_options(nullptr)); }, 0},
      {"vgrab_record_dir_options", [] { return int64_t(vgrab_record_dir_options(nullptr)); }, 0},
      {"vgrab_water_movedlg", [] { return int64_t(vgrab_water_movedlg(FakeHandle(), nullptr)); }, 0},
      {"vgrab_water_rotatedlg", [] { return int64_t(vgrab_water_rotatedlg(FakeHandle(), nullptr)); }, 0},
      {"vgrab_diagnose", [] { return (vgrab_diagnose(nullptr, nullptr), int64_t(0)); }, 0},
      {"vgrab_open_broadcat",
       [] {
         char url[16] = "stale";
         const bool accepted = vgrab_open_broadcat(nullptr, url, sizeof url);
         return int64_t(accepted) + (url[0] == '\0' ? 0 : 100);  // the buffer is emptied
       },
       0},
  };
}

TEST_F(DialogRegistryTest, WithoutTheWidgetLibraryEveryCallAnswersNoDialogAndLogs) {
  EXPECT_EQ(vgrab_dialogs(), nullptr);
  for (const Call& c : Calls()) {
    log_.clear();
    EXPECT_EQ(c.run(), c.no_dialog) << c.name;
    ASSERT_EQ(log_.size(), 1u) << c.name;
    EXPECT_NE(log_[0].find(c.name), std::string::npos) << log_[0];
  }
  log_.clear();
  vgrab_warning("the disk is full");
  ASSERT_EQ(log_.size(), 1u);
  EXPECT_NE(log_[0].find("the disk is full"), std::string::npos);
}

// What the program registers runs, with the caller's arguments; the table is copied.
TEST_F(DialogRegistryTest, ARegisteredTableAnswersForTheCalls) {
  static std::vector<std::string> seen;
  seen.clear();
  {
    VgrabDialogs table;
    table.device = [](HVgrab h, int32_t which, QWidget*) {
      seen.push_back("device " + std::to_string(which));
      return h == FakeHandle() ? int32_t(0) : int32_t(-1);
    };
    table.record_options = [](QWidget*) { return true; };
    table.open_broadcast = [](QWidget*, char* url, size_t size) {
      std::snprintf(url, size, "%s", "http://127.0.0.1:8554/live.mjpg");
      return true;
    };
    table.warning = [](const char* text) { seen.push_back(std::string("warning ") + text); };
    vgrab_register_dialogs(&table);
  }
  ASSERT_NE(vgrab_dialogs(), nullptr);
  EXPECT_EQ(vgrab_dialog(FakeHandle(), 1, nullptr), 0);
  EXPECT_EQ(vgrab_dialog(FakeHandle(), 2, nullptr), vgrab::kEInvalidArg);
  EXPECT_EQ(vgrab_dialog(nullptr, 0, nullptr), vgrab::kEInvalidArg);
  EXPECT_TRUE(vgrab_record_options(nullptr));
  // Entries the table leaves empty still answer "no dialog".
  EXPECT_FALSE(vgrab_record_dir_options(nullptr));
  char url[64];
  EXPECT_TRUE(vgrab_open_broadcat(nullptr, url, sizeof url));
  EXPECT_STREQ(url, "http://127.0.0.1:8554/live.mjpg");
  vgrab_warning("no disk");
  EXPECT_EQ(seen, (std::vector<std::string>{"device 1", "warning no disk"}));
}

}  // namespace
