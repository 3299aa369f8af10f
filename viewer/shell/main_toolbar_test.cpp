/*
 * Drives a real MainToolbar through its public calls and checks what comes out as rows, widths,
 * menu entries, signals and stored values. FakeSources holds the calibration, unit and target
 * tables in plain fields, so a test edits a table, sends the matching message and compares the
 * combo with the table. The fixture hands the toolbar one QAction per command id and keeps it in a
 * map, which lets a test reach the very action that a button or menu entry runs. Object names
 * carry the command id as decimal text, and the order checks depend on that. The tables and the
 * profile must be set before Make(), because the reset inside it builds and selects the combos.
 */
#include "main_toolbar.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <map>
#include <memory>

#include "bar_state.h"
#include "profile_store.h"
#include "recording_message_sink.h"
#include <QTest>
#include <QPointer>
#include <QDialog>
#include "xlate.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

// Stands in for the measurement settings. The setters change the same tables the getters hand out,
// so a choice made on the toolbar can be read back, and they also log the call in `calls`.
class FakeSources : public ToolbarSources {
 public:
  CalibrationTables Calibration() const override { return calibration; }
  UnitsTable Units() const override { return units; }
  QStringList Targets() const override { return targets; }
  QString CurrentTarget() const override { return target; }
  // Clears first, so filling again replaces the entries instead of adding to them. The object name
  // is the command id the toolbar later reads: the second entry becomes "32001".
  void FillCustomMeasurementMenu(QMenu& menu) override {
    ++fills;
    menu.clear();
    for (int i = 0; i < custom.size(); ++i) menu.addAction(custom[i])->setObjectName(QString::number(32000 + i));
  }
  // The comma makes one statement of two steps: store the index, then log it. No range check is
  // made, so -1 for "no objective" would be kept as it is.
  void SetCurrentObjective(int i) override { calibration.current_objective = i, calls << "objective " + QString::number(i); }
  // Keeps -1 as well, which is what choosing the "ids_na" row passes.
  void SetCurrentMagnification(int i) override {
    calibration.current_magnification = i;
    calls << "magnification " + QString::number(i);
  }
  void SetCurrentUnit(int i) override { units.current = i, calls << "unit " + QString::number(i); }
  void SetCurrentTarget(const QString& t) override { target = t, calls << "target " + t; }

  CalibrationTables calibration;
  UnitsTable units;
  QStringList targets{"M31", "M42"};
  QString target = "M42";
  QStringList custom{"Ring gauge"};
  int fills = 0;
  // The setter calls in order, as "magnification -1" or "target M31". A test clears it to see just
  // the calls of its next step.
  QStringList calls;
};

// Shared tables, profile and actions for the toolbar tests. Each bar holds references to profile_
// and sources_ and a callback into this object, so it must be destroyed before the fixture; the
// tests keep it in a local unique_ptr for that.
class MainToolbarTest : public ::testing::Test {
 protected:
  // The current magnification is "10x", whose unit is "mm", while the current unit is entry 1,
  // "um". The mismatch is wanted: it shows that a reset keeps the stored unit and that a
  // calibration message moves it to "mm". The third magnification is blank and gives no row in the
  // combo.
  void SetUp() override {
    sources_.calibration.magnifications = {{"4x", "um"}, {"10x", "mm"}, {"", ""}};
    sources_.calibration.current_magnification = 1;
    sources_.units.entries[0] = {.kind = 1, .inUse = 1, .ratio = 1, .name = "Pixel", .abbreviation = "px", .key = "px"};
    sources_.units.entries[1] = {.kind = 1, .inUse = 1, .ratio = 1, .name = "Micrometer", .abbreviation = "um", .key = "um"};
    sources_.units.entries[2] = {.kind = 1, .inUse = 1, .ratio = 1, .name = "Millimeter", .abbreviation = "mm", .key = "mm"};
    sources_.units.current = 1;
  }
  // Builds a toolbar and resets it with its own edition's resource, which is when the buttons and
  // combos come into being. A test that needs a special action for an id puts it in actions_
  // before this call.
  std::unique_ptr<MainToolbar> Make(Edition edition) {
    auto bar = std::make_unique<MainToolbar>(edition, profile_, sources_, [this](int id) {
      // A reference into the map, so the new action is stored by the assignment below. An unknown
      // id is first inserted as null and then made once; asking for it again gives the same
      // action, including one a test has put there.
      QAction*& a = actions_[id];
      if (!a) {
        a = new QAction(QString("Command &%1...").arg(id), &owner_);
        a->setObjectName(QString::number(id));
      }
      return a;
    });
    // Seven pixels a character, whatever fonts the machine has, so that expected widths can be
    // computed. It has to be installed before the reset, which sizes the combos.
    bar->SetTextWidth([](const QString& text) { return int(text.size()) * 7; });
    EXPECT_TRUE(bar->Reset(edition == Edition::kAstronomy ? 129 : 128));
    return bar;
  }
  static QStringList Items(QComboBox* combo) {
    QStringList items;
    for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
    return items;
  }

