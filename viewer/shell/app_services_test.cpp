/*
 * Checks the application services without a running program: a fake engine supplies device arrays,
 * a memory store stands for the profile, and a recording sink answers the question box. The device
 * test calls RefreshDeviceList repeatedly on one list, so each expectation depends on the calls
 * before it. The other tests build their input and compare the whole result, including its order.
 */
#include "app_services.h"

#include <gtest/gtest.h>

#include <QMenu>

#include "profile_store.h"
#include "recording_message_sink.h"
#include "vgrab/vgrab.h"

namespace kestrix {
namespace {

// A capture engine whose device array the test sets; counts releases.
struct FakeEngine {
  std::vector<VgrabDevice> devices;
  int released = 0;
  // The callables capture this, so the engine must outlive the source made from it.
  DeviceSource Source() {
    return {[this]() -> VgrabDevice* {
              if (devices.empty()) return nullptr;
              // One element more than the devices, for the record that ends the array. The caller
              // owns the copy until it hands it to the release callable.
              auto* copy = new VgrabDevice[devices.size() + 1];
              std::copy(devices.begin(), devices.end(), copy);
              // A value-initialised record has a null id, which is what stops the reader's loop.
              copy[devices.size()] = VgrabDevice{};
              return copy;
            },
            [this](VgrabDevice* d) {
              ++released;
              delete[] d;
            }};
  }
};

TEST(AppServices, RefreshDeviceListAnswersChanges) {
  FakeEngine engine;
  engine.devices = {{"ostrel:1", "Camera A", 1, 0, 0}, {"usb#vid_1234&pid_5678#x", "USB Video", 3, 3, 42}};
  // The first key is not in the id, the second is but has an empty name, so the third pair gives
  // the name.
  const std::vector<std::pair<QString, QString>> branding{{"vid_9999", "Other"}, {"pid_5678", ""}, {"vid_1234", "Scope Cam"}};
  std::vector<CaptureDeviceEntry> list;
  EXPECT_TRUE(RefreshDeviceList(list, branding, engine.Source()));
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1].display_name, "Scope Cam") << "first non-empty branding name whose key is in the id";
  EXPECT_EQ(list[1].value, 42u);
  EXPECT_EQ(list[0].display_name, "Camera A");
  // The same devices again: the new list equals the old one, so no change is reported.
  EXPECT_FALSE(RefreshDeviceList(list, branding, engine.Source()));
  engine.devices.push_back({"ostrel:2", "Camera B", 1, 0, 0});
  EXPECT_TRUE(RefreshDeviceList(list, branding, engine.Source()));
  engine.devices.clear();
  EXPECT_TRUE(RefreshDeviceList(list, branding, engine.Source()));
  EXPECT_TRUE(list.empty());
  EXPECT_FALSE(RefreshDeviceList(list, branding, engine.Source()));
  // Five refreshes but three releases: the last two got a null array, which is not released.
  EXPECT_EQ(engine.released, 3);
}

TEST(AppServices, UnitMenu) {
  std::vector<UnitEntry> units(24);
  const char* names[][2] = {{"Pixel", "px"}, {"Nanometre", "nm"}, {"Micrometre", "µm"}, {"Milli&metre", "mm"},
                            {"Centimetre", "cm"}, {"Metre", "m"}, {"Inch", "in"}};
  // Units 0 to 5 are in use and "Inch" is not, so the menu must end its units at "Metre".
  for (int i = 0; i < 7; ++i) units[size_t(i)] = {.kind = 0, .inUse = i <= 5, .ratio = 1, .name = names[i][0], .abbreviation = names[i][1], .key = {}};
  QMenu menu;
  // An item from before, which must be gone after the rebuild.
  menu.addAction("stale");
  BuildUnitMenu(menu, units, 3);
  QStringList texts;
  QList<int> checked;
  for (QAction* a : menu.actions()) {
    texts << (a->isSeparator() ? "-" : a->text() + "#" + a->objectName());
    if (a->isChecked()) checked << a->objectName().toInt();
  }
  EXPECT_EQ(texts, (QStringList{"Pixel#31162", "-", "Nanometre (nm)#31163", "Micrometre (µm)#31164",
                                "Milli&&metre (mm)#31165", "Centimetre (cm)#31166", "Metre (m)#31167", "-",
                                "Customize...#31175", "-", "Angle Unit...#30233"}));
  // Unit 3 is current, and 31162 + 3 = 31165.
  EXPECT_EQ(checked, QList<int>{31165});
}

TEST(AppServices, CompareCandidatesBySize) {
  // Just the addresses of these variables matter; they serve as distinct view identities.
  const int image = 0, other = 0, live = 0, small = 0;
  const CompareEntry reference{&image, "ref", 1280, 960};
  const CompareEntry live_view{&live, "live", 1280, 960, true};
  const std::vector<CompareEntry> views{reference, {&other, "other", 1280, 960}, {&small, "small", 1280, 1024}};
  auto titles = [](const std::vector<CompareEntry>& list) {
    QStringList t;
    for (const auto& e : list) t << e.title;
    return t;
  };
  EXPECT_EQ(titles(CollectCompareCandidates(reference, views, &live_view, false)), (QStringList{"live", "other"}));
  EXPECT_EQ(titles(CollectCompareCandidates(reference, views, &live_view, true)), QStringList{"other"});
  const CompareEntry tall{&small, "small", 1280, 1024};
  // The one entry of 1280 by 1024 is the reference itself, and the others are 960 high, so nothing
  // is left.
  EXPECT_EQ(titles(CollectCompareCandidates(tall, views, &live_view, false)), QStringList{});
  EXPECT_TRUE(CollectCompareCandidates({&image, "none", 0, 0}, views, &live_view, false).empty());
}

TEST(AppServices, HelpDocumentPaths) {
  // The second document has no 64-bit path, so index 1 falls back to the 32-bit one.
  const std::vector<HelpDocument> docs{{"doc/x86.pdf", "doc/x64.pdf", {}}, {"doc/only32.pdf", "", {}}};
  EXPECT_EQ(HelpDocumentPath("/opt/kestrix/bin/kestrix", docs, 0), "/opt/kestrix/doc/x64.pdf");
  EXPECT_EQ(HelpDocumentPath("/opt/kestrix/bin/kestrix", docs, 1), "/opt/kestrix/doc/only32.pdf");
  EXPECT_EQ(HelpDocumentPath("/opt/kestrix/bin/kestrix", docs, 2), "");
  EXPECT_EQ(HelpDocumentPath("", docs, 0), "");
}

TEST(AppServices, ResetLayoutOnlyWhenConfirmed) {
  RecordingMessageSink sink;
  MemoryProfileStore profile;
  sink.answer = false;
  EXPECT_FALSE(OnResetLayout(nullptr, profile));
  // The fallback of -1 comes back when nothing was stored, which shows that a refusal wrote
  // nothing.
  EXPECT_EQ(profile.GetProfileInt("Ui", "ResetLayout", -1), -1);
  sink.answer = true;
  EXPECT_TRUE(OnResetLayout(nullptr, profile));
  EXPECT_EQ(profile.GetProfileInt("Ui", "ResetLayout", -1), 305419896);
  ASSERT_EQ(sink.asked.size(), 2u);
  EXPECT_EQ(sink.asked[0].icon, MessageIcon::Information);
}

}  // namespace
}  // namespace kestrix
