#include "option_commands.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>

#include "command_routing.h"
#include "main_frame.h"
#include "main_frame_menus.h"
#include "preferences_sheet.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

std::vector<QString> Ids(const QMenu& menu) {
  std::vector<QString> ids;
  for (QAction* a : menu.actions()) ids.push_back(a->isSeparator() ? QStringLiteral("-") : a->objectName());
  return ids;
}

QMenu* SubMenu(const QMenu& menu, const QString& title) {
  for (QAction* a : menu.actions())
    if (a->menu() && a->menu()->title() == title) return a->menu();
  return nullptr;
}

// The preset submenu as the Grids popup starts it.
std::unique_ptr<QMenu> PresetMenu() {
  auto menu = std::make_unique<QMenu>();
  menu->addAction(QStringLiteral("&Save..."))->setObjectName(QStringLiteral("31522"));
  menu->addAction(QStringLiteral("&Management..."))->setObjectName(QStringLiteral("31523"));
  menu->addSeparator();
  menu->addAction(QStringLiteral("No Preset"))->setObjectName(QStringLiteral("30210"));
  return menu;
}

TEST(GridPresetMenu, FillsFromTheListAfterTheFixedItems) {
  auto menu = PresetMenu();
  const std::vector<GridPreset> two{{QStringLiteral("R&D"), {}}, {QStringLiteral("Plain"), {}}};
  FillGridPresetMenu(*menu, two, true);
  ASSERT_EQ(Ids(*menu), (std::vector<QString>{"31522", "31523", "-", "30210", "30211"}));
  EXPECT_EQ(menu->actions()[3]->text(), QStringLiteral("R&&D"));  // the ampersand itself shows
  EXPECT_TRUE(menu->actions()[4]->isEnabled());
  // A shorter list after a longer one leaves no stale item; disabled without a picture.
  FillGridPresetMenu(*menu, {{QStringLiteral("Only"), {}}}, false);
  ASSERT_EQ(Ids(*menu), (std::vector<QString>{"31522", "31523", "-", "30210"}));
  EXPECT_EQ(menu->actions()[3]->text(), QStringLiteral("Only"));
  EXPECT_FALSE(menu->actions()[3]->isEnabled());
  // Empty: the placeholder reads "none" and cannot be chosen.
  FillGridPresetMenu(*menu, {}, true);
  ASSERT_EQ(Ids(*menu), (std::vector<QString>{"31522", "31523", "-", "30210"}));
  EXPECT_EQ(menu->actions()[3]->text(), xlate_qstring("ids_none"));
  EXPECT_FALSE(menu->actions()[3]->isEnabled());
  // No more items than the preset commands.
  FillGridPresetMenu(*menu, std::vector<GridPreset>(25, GridPreset{QStringLiteral("g"), {}}), true);
  EXPECT_EQ(menu->actions().size(), 3 + 20);
  EXPECT_EQ(menu->actions().back()->objectName(), QStringLiteral("30229"));
}

TEST(DyeList, AvailableOnlyWithAFileAndNoCompositeWindow) {
  QTemporaryDir dir;
  const QString present = dir.filePath(QStringLiteral("kestrix.dye"));
  QFile file(present);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  const QString missing = dir.filePath(QStringLiteral("none.dye"));
  struct Case {
    bool composite_open;
    QString app_data, module;
    bool available;
  };
  const Case cases[] = {
      {false, present, missing, true}, {false, missing, present, true}, {false, missing, missing, false},
      {true, present, present, false}, {false, QString(), QString(), false},
      {false, dir.path(), missing, false},  // a folder is not the file
  };
  for (const Case& c : cases)
    EXPECT_EQ(DyeListAvailable(c.composite_open, c.app_data, c.module), c.available)
        << c.composite_open << " " << c.app_data.toStdString() << " " << c.module.toStdString();
}