  // Parent of the actions; the map below holds bare pointers and deletes nothing.
  QObject owner_;
  std::map<int, QAction*> actions_;
  MemoryProfileStore profile_;
  FakeSources sources_;
};

TEST_F(MainToolbarTest, TooltipTableByEdition) {
  for (Edition edition : {Edition::kStandard, Edition::kAstronomy}) {
    const auto table = MainToolbarTooltips(edition);
    // 50 tooltips and the closing entry with id 0.
    ASSERT_EQ(table.size(), 51u);
    EXPECT_EQ(table.back().commandId, 0u);
    int keys_30844 = 0;
    for (const auto& e : table) {
      if (e.commandId == 30844) {
        ++keys_30844;
        // The one command whose text differs between the editions; the count after the loop makes
        // sure it is listed exactly once.
        EXPECT_STREQ(e.key, edition == Edition::kAstronomy ? "ids_autocapture" : "ids_tl");
      } else if (e.commandId) {
        EXPECT_FALSE(xlate_qstring(e.key).isEmpty()) << e.key;
      }
    }
    EXPECT_EQ(keys_30844, 1);
  }
  auto bar = Make(Edition::kStandard);
  // An action whose id is in the table takes the table's text. The plain action below has no id,
  // so its own text is used, without the "&" and the "...".
  EXPECT_EQ(bar->ButtonTooltip(actions_[57601]), xlate_qstring("ids_open"));
  QAction plain("Save &As...");
  EXPECT_EQ(bar->ButtonTooltip(&plain), "Save As");
}

