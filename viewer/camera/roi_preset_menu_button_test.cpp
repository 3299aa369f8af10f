// The "Preset" menu of the region-of-interest group: its items, what greys "Save...",
// the preset texts, and the command a choice answers.
#include <QAction>
#include <QMenu>
#include <gtest/gtest.h>

#include "camera_calls.h"
#include "ostrel.h"
#include "roi_preset_menu_button.h"
#include "xlate_qt.h"

namespace kestrix::camera {
namespace {

// Answers a region at offset 0, 0 with the size and resolution index a test sets; VenReq, SetName
// and PutRealTime answer -1.
class RoiCamera final : public CameraCalls {
 public:
  int32_t VenReq(uint8_t, uint8_t, uint8_t, uint16_t, uint16_t, void*, uint32_t, uint32_t*) override { return -1; }
  int32_t SetName(const char*, const void*, uint32_t) override { return -1; }
  int32_t PutRealTime(int32_t) override { return -1; }
  int32_t get_eSize(uint32_t* i) override { return *i = index, 0; }
  int32_t get_Roi(uint32_t* x, uint32_t* y, uint32_t* w, uint32_t* h) override {
    *x = 0, *y = 0, *w = width, *h = height;
    return 0;
  }
  uint32_t index = 0, width = 0, height = 0;
};

// Searches submenus too and answers null when no action carries the command. Separators are
// skipped: they have no data, which reads as 0 and would match command 0.
QAction* Find(QMenu& menu, int command) {
  for (QAction* a : menu.actions()) {
    if (a->data().toInt() == command && !a->isSeparator()) return a;
    if (a->menu() != nullptr)
      if (QAction* inner = Find(*a->menu(), command)) return inner;
  }
  return nullptr;
}

// The first action with a submenu. Filling the menu again builds a new one, so a pointer from
// before must be fetched again.
QMenu* LoadMenu(QMenu& menu) {
  for (QAction* a : menu.actions())
    if (a->menu() != nullptr) return a->menu();
  return nullptr;
}

TEST(RoiPresetMenu, SaveIsGreyedWhileTheCameraShowsItsWholeResolution) {
  ModelInfo model{};
  model.res[0] = {1920, 1080};
  model.res[1] = {960, 540};
  struct Case {
    uint32_t index, width, height;
    bool set;
  };
  // One shorter side is enough for a region: 1000 of 1080 rows, 800 of 1920 columns or 958 of 960.
  // The size is compared at the current index, so 960 x 540 is the whole frame at index 1. Index
  // 20 is not among the two sizes filled in, so even 8 x 8 gives no region.
  const Case cases[] = {{0, 1920, 1080, false}, {0, 1920, 1000, true}, {0, 800, 1080, true}, {1, 960, 540, false},
                        {1, 958, 540, true},    {20, 8, 8, false}};
  for (const Case& c : cases) {
    RoiCamera camera;
    camera.index = c.index, camera.width = c.width, camera.height = c.height;
    EXPECT_EQ(CameraRegionIsSet(camera, model), c.set) << c.index << " " << c.width << "x" << c.height;
  }
  QMenu menu;
  FillRoiPresetMenu(menu, {}, false);
  EXPECT_FALSE(Find(menu, kCmdRoiSave)->isEnabled());
  FillRoiPresetMenu(menu, {}, true);
  EXPECT_TRUE(Find(menu, kCmdRoiSave)->isEnabled());
  EXPECT_TRUE(Find(menu, kCmdRoiDefaults)->isEnabled());
  EXPECT_TRUE(Find(menu, kCmdRoiManage)->isEnabled());
}

TEST(RoiPresetMenu, LoadListsEachPresetOrOneGreyedNone) {
  QMenu menu;
  FillRoiPresetMenu(menu, {}, true);
  QMenu* load = LoadMenu(menu);
  ASSERT_NE(load, nullptr);
  ASSERT_EQ(load->actions().size(), 1);
  EXPECT_EQ(load->actions()[0]->text(), xlate_qstring("ids_none"));
  EXPECT_FALSE(load->actions()[0]->isEnabled());
  // The greyed item still carries the first load command; being disabled, it cannot be chosen.
  EXPECT_EQ(load->actions()[0]->data().toInt(), kCmdRoiLoadFirst);

  const std::vector<RoiPreset> list = {{0, 0, 640, 480, 0, QStringLiteral("A&B")},
                                       {10, 20, 110, 220, 1, QStringLiteral("Centre")}};
  FillRoiPresetMenu(menu, list, true);
  load = LoadMenu(menu);
  ASSERT_EQ(load->actions().size(), 2);
  const QString mul = xlate_qstring("ids_mul");
  EXPECT_EQ(load->actions()[0]->text(), QStringLiteral("A&&B [640 %1 480]").arg(mul));
  // 110 - 10 by 220 - 20, with the star because def is 1.
  EXPECT_EQ(load->actions()[1]->text(), QStringLiteral("Centre [100 %1 200]*").arg(mul));
  EXPECT_EQ(load->actions()[1]->data().toInt(), kCmdRoiLoadFirst + 1);
  EXPECT_TRUE(load->actions()[1]->isEnabled());
}

TEST(RoiPresetMenu, TheButtonAnswersTheChosenCommand) {
  CMFCMenuButtonPreset button;
  std::vector<RoiPreset> list = {{0, 0, 64, 64, 0, QStringLiteral("a")}};
  button.prepare = [&list](QMenu& menu) { FillRoiPresetMenu(menu, list, false); };
  int chosen = -1;
  QObject::connect(&button, &CMFCMenuButtonPreset::commandChosen, [&chosen](int c) { chosen = c; });
  // Runs on the menu that prepare has just filled, so the load item exists.
  button.choose = [](QMenu& menu) { return Find(menu, kCmdRoiLoadFirst)->data().toInt(); };
  button.click();
  EXPECT_EQ(chosen, kCmdRoiLoadFirst);
  // -1 is neither a command nor the dismissed answer, so it shows that no signal came at all.
  chosen = -1;
  button.choose = [](QMenu&) { return 0; };  // dismissed
  button.click();
  EXPECT_EQ(chosen, -1);
}

}  // namespace
}  // namespace kestrix::camera