class OptionCommandsTest : public ::testing::Test {
 protected:
  OptionCommandsTest() : frame_(Branding{}, QStringLiteral("en"), {}) {}
  OptionCommands* Attach(Edition edition = Edition::kStandard) {
    hooks_.units = [] {
      std::vector<UnitEntry> units(kUnitCount);
      const auto unit = [](double ratio, const char* name, const char* symbol) {
        return UnitEntry{.kind = 1, .inUse = 1, .ratio = ratio, .name = QString::fromUtf8(name),
                         .abbreviation = QString::fromUtf8(symbol), .key = QString::fromUtf8(symbol)};
      };
      units[0] = unit(-1, "Pixel", "px");
      units[1] = unit(1e6, "Micron", "um");
      units[2] = unit(1e3, "Milli&meter", "mm");
      return units;
    };
    hooks_.current_unit = [] { return 2; };
    hooks_.set_current_unit = [this](int index) { units_set_.push_back(index); };
    hooks_.show_measurement_options = [this](int page, QWidget* parent) {
      pages_.push_back(page);
      EXPECT_EQ(parent, &frame_);
    };
    hooks_.run_preferences = [this](QWidget*, int page) { pages_.push_back(page); };
    return new OptionCommands(&frame_, edition, hooks_);
  }
  CMainFrame frame_;
  OptionHooks hooks_;
  std::vector<int> units_set_, pages_;
};

TEST_F(OptionCommandsTest, UnitCommandsAndTheMeasurementOptionPages) {
  Attach();
  frame_.Action(31162)->trigger();
  frame_.Action(31164)->trigger();
  frame_.Action(31173)->trigger();
  EXPECT_EQ(units_set_, (std::vector<int>{0, 2, 11}));
  frame_.Action(kCmdUnitOptions)->trigger();
  frame_.Action(kCmdAngleUnit)->trigger();
  frame_.Action(kCmdMeasurementOptions)->trigger();
  EXPECT_EQ(pages_, (std::vector<int>{kUnitsPage, kAngleUnitPage, kGeneralPage}));
  EXPECT_EQ(frame_.Action(kCmdMeasurementOptions)->text(), QStringLiteral("&Measurement..."));
}

// "Measurement..." closes the standard edition's Setup popup; the astronomy edition,
// or a program without the sheet, has no such item.
TEST_F(OptionCommandsTest, MeasurementOptionsCloseTheStandardSetupPopup) {
  const struct {
    Edition edition;
    bool sheet;
    bool listed;
  } cases[] = {{Edition::kStandard, true, true}, {Edition::kAstronomy, true, false}, {Edition::kStandard, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.edition) * 2 + c.sheet);
    CMainFrame frame(Branding{}, QStringLiteral("en"), {});
    OptionHooks hooks;
    if (c.sheet) hooks.show_measurement_options = [](int, QWidget*) {};
    new OptionCommands(&frame, c.edition, std::move(hooks));
    QMenu* setup = frame.menuBar()->actions().at(kSetupPosition)->menu();
    ASSERT_NE(setup, nullptr);
    const QList<QAction*> items = setup->actions();
    EXPECT_EQ(items.contains(frame.Action(kCmdMeasurementOptions)), c.listed);
    if (c.listed) {
      EXPECT_EQ(items.last(), frame.Action(kCmdMeasurementOptions));
      EXPECT_TRUE(setup->menuAction()->isVisible());
    }
  }
}