TEST_F(MainToolbarTest, StandardResetBuildsCombosAndDropDowns) {
  auto bar = Make(Edition::kStandard);
  QComboBox* zoom = bar->Combo(kCmdZoomCombo);
  ASSERT_TRUE(zoom);
  EXPECT_TRUE(zoom->isEditable());
  EXPECT_EQ(zoom->currentText(), "100%");
  EXPECT_EQ(bar->zoom_text(), "100%");
  const QStringList fits{xlate_qstring("ids_zoom0"), xlate_qstring("ids_zoom1"), xlate_qstring("ids_zoom2")};
  EXPECT_EQ(Items(zoom), (QStringList{"10%", "20%", "25%", "33%", "50%", "67%", "75%", "100%", "150%", "200%",
                                      "300%", "400%"} + fits));
  // The fit rows follow the twelve percentages, so rows 12, 13 and 14 carry -1, -2 and -3. The
  // negative data tells them from a percentage.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(zoom->itemData(12 + i).toInt(), -1 - i);
  // Widths: the widest fit text + 8, at least 80.
  int widest = 80;
  // With 7 pixels a character, a fit text of 12 characters needs 12 * 7 + 8 = 92 and beats the
  // minimum; one of 10 needs 78 and leaves it at 80.
  for (const QString& f : fits) widest = std::max(widest, int(f.size()) * 7 + 8);
  EXPECT_EQ(zoom->width(), widest);

  ASSERT_TRUE(bar->Combo(kCmdUnitCombo));
  EXPECT_EQ(Items(bar->Combo(kCmdUnitCombo)), (QStringList{"Pixel", "Micrometer (um)", "Millimeter (mm)"}));
  EXPECT_EQ(bar->Combo(kCmdUnitCombo)->currentIndex(), 1);
  // "Millimeter (mm)": 15 letters + 12 + two 9-pixel arrow images, above the 90 minimum.
  EXPECT_EQ(bar->Combo(kCmdUnitCombo)->width(), 15 * 7 + 12 + 2 * 9);
  ASSERT_TRUE(bar->Combo(kCmdCalibrationCombo));
  // The blank third magnification is not listed; "ids_na" closes the list in its place.
  EXPECT_EQ(Items(bar->Combo(kCmdCalibrationCombo)), (QStringList{"4x", "10x", xlate_qstring("ids_na")}));
  EXPECT_EQ(bar->Combo(kCmdCalibrationCombo)->currentIndex(), 1);
  EXPECT_FALSE(bar->Combo(kCmdTargetCombo));
  EXPECT_FALSE(bar->Combo(kCmdImageTypeCombo));
  EXPECT_FALSE(bar->DropDown(kCmdGoTo));

  ASSERT_EQ(MeasurementDropDowns().size(), 11u);
  for (const DropDownButton& d : MeasurementDropDowns()) {
    SCOPED_TRACE(d.button);
    QToolButton* button = bar->DropDown(d.button);
    ASSERT_TRUE(button);
    EXPECT_EQ(button->text(), xlate_qstring(d.text_key));
    ASSERT_TRUE(button->menu());
    QStringList ids;
    for (QAction* a : button->menu()->actions()) ids << a->objectName();
    QStringList expected;
    for (const DropDownItem& item : d.items) expected << QString::number(item.id);
    // This menu's last entries come from the sources, not from the item table. The fake has one
    // user type, so one id follows the fixed ones.
    if (d.button == 31620) expected << "32000";
    EXPECT_EQ(ids, expected);
  }
  // The combos and buttons stand where their placeholders stood.
  const auto buttons = MainToolbarButtons(Edition::kStandard);
  // Separators count as actions too, so position i on the bar is position i in the resource. A
  // combo added without removing its placeholder would break the count and shift all that follows.
  ASSERT_EQ(bar->actions().size(), qsizetype(buttons.size()));
  for (size_t i = 0; i < buttons.size(); ++i) {
    if (buttons[i]) {
      EXPECT_EQ(bar->actions()[qsizetype(i)]->objectName(), QString::number(buttons[i]));
    }
  }
}

TEST_F(MainToolbarTest, AstronomyResetAndOtherResources) {
  sources_.target = "NA";
  // Written before Make(), since the reset picks the image type's row from the profile.
  profile_.WriteProfileString("Settings", "ImageType", "Dark Frame");
  auto bar = Make(Edition::kAstronomy);
  QComboBox* target = bar->Combo(kCmdTargetCombo);
  ASSERT_TRUE(target);
  // "NA" is not among the targets, so the added last row, index 2, is the one selected.
  EXPECT_EQ(Items(target), (QStringList{"M31", "M42", xlate_qstring("ids_na")}));
  EXPECT_EQ(target->currentIndex(), 2);
  QComboBox* types = bar->Combo(kCmdImageTypeCombo);
  ASSERT_TRUE(types);
  EXPECT_EQ(types->currentText(), xlate_qstring("ids_darkf"));
  ASSERT_TRUE(bar->DropDown(kCmdGoTo));
  EXPECT_EQ(bar->DropDown(kCmdGoTo)->menu()->actions().size(), 2);
  EXPECT_FALSE(bar->Combo(kCmdUnitCombo));
  EXPECT_FALSE(bar->DropDown(30927));

  // Row 2 is the "ids_na" row. The profile gets the fixed word "NA" and not the translated text,
  // so the stored value does not depend on the language.
  bar->ChooseTargetItem(2);
  EXPECT_EQ(profile_.GetProfileString("Settings", "Target", ""), "NA");
  bar->ChooseTargetItem(0);
  EXPECT_EQ(profile_.GetProfileString("Settings", "Target", ""), "M31");
  EXPECT_EQ(sources_.target, "M31");
  bar->ChooseImageTypeItem(3);
  // Unlike the target's "NA", the image type is stored as the text shown in the box.
  EXPECT_EQ(profile_.GetProfileString("Settings", "ImageType", ""), xlate_qstring("ids_flatf").toStdString());

  // Another toolbar's reset does nothing here.
  const qsizetype count = bar->actions().size();
  // 128 is the standard edition's resource and 130 belongs to neither edition. Both must be
  // refused without a rebuild, which the unchanged combo pointer proves: a rebuild would have made
  // a new one.
  EXPECT_FALSE(bar->Reset(128));
  EXPECT_FALSE(bar->Reset(130));
  EXPECT_EQ(bar->actions().size(), count);
  EXPECT_EQ(bar->Combo(kCmdTargetCombo), target);
}