TEST_F(OptionCommandsTest, RulerPaneMenuCarriesTheUnitAndGridPopups) {
  std::vector<GridPreset> presets{{QStringLiteral("Cross"), {}}};
  hooks_.grid_presets = &presets;
  bool picture = false;
  hooks_.active_holds_picture = [&] { return picture; };
  Attach();
  std::unique_ptr<QMenu> menu(frame_.MakePaneMenu(31259));
  ASSERT_TRUE(menu);
  QMenu* units = SubMenu(*menu, QStringLiteral("Length &Unit"));
  ASSERT_TRUE(units);
  EXPECT_EQ(menu->actions()[0]->menu(), units);  // before "Angle Unit..."
  EXPECT_EQ(menu->actions()[1], frame_.Action(kCmdAngleUnit));
  std::vector<QString> unit_texts;
  for (QAction* a : units->actions()) unit_texts.push_back(a->text());
  EXPECT_EQ(unit_texts[2], QStringLiteral("Micron (um)"));
  EXPECT_EQ(unit_texts[3], QStringLiteral("Milli&&meter (mm)"));
  EXPECT_TRUE(units->actions()[3]->isChecked());
  units->actions()[2]->trigger();  // Micron
  EXPECT_EQ(units_set_, std::vector<int>{1});
  units->actions()[5]->trigger();  // the units page
  EXPECT_EQ(pages_, std::vector<int>{kUnitsPage});

  QMenu* grids = SubMenu(*menu, QStringLiteral("&Grids"));
  ASSERT_TRUE(grids);
  EXPECT_EQ(grids->actions()[0], frame_.Action(kCmdGridSettings));
  QMenu* preset = SubMenu(*grids, QStringLiteral("Prese&t"));
  ASSERT_TRUE(preset);
  EXPECT_EQ(Ids(*preset), (std::vector<QString>{"31522", "31523", "-", "30210"}));
  EXPECT_EQ(preset->actions()[3]->text(), QStringLiteral("Cross"));
  EXPECT_FALSE(preset->actions()[3]->isEnabled());
  // A chosen preset runs its command on the frame, for the active view.
  int chosen = 0;
  HandleCommand(&frame_, 30210, &frame_, [&] { ++chosen; });
  emit preset->triggered(preset->actions()[3]);
  EXPECT_EQ(chosen, 1);
  // Other panes' menus are left alone.
  std::unique_ptr<QMenu> zoom(frame_.MakePaneMenu(152));
  EXPECT_FALSE(SubMenu(*zoom, QStringLiteral("&Grids")));
}

TEST_F(OptionCommandsTest, GridSettingsOpenTheEditionsGridPage) {
  for (const Edition edition : {Edition::kStandard, Edition::kAstronomy}) {
    pages_.clear();
    MainFrameOptions options;
    options.edition = edition;
    CMainFrame frame(Branding{}, QStringLiteral("en"), options);
    hooks_.run_preferences = [this](QWidget*, int page) { pages_.push_back(page); };
    new OptionCommands(&frame, edition, hooks_);
    frame.Action(kCmdGridSettings)->trigger();
    EXPECT_EQ(pages_, std::vector<int>{PreferencesPageIndex(edition, PrefsPage::Grid)});
    EXPECT_EQ(pages_[0], edition == Edition::kStandard ? 4 : 5);
  }
}

TEST_F(OptionCommandsTest, PresetManagerWorksOnACopyAndSavesOnOk) {
  std::vector<GridPreset> presets{{QStringLiteral("A"), QByteArray("1")}, {QStringLiteral("B"), QByteArray("2")}};
  hooks_.grid_presets = &presets;
  int saves = 0;
  hooks_.save_grid_presets = [&] { ++saves; };
  bool ok = false;
  hooks_.run_grid_manager = [&](std::vector<GridPreset>& copy, QWidget*) {
    EXPECT_NE(&copy, &presets);
    copy.erase(copy.begin());
    copy[0].name = QStringLiteral("Renamed");
    return ok;
  };
  Attach();
  frame_.Action(kCmdGridPresetManager)->trigger();  // Cancel
  EXPECT_EQ(presets.size(), 2u);
  EXPECT_EQ(saves, 0);
  ok = true;
  frame_.Action(kCmdGridPresetManager)->trigger();
  EXPECT_EQ(presets, (std::vector<GridPreset>{{QStringLiteral("Renamed"), QByteArray("2")}}));
  EXPECT_EQ(saves, 1);
}

TEST_F(OptionCommandsTest, DyeListRunsOnlyWhenItsUpdateAllows) {
  QTemporaryDir dir;
  hooks_.dye_module_file = dir.filePath(QStringLiteral("kestrix.dye"));
  bool composite_open = false;
  hooks_.composite_window_open = [&] { return composite_open; };
  int runs = 0;
  hooks_.run_dye_list = [&](QWidget*) { ++runs; };
  Attach();
  QAction* dye = frame_.Action(kCmdDyeList);
  EXPECT_FALSE(dye->isEnabled());
  QFile file(hooks_.dye_module_file);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  emit frame_.CommandStatesDue();
  EXPECT_TRUE(dye->isEnabled());
  dye->trigger();
  EXPECT_EQ(runs, 1);
  // A composite window opened since the last update: the command does nothing.
  composite_open = true;
  dye->trigger();
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(dye->isEnabled());
}

}  // namespace
}  // namespace kestrix