TEST_F(MainToolbarTest, ZoomBox) {
  auto bar = Make(Edition::kStandard);
  QSignalSpy spy(bar.get(), &MainToolbar::ZoomRequested);
  QComboBox* zoom = bar->Combo(kCmdZoomCombo);
  zoom->setEditText("150 %");
  bar->ApplyZoomText(true);
  ASSERT_EQ(spy.size(), 1);
  // The blank before "%" is accepted, and 150 percent is asked for as numerator 1500, ten times
  // the number typed.
  EXPECT_EQ(spy[0][0].value<ZoomRequest>().numerator, 1500u);
  zoom->setEditText("1x");
  bar->ApplyZoomText(true);
  EXPECT_EQ(spy.size(), 1);
  EXPECT_EQ(bar->zoom_text(), "1x");  // kept, though nothing changed
  // Row 14 is the third fit row, with data -3. Passing false makes the toolbar take the chosen row
  // instead of the typed text.
  zoom->setCurrentIndex(14);
  bar->ApplyZoomText(false);
  ASSERT_EQ(spy.size(), 2);
  EXPECT_EQ(spy[1][0].value<ZoomRequest>().fit_code, -3);

  bar->UpdateZoomCombo(1, 3);
  EXPECT_EQ(zoom->currentText(), "33.3%");
  zoom->setEditText("typed");
  // The new text is compared with the last zoom text kept, "33.3%", and not with what the box
  // shows, so text being typed survives a repeated update.
  bar->UpdateZoomCombo(1, 3);  // same ratio: the box is not written again
  EXPECT_EQ(zoom->currentText(), "typed");
  bar->UpdateZoomCombo(3, 2);
  EXPECT_EQ(zoom->currentText(), "150%");
}

TEST_F(MainToolbarTest, CalibrationAndUnitMessages) {
  auto bar = Make(Edition::kStandard);
  QSignalSpy refill(bar.get(), &MainToolbar::LiveFrameRefillDue);
  // Inserted ahead of the blank entry, so that it is listed: after a refill the rows are 4x, 10x,
  // 40x and "ids_na".
  sources_.calibration.magnifications.insert(sources_.calibration.magnifications.begin() + 2, {"40x", "nm"});
  bar->OnCalibrationsChanged(0, 5);  // no refill: the list stays
  EXPECT_EQ(bar->Combo(kCmdCalibrationCombo)->count(), 3);
  // The message is passed on even without a refill, with its second parameter unchanged.
  ASSERT_EQ(refill.size(), 1);
  EXPECT_EQ(refill[0][1].toLongLong(), 5);
  bar->OnCalibrationsChanged(1, 0);
  EXPECT_EQ(bar->Combo(kCmdCalibrationCombo)->count(), 4);
  // The current magnification "10x" has the unit "mm": the unit follows it.
  EXPECT_EQ(bar->Combo(kCmdUnitCombo)->currentIndex(), 2);
  EXPECT_EQ(sources_.units.current, 2);

  sources_.calls.clear();
  // Row 3 lies one past the three named magnifications. It means none and is passed on as -1.
  bar->ChooseCalibrationItem(3);  // "ids_na"
  EXPECT_EQ(sources_.calibration.current_magnification, -1);
  // The only call logged: with no magnification there is no unit to follow, so the current unit
  // stays.
  EXPECT_EQ(sources_.calls, QStringList{"magnification -1"});
  // Two from the messages above and one from the choice itself.
  EXPECT_EQ(refill.size(), 3);

  sources_.units.entries[3] = {.kind = 1, .inUse = 1, .ratio = 1, .name = "Nanometer", .abbreviation = "nm", .key = "nm"};
  // Moved away from entry 2, which the combo shows by now, so that the reselection can be seen.
  sources_.units.current = 0;
  bar->OnUnitsChanged(5);  // reselect only
  EXPECT_EQ(bar->Combo(kCmdUnitCombo)->count(), 3);
  EXPECT_EQ(bar->Combo(kCmdUnitCombo)->currentIndex(), 0);
  bar->OnUnitsChanged(17);
  EXPECT_EQ(bar->Combo(kCmdUnitCombo)->count(), 4);
}

TEST_F(MainToolbarTest, DropDownMenusOpenOnlyWhenOnTheToolbar) {
  auto bar = Make(Edition::kStandard);
  QWidget* shown = nullptr;
  // Queued before the menu opens because OpenDropDown runs the menu's event loop and returns once
  // the menu is closed. The timer fires inside that loop, notes the popup and closes it; without
  // it the call would wait for a user.
  QTimer::singleShot(0, [&] {
    shown = QApplication::activePopupWidget();
    if (shown) shown->close();
  });
  EXPECT_TRUE(bar->OpenDropDown(30927));
  EXPECT_EQ(shown, bar->DropDown(30927)->menu());
  // Removed by customisation: nothing opens.
  for (QAction* a : bar->actions()) {
    // actions() returns the list by value, so the loop walks a copy while the bar's own list
    // shrinks.
    if (a->objectName() == "30927") bar->removeAction(a);
  }
  EXPECT_FALSE(bar->OpenDropDown(30927));
  // An id that never had a drop-down button gets the same answer as a removed one.
  EXPECT_FALSE(bar->OpenDropDown(12345));
}

TEST_F(MainToolbarTest, TheMeasureObjectMenuIsListedAgainOnOpeningAndItsItemsRunTheFramesCommands) {
  QStringList ran;
  for (int id : {32000, 32001}) {
    // Placed in the map before Make(), so the toolbar's callback finds these actions instead of
    // making new ones.
    actions_[id] = new QAction(&owner_);
    QObject::connect(actions_[id], &QAction::triggered, [&ran, id] { ran << QString::number(id); });
  }
  auto bar = Make(Edition::kStandard);
  QMenu* menu = bar->DropDown(31620)->menu();
  ASSERT_TRUE(menu);
  const auto ids = [menu] {
    QStringList out;
    for (const QAction* a : menu->actions()) out << a->objectName() + " " + a->text();
    return out;
  };
  EXPECT_EQ(ids(), (QStringList{"32000 Ring gauge"}));
  sources_.custom = {"Gap", "Pair"};
  // Stands for opening the menu, without showing a popup. The old entry must go and both new ones
  // appear, numbered from 32000 again.
  Q_EMIT menu->aboutToShow();
  EXPECT_EQ(ids(), (QStringList{"32000 Gap", "32001 Pair"}));
  menu->actions()[1]->trigger();
  EXPECT_EQ(ran, (QStringList{"32001"}));
  // Only the custom command range goes to the frame.
  menu->addAction(QStringLiteral("stray"))->setObjectName(QStringLiteral("30927"));
  // The name is a valid command id but lies outside 32000 to 32029, so the trigger must not be
  // passed on.
  menu->actions().back()->trigger();
  EXPECT_EQ(ran, (QStringList{"32001"}));
}

TEST_F(MainToolbarTest, ToolMenuEntriesRunTheirCommandsAndShowTheirStates) {
  auto bar = Make(Edition::kStandard);
  for (const DropDownButton& d : MeasurementDropDowns()) {
    if (d.button == 31620) continue;  // the user types: the test above
    SCOPED_TRACE(d.button);
    QMenu* menu = bar->DropDown(d.button)->menu();
    ASSERT_EQ(menu->actions().size(), qsizetype(d.items.size()));
    // The first emission makes the toolbar ask for the commands, which puts them in actions_; the
    // at() calls below would throw for a missing id.
    Q_EMIT menu->aboutToShow();  // the commands the entries stand for, made by the frame
    for (const DropDownItem& item : d.items) {
      QAction* command = actions_.at(item.id);
      command->setCheckable(true);
      // The first command is checked and the last one disabled. With three items the entries must
      // then read checked and enabled, enabled, disabled, and just the first two may run.
      command->setChecked(item.id == d.items.front().id);
      command->setEnabled(item.id != d.items.back().id);
    }
    // The states were changed after the first emission; the entries take them over when the menu
    // is about to open again.
    Q_EMIT menu->aboutToShow();
    QStringList ran;
    for (const DropDownItem& item : d.items) {
      QObject::connect(actions_.at(item.id), &QAction::triggered, menu, [&ran, id = item.id] { ran << QString::number(id); });
    }
    QStringList want;
    for (size_t i = 0; i < d.items.size(); ++i) {
      QAction* entry = menu->actions()[qsizetype(i)];
      EXPECT_EQ(entry->isChecked(), i == 0) << entry->text().toStdString();
      EXPECT_EQ(entry->isEnabled(), i + 1 < d.items.size()) << entry->text().toStdString();
      // Even an entry forced on runs nothing while its command is off.
      entry->setEnabled(true);
      // Triggering goes by the state of the command, not of the entry, so the last item adds
      // nothing to `ran`.
      entry->trigger();
      if (i + 1 < d.items.size()) want << QString::number(d.items[i].id);
    }
    EXPECT_EQ(ran, want);
  }
}

TEST_F(MainToolbarTest, ToolMenuEntriesReadAsTheirToolsInTheLanguageTable) {
  // The English table names 31589 for manual counting's "Export to Image" as well.
  ASSERT_TRUE(xlate_init(KX_SHELL_XLATE_DIR, "en"));
  // Makes sure the table really has a text for this id. Without one the comparison below could
  // pass even if the entries took their texts from the table.
  ASSERT_NE(xlate_menu_text("31589"), nullptr);
  auto bar = Make(Edition::kStandard);
  for (const DropDownButton& d : MeasurementDropDowns()) {
    SCOPED_TRACE(d.button);
    const QList<QAction*> entries = bar->DropDown(d.button)->menu()->actions();
    if (d.button == 31620) continue;  // the user types, listed on opening
    ASSERT_EQ(entries.size(), qsizetype(d.items.size()));
    for (size_t i = 0; i < d.items.size(); ++i)
      EXPECT_EQ(entries[qsizetype(i)]->text(), QString::fromUtf8(d.items[i].text));
  }
}

TEST_F(MainToolbarTest, AToolGroupButtonsFaceOpensItsMenu) {
  auto bar = Make(Edition::kStandard);
  // A click on a disabled button does nothing, so the command behind it is enabled first.
  actions_.at(30854)->setEnabled(true);
  QToolButton* button = bar->DropDown(30854);
  QWidget* shown = nullptr;
  button->click();
  // The menu opens from the event loop; it is closed as soon as it shows.
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    if (QWidget* popup = QApplication::activePopupWidget()) {
      shown = popup;
      popup->close();
    }
  });
  // Repeats every millisecond, as the popup's moment is not known. The wait ends as soon as one
  // was seen and gives up after ten seconds.
  closer.start(1);
  EXPECT_TRUE(QTest::qWaitFor([&] { return shown != nullptr; }, 10000));
  EXPECT_EQ(shown, button->menu());
}

TEST_F(MainToolbarTest, ResetPromptRestoresTheLoadedButtons) {
  auto bar = Make(Edition::kStandard);
  const std::vector<int> loaded = bar->ButtonIds();
  bar->removeAction(bar->actions()[0]);
  RecordingMessageSink sink;
  // The sink answers the prompt with this value and keeps the question, so no message box waits
  // for a user.
  sink.answer = false;
  EXPECT_FALSE(bar->ConfirmReset());
  ASSERT_EQ(sink.asked.size(), 1u);
  EXPECT_EQ(sink.asked[0].text, xlate_qstring("ids_resetask"));
  // After a refusal the removed button must still be missing; the confirmed reset below then
  // brings back the full order.
  EXPECT_NE(bar->ButtonIds(), loaded);
  sink.answer = true;
  EXPECT_TRUE(bar->ConfirmReset());
  EXPECT_EQ(bar->ButtonIds(), loaded);
}

TEST_F(MainToolbarTest, StoredLayoutComesBackAndUnchangedStoresNothing) {
  auto bar = Make(Edition::kStandard);
  const BarLayout loaded{bar->ButtonIds(), {}};
  // Ids the restored layout may use: those with an action already, and 30835, whose action is made
  // further down.
  auto known = [this](int id) { return actions_.count(id) > 0 || id == 30835; };
  MemoryProfileStore profile;
  SaveBarLayout(profile, loaded, {bar->ButtonIds(), {}});
  // A layout equal to the loaded one writes no value at all, so the profile holds button lists
  // only for changed toolbars.
  EXPECT_FALSE(profile.GetProfileBinary(kBarStateSection, kToolbarButtonsValue));

  // Zoom box moved to the front, the unit box removed, a command dropped at the end.
  std::vector<int> moved = loaded.buttons;
  moved.erase(std::find(moved.begin(), moved.end(), kCmdZoomCombo));
  moved.insert(moved.begin(), kCmdZoomCombo);
  moved.erase(std::find(moved.begin(), moved.end(), kCmdUnitCombo));
  actions_[30835] = new QAction("Open &Video...", &owner_);
  actions_[30835]->setObjectName("30835");
  moved.push_back(30835);
  SaveBarLayout(profile, loaded, {moved, {}});

  auto next = Make(Edition::kStandard);
  // A second toolbar plays the next program start: it is reset to the loaded buttons and then laid
  // out by the stored ids.
  next->ApplyButtonIds(RestoreBarLayout(profile, loaded, known).buttons);
  EXPECT_EQ(next->ButtonIds(), moved);
  EXPECT_TRUE(next->Combo(kCmdZoomCombo));
  EXPECT_FALSE(next->Combo(kCmdUnitCombo));  // removed: not filled or chosen from
  // The unit box is gone, so this has nothing to fill; it must simply return.
  next->FillUnitCombo(true);
  // The shortened text goes into iconText, which the button shows; the command's own text keeps
  // its dots for the menus.
  EXPECT_EQ(actions_[30835]->iconText(), "Open &Video");
  EXPECT_EQ(actions_[30835]->text(), "Open &Video...");
}

TEST_F(MainToolbarTest, AddOrRemoveButtonsMenu) {
  auto bar = Make(Edition::kAstronomy);
  std::unique_ptr<QMenu> menu(bar->MakeAddRemoveMenu(nullptr));
  const auto items = menu->actions();
  int buttons = 0;
  // Adds 1 for each id that is not a separator. The menu has two items more: its own separator and
  // the reset item.
  for (int id : MainToolbarButtons(Edition::kAstronomy)) buttons += id != 0;
  ASSERT_EQ(items.size(), buttons + 2);
  EXPECT_TRUE(items[buttons]->isSeparator());
  EXPECT_EQ(items.back()->text(), xlate_qstring("ids_toolbarreset"));
  for (int i = 0; i < buttons; ++i) EXPECT_TRUE(items[i]->isChecked()) << i;
  // Unchecking the target box takes it off; checking it puts it back at the end.
  QAction* target = menu->findChild<QAction*>(QString::number(kCmdTargetCombo));
  ASSERT_TRUE(target);
  EXPECT_EQ(target->text(), xlate_qstring("ids_target"));
  // Changing the check state emits toggled, just as a user's click does, and that takes the button
  // off.
  target->setChecked(false);
  EXPECT_FALSE(bar->Combo(kCmdTargetCombo));
  target->setChecked(true);
  EXPECT_TRUE(bar->Combo(kCmdTargetCombo));
  // The old place is not remembered: a button shown again goes to the end. The reset below
  // restores the order.
  EXPECT_EQ(bar->ButtonIds().back(), kCmdTargetCombo);
  // The last item asks before it resets.
  RecordingMessageSink sink;
  sink.answer = true;
  items.back()->trigger();
  ASSERT_EQ(sink.asked.size(), 1u);
  std::vector<int> loaded(MainToolbarButtons(Edition::kAstronomy).begin(), MainToolbarButtons(Edition::kAstronomy).end());
  EXPECT_EQ(bar->ButtonIds(), loaded);
}

TEST(ToolbarContextMenu, ItemsByEditionAndBar) {
  const std::vector<int> standard{30235, 30987, 30988, 30859, 30989, 30860, 31671, 31451, 0, kCmdCustomizeToolbar};
  auto with_reset = standard;
  with_reset.insert(with_reset.end(), {0, kCmdResetToolbar});
  EXPECT_EQ(ToolbarContextMenuItems(Edition::kStandard, ClickedBar::kMainToolbar), with_reset);
  EXPECT_EQ(ToolbarContextMenuItems(Edition::kStandard, ClickedBar::kMainDock), standard);
  // The last two items are the separator and the customise command, so just the pane toggles
  // remain.
  EXPECT_EQ(ToolbarContextMenuItems(Edition::kStandard, ClickedBar::kOther),
            std::vector<int>(standard.begin(), standard.end() - 2));
  EXPECT_EQ(ToolbarContextMenuItems(Edition::kAstronomy, ClickedBar::kOther),
            (std::vector<int>{30235, 30987, 30988, 31451}));
}

TEST_F(MainToolbarTest, CustomizeDialogMakesTheDropDownsInert) {
  auto bar = Make(Edition::kStandard);
  // A QPointer, as the test deletes the dialog itself; it turns null when the dialog goes.
  QPointer<QDialog> dialog = bar->OpenCustomizeDialog();
  ASSERT_TRUE(dialog);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_TRUE(bar->customising());
  // Commands dragged out of the dialog are dropped on the bar, so it has to accept drops while the
  // dialog is open.
  EXPECT_TRUE(bar->acceptDrops());
  // Deleting the dialog without closing it must end customising too, or the drop-down buttons
  // would stay dead.
  delete dialog.data();
  EXPECT_FALSE(bar->customising());
}

TEST_F(MainToolbarTest, DropDownsAreInertWhileCustomising) {
  auto bar = Make(Edition::kStandard);
  bar->show();
  QToolButton* button = bar->DropDown(30927);
  ASSERT_TRUE(button);
  // Watches the command's action, which a click on the button's face triggers. The same click is
  // sent twice, so the customising state is the only difference between the counts 0 and 1.
  QSignalSpy triggered(actions_[30927], &QAction::triggered);
  bar->SetCustomising(true);
  QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(4, 4));
  EXPECT_EQ(triggered.size(), 0);
  bar->SetCustomising(false);
  QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(4, 4));
  EXPECT_EQ(triggered.size(), 1);
}

}  // namespace
}  // namespace kestrix
