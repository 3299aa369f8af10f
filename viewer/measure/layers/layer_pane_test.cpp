/*
 * Drives the layer pane, its list and context menu, the layer dialogs and the clear commands
 * against a container that starts with one unnamed layer. Each test builds a fresh PaneFixture,
 * changes the container directly or through a command, then compares the container with what the
 * model or the dialog shows. Dialogs are answered by replacing their shared Runner() for a scope,
 * and questions by a RecordingMessageSink, which gives the reply and keeps the texts asked. Tests
 * whose rows must follow container events call Listen() first; others reset the model by hand
 * before selecting rows.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTableWidget>
#include <QTest>

#include "layer.h"
#include "layer_container.h"
#include "layer_dialogs.h"
#include "layer_pane.h"
#include "point_object.h"
#include "test_message_sink.h"
#include "testing/measure_fixture.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

using measure_test::HookEvent;
using measure_test::MeasureFixture;

// Joins a pane to the base fixture's container. The base outlives the members declared here, so
// the container and services are still there while the pane is destroyed.
class PaneFixture : public MeasureFixture {
 public:
  // The pane is built before the active container is set, so the model has to be reset once
  // afterwards to pick up its rows.
  PaneFixture() : pane(services) {
    services.active = container.get();
    pane.List().Model().ResetRows();
  }
  // The services outlive `forward`, so the pointer is cleared before that member goes; otherwise a
  // late container event would reach a destroyed object.
  ~PaneFixture() { services.panes = nullptr; }
  LayerListModel& Model() { return pane.List().Model(); }
  // An index without a check state yields an invalid QVariant, which toInt() turns into 0, so it
  // reads as Qt::Unchecked.
  Qt::CheckState Check(int row, int column) {
    return Qt::CheckState(Model().data(Model().index(row, column), Qt::CheckStateRole).toInt());
  }
  // The value sent is Qt::Checked whatever the box shows. Column 0 toggles all the same: the first
  // click on a visible layer hides it.
  void Click(int row, int column) { Model().setData(Model().index(row, column), Qt::Checked, Qt::CheckStateRole); }
  // The layer pane hears the container's events as the panes' notifier hands them on.
  void Listen() {
    // Replaces whatever panes pointer the services held. The model must be set before the next
    // container event, as the forwarder dereferences it without a test.
    services.panes = &forward;
    forward.model = &Model();
  }
  // Hands events to the list model alone. It reports no measurement list and no property pane, and
  // its redraw calls do nothing.
  struct Forward final : LayerPanes {
    void NotifyMeasurementPanes(CLayerContainer& c, int event, const void*) override { model->OnContainerEvent(&c, event); }
    bool MeasureListExists() const override { return false; }
    void RedrawRow(int) override {}
    void RedrawRowsFrom(int) override {}
    bool PropertyPaneVisible() const override { return false; }
    void RefreshGeometry(bool) override {}
    LayerListModel* model = nullptr;
  } forward;
  CLayerPane pane;
};

// Answers the name dialog with a text, or cancels it.
struct ScriptedName {
  explicit ScriptedName(std::optional<QString> text) : saved(CLayerNameDlg::Runner()) {
    // The runner stands in for showing the dialog, so OnInitDialog() is called by hand before the
    // edit is filled. The text is captured by value, and the result is read back after accept(),
    // so a dialog that did not end accepted counts as cancelled.
    CLayerNameDlg::Runner() = [text](CLayerNameDlg& d) {
      if (!text) return IDCANCEL;
      d.OnInitDialog();
      d.Edit()->setText(*text);
      d.accept();
      return d.result() == QDialog::Accepted ? IDOK : IDCANCEL;
    };
  }
  // Runner() is shared by all dialogs of the class, so the former one is put back for whatever
  // runs after this scope.
  ~ScriptedName() { CLayerNameDlg::Runner() = saved; }
  std::function<int(CLayerNameDlg&)> saved;
};

TEST(LayerList, RowsFollowTheLayersAndRowZeroIsTheBackground) {
  PaneFixture f;
  f.Listen();
  EXPECT_EQ(f.Model().rowCount(), 2);
  f.container->AddLayer(QStringLiteral("B"));
  EXPECT_EQ(f.Model().rowCount(), 3);
  f.container->AddLayer(QStringLiteral("C"));
  EXPECT_EQ(f.Model().rowCount(), 4);
  // Layer 0 is the unnamed one and C is current. Once it is gone, B moves from row 2 to row 1.
  ASSERT_TRUE(f.container->RemoveLayer(0, false));
  EXPECT_EQ(f.Model().rowCount(), 3);
  EXPECT_EQ(f.Model().data(f.Model().index(0, 2), Qt::DisplayRole).toString(), LayerBackgroundText());
  EXPECT_EQ(f.Model().data(f.Model().index(1, 2), Qt::DisplayRole).toString(), QStringLiteral("B"));
  EXPECT_FALSE(f.Model().flags(f.Model().index(0, 0)) & Qt::ItemIsUserCheckable) << "row 0 cannot be hidden";
  EXPECT_EQ(f.Check(0, 0), Qt::Checked);
  // Without an active container even the background row disappears, so the count is 0 and not 1.
  f.services.active = nullptr;
  f.Model().ResetRows();
  EXPECT_EQ(f.Model().rowCount(), 0);
}

TEST(LayerList, CheckBoxesShowAndMakeCurrent) {
  PaneFixture f;
  f.container->AddLayer(QStringLiteral("B"));  // current: row 2
  EXPECT_EQ(f.Check(2, 1), Qt::Checked);
  f.Click(1, 0);
  EXPECT_EQ(f.Check(1, 0), Qt::Unchecked) << "the other layer hides";
  // Layer 1 is current, so this click has to leave its box checked, unlike the same click on row 1
  // above.
  f.Click(2, 0);
  EXPECT_EQ(f.Check(2, 0), Qt::Checked) << "the current layer's box cannot be cleared";
  f.Click(0, 1);
  EXPECT_EQ(f.container->currentIndex, -1) << "row 0's mark: no current layer";
  EXPECT_EQ(f.Check(0, 1), Qt::Checked);
  // Layer 0 is still hidden from the first click, so this also shows that making a layer current
  // turns its visibility back on.
  f.Click(1, 1);
  EXPECT_EQ(f.container->currentIndex, 0);
  EXPECT_EQ(f.Check(1, 0), Qt::Checked) << "made current, it shows";
}

TEST(LayerList, DeleteWithShiftRemovesWithoutAsking) {
  PaneFixture f;
  f.container->AddLayer(QStringLiteral("B"));
  // Container events are not forwarded in this test, so the view learns of the new row through the
  // reset; selectRow() needs it to know the row.
  f.Model().ResetRows();
  f.pane.List().selectRow(1);
  RecordingMessageSink sink;
  QKeyEvent shifted(QEvent::KeyPress, Qt::Key_Delete, Qt::ShiftModifier);
  // sendEvent() delivers the key at once, without focus or a shown window, so the outcome can be
  // checked on the next line.
  QApplication::sendEvent(&f.pane.List(), &shifted);
  EXPECT_EQ(f.container->layers.size(), 1u);
  EXPECT_TRUE(sink.texts.isEmpty());
  // Without Shift it asks; No keeps the layer.
  f.container->AddLayer(QStringLiteral("C"));
  // B is now layer 0 and C layer 1. With C current, row 1 holds a layer that is not the current
  // one.
  f.container->SetCurrentLayer(1);
  f.Model().ResetRows();
  f.pane.List().selectRow(1);
  QKeyEvent plain(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
  QApplication::sendEvent(&f.pane.List(), &plain);
  // The sink's answer is left at its default, which is No: both layers remain although the
  // question was asked.
  EXPECT_EQ(f.container->layers.size(), 2u);
  EXPECT_EQ(sink.texts, QStringList{xlate_qstring("ids_removelayer")});
}

TEST(LayerNaming, ANewLayerLikeAnotherOrTheBackgroundAsks) {
  // `yes` is the reply prepared for the clash question, `asked` whether that question must appear,
  // and `made` whether a layer must result.
  struct Case {
    const char* name;
    QString text;
    bool yes;
    bool asked;
    bool made;
  };
  const std::vector<Case> cases = {
      {"fresh name", QStringLiteral("Pores"), false, false, true},
      {"like a layer, No", QStringLiteral("Cells"), false, true, false},
      {"like a layer, Yes", QStringLiteral("Cells"), true, true, true},
      {"like the background", LayerBackgroundText(), false, true, false},
      {"empty", QString(), false, false, true},
  };
  // With an empty background text, the background case would enter the same name as the empty case
  // and yet expect the opposite.
  ASSERT_FALSE(LayerBackgroundText().isEmpty());
  for (const Case& c : cases) {
    PaneFixture f;
    f.layer->name = QStringLiteral("Cells");
    RecordingMessageSink sink;
    sink.answerYes = c.yes;
    // The script must be in place before the command runs, since the command opens the name dialog
    // itself.
    ScriptedName answer(c.text);
    EXPECT_EQ(NewLayerCommand(f.services, nullptr), c.made) << c.name;
    EXPECT_EQ(f.container->layers.size(), c.made ? 2u : 1u) << c.name;
    EXPECT_EQ(sink.texts, c.asked ? QStringList{xlate_qstring("ids_layersamename")} : QStringList{}) << c.name;
    if (c.made && c.text.isEmpty()) {
      // The empty name is accepted without a question, and the display text then falls back to the
      // ids_noname string.
      EXPECT_EQ(f.container->layers[1]->DisplayName(), xlate_qstring("ids_noname"));
    }
  }
  PaneFixture f;
  // Without a text the runner returns IDCANCEL before touching the dialog, so the command reports
  // false and adds nothing.
  ScriptedName cancel(std::nullopt);
  EXPECT_FALSE(NewLayerCommand(f.services, nullptr));
  EXPECT_EQ(f.container->layers.size(), 1u);
}

TEST(LayerNaming, RenamingAppliesUnlessTheClashIsRefused) {
  PaneFixture f;
  f.layer->name = QStringLiteral("Cells");
  f.container->AddLayer(QStringLiteral("Pores"));
  RecordingMessageSink sink;
  {
    ScriptedName answer(QStringLiteral("Cells"));
    // The return value is true although the refused clash leaves the name as it was, so it does
    // not tell whether the name changed.
    EXPECT_TRUE(RenameLayerCommand(*f.container, nullptr, 1));
  }
  EXPECT_EQ(f.container->layers[1]->name, QStringLiteral("Pores")) << "No keeps the old name";
  {
    ScriptedName answer{QString()};
    EXPECT_TRUE(RenameLayerCommand(*f.container, nullptr, 1));
  }
  EXPECT_TRUE(f.container->layers[1]->name.isEmpty()) << "an empty name is taken without question";
  // One question in total: the clash with "Cells" asked it, the empty name added none.
  EXPECT_EQ(sink.texts.size(), 1);
  // The container has layers 0 and 1, so index 5 names no layer and the command returns false.
  EXPECT_FALSE(RenameLayerCommand(*f.container, nullptr, 5));
}

TEST(LayerVisibilityDialog, TheCurrentLayersEntryCannotBeToggled) {
  PaneFixture f;
  f.container->AddLayer();
  f.container->AddLayer();  // current: 2
  // The draft keeps its own visibility flags until Apply() writes them to the layers. Toggle()
  // returns false for the current layer and leaves its flag set.
  LayerVisibilityDraft draft(*f.container);
  EXPECT_TRUE(draft.Toggle(0));
  EXPECT_FALSE(draft.Toggle(2));
  EXPECT_TRUE(draft.Visible(2));
  EXPECT_EQ(f.container->layers[0]->bVisible, 1u) << "nothing changes before OK";
  draft.Apply();
  EXPECT_EQ(f.container->layers[0]->bVisible, 0u);
  EXPECT_EQ(f.container->layers[2]->bVisible, 1u);
}

TEST(LayerPane, TheNameColumnTakesTheWidthLeft) {
  PaneFixture f;
  f.pane.resize(400, 300);
  f.pane.show();
  f.pane.AdjustLayout();
  CLayerList& list = f.pane.List();
  // The name column gets the viewport width less the other two columns and 6 pixels: with a
  // viewport of 380 and columns of 40 and 40 it would be 294.
  EXPECT_EQ(list.columnWidth(2), list.viewport()->width() - list.columnWidth(0) - list.columnWidth(1) - 6);
  const int wide = list.columnWidth(2);
  // At this size no more than 64 pixels are left for the name, so AdjustLayout() must leave the
  // column at its earlier width.
  f.pane.resize(60, 300);
  f.pane.AdjustLayout();
  EXPECT_EQ(list.columnWidth(2), wide) << "not below 64 pixels";
  f.pane.List().selectRow(0);
  f.pane.UpdateCommands();
  EXPECT_FALSE(f.pane.removeLayer->isEnabled()) << "row 0 cannot be removed";
  EXPECT_FALSE(f.pane.renameLayer->isEnabled()) << "nor named";
  // The background row can still be made current, which means having no current layer.
  EXPECT_TRUE(f.pane.currentLayer->isEnabled());
}

// Answers a dialog through its runner for the length of a scope.
template <typename Dialog>
struct ScriptedDialog {
  // The former runner is copied in the initializer list, before the body overwrites it. Answers
  // that capture locals by reference need those locals to outlive this object.
  explicit ScriptedDialog(std::function<int(Dialog&)> answer) : saved(Dialog::Runner()) {
    Dialog::Runner() = std::move(answer);
  }
  ~ScriptedDialog() { Dialog::Runner() = saved; }
  std::function<int(Dialog&)> saved;
};

// Chooses combo item `item` (or cancels for -1) after noting what the box offered.
template <typename Dialog>
std::function<int(Dialog&)> ChooseItem(int item, QStringList* offered, int* initial) {
  // The capture copies the two pointers, not what they point to, so the caller's variables must
  // live until the runner has been called.
  return [=](Dialog& d) {
    d.OnInitDialog();
    for (int i = 0; i < d.Combo()->count(); ++i) offered->push_back(d.Combo()->itemText(i));
    *initial = d.Combo()->currentIndex();
    // The items and the initial choice are noted before this return, so the cancel cases can check
    // them too.
    if (item < 0) return IDCANCEL;
    d.Combo()->setCurrentIndex(item);
    d.accept();
    return IDOK;
  };
}

TEST(LayerDialogs, CurrentLayerOffersTheBackgroundThenTheLayers) {
  struct Case {
    const char* name;
    int item;  // -1 cancels
    int current;
  };
  // Item 0 is the background, so item k stands for layer k - 1: item 1 makes layer 0 current.
  // Cancelling leaves layer 1.
  const Case cases[] = {{"background", 0, -1}, {"first layer", 1, 0}, {"cancel", -1, 1}};
  for (const Case& c : cases) {
    PaneFixture f;
    f.layer->name = QStringLiteral("Cells");
    f.container->AddLayer();  // current: 1, unnamed
    QStringList offered;
    // Neither a combo index nor Qt's -1 for no selection, so a runner that was never called shows
    // up in the check.
    int initial = -2;
    ScriptedDialog<CLayerCurrentDlg> answer(ChooseItem<CLayerCurrentDlg>(c.item, &offered, &initial));
    // Layer 1 is current at the start, so the command must return true exactly in the cases that
    // end with another value.
    EXPECT_EQ(CurrentLayerDialogCommand(*f.container, nullptr), c.current != 1) << c.name;
    EXPECT_EQ(f.container->currentIndex, c.current) << c.name;
    EXPECT_EQ(offered, (QStringList{LayerBackgroundText(), QStringLiteral("Cells"), xlate_qstring("ids_noname")}))
        << c.name;
    EXPECT_EQ(initial, 2) << c.name << ": the current layer's item to begin with";
  }
}

TEST(LayerDialogs, RemoveLayerAsksAndRefusesTheCurrentOne) {
  struct Case {
    const char* name;
    int item;
    bool yes;
    size_t layersAfter;
    QStringList messages;
  };
  // This combo has no background entry, so the item is the layer index itself. Choosing the
  // current layer shows ids_removecurrent, and even a Yes does not remove it.
  const Case cases[] = {
      {"other layer, Yes", 0, true, 1, {xlate_qstring("ids_removelayer")}},
      {"other layer, No", 0, false, 2, {xlate_qstring("ids_removelayer")}},
      {"current layer", 1, true, 2, {xlate_qstring("ids_removecurrent")}},
      {"cancel", -1, true, 2, {}},
  };
  for (const Case& c : cases) {
    PaneFixture f;
    f.container->AddLayer(QStringLiteral("Pores"));  // current: 1
    RecordingMessageSink sink;
    sink.answerYes = c.yes;
    QStringList offered;
    int initial = -2;
    ScriptedDialog<CLayerDeleteDlg> answer(ChooseItem<CLayerDeleteDlg>(c.item, &offered, &initial));
    // The return value tells whether a layer was removed: false after a No, a refusal or a cancel.
    EXPECT_EQ(RemoveLayerDialogCommand(*f.container, nullptr), c.layersAfter == 1) << c.name;
    EXPECT_EQ(f.container->layers.size(), c.layersAfter) << c.name;
    EXPECT_EQ(sink.texts, c.messages) << c.name;
    EXPECT_EQ(offered, (QStringList{xlate_qstring("ids_noname"), QStringLiteral("Pores")})) << c.name;
    EXPECT_EQ(initial, 0) << c.name;
  }
}

TEST(LayerDialogs, ShowHideGivesTheNamesTheirWholeWidth) {
  PaneFixture f;
  const QString longest = QStringLiteral("Nuclei of the second staining, left half of the field");
  f.container->AddLayer(longest);
  int width = 0, needed = 0, total = 0;
  // The widths are measured inside the runner, while the dialog is shown, and kept in locals for
  // the checks after the command.
  ScriptedDialog<CLayerManageDlg> answer([&](CLayerManageDlg& d) {
    d.resize(300, 200);  // narrower than the name
    d.show();
    QTableWidget* list = d.List();
    width = list->columnWidth(2);
    needed = list->fontMetrics().horizontalAdvance(longest);
    for (int c = 0; c < 3; ++c) total += list->columnWidth(c);
    return IDCANCEL;
  });
  ShowHideLayersCommand(*f.container, nullptr);
  EXPECT_GE(width, needed) << "the name is cut";
  // If the runner had not been called, `width` and `needed` would both be 0 and the check above
  // would pass; this one would fail.
  EXPECT_GT(total, 0);
}

TEST(LayerDialogs, ShowHideTogglesByTheBoxOrADoubleClickAndAppliesOnOk) {
  PaneFixture f;
  f.container->AddLayer(QStringLiteral("B"));
  f.container->AddLayer(QStringLiteral("C"));  // current: 2
  f.RecordNotifications();
  // Clicks the centre of a cell in the viewport's coordinates. The dialog must be sized and shown
  // first, so that the cell has a place to be hit.
  const auto click = [](CLayerManageDlg& d, int row, int column, bool twice) {
    QTableWidget* list = d.List();
    const QPoint at = list->visualItemRect(list->item(row, column)).center();
    if (twice) {
      QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    } else {
      QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    }
  };
  // Reads the boxes as the table shows them, column 1 of each row, and not the layers' own flags.
  const auto boxes = [](CLayerManageDlg& d) {
    std::vector<int> out;
    for (int row = 0; row < d.List()->rowCount(); ++row) {
      out.push_back(d.List()->item(row, 1)->data(Qt::CheckStateRole).toInt() == Qt::Checked ? 1 : 0);
    }
    return out;
  };
  std::vector<int> shown;
  QStringList names;
  {
    ScriptedDialog<CLayerManageDlg> answer([&](CLayerManageDlg& d) {
      d.resize(400, 300);
      d.show();
      click(d, 0, 1, false);  // the box of layer 0
      click(d, 1, 2, false);  // a single click on a name changes nothing
      click(d, 1, 2, true);   // a double click on it toggles
      click(d, 2, 1, false);  // the current layer's box stays
      shown = boxes(d);
      for (int row = 0; row < d.List()->rowCount(); ++row) names << d.List()->item(row, 2)->text();
      EXPECT_EQ(f.container->layers[0]->bVisible, 1u) << "nothing changes before OK";
      d.accept();
      return IDOK;
    });
    // Adding the layers may have recorded events already; clearing here leaves just those of the
    // command.
    f.hooked.clear();
    EXPECT_TRUE(ShowHideLayersCommand(*f.container, nullptr));
  }
  // Layer 0 was toggled by its box and layer 1 by the double click, while the current layer 2 kept
  // its box.
  EXPECT_EQ(shown, (std::vector<int>{0, 0, 1}));
  EXPECT_EQ(names, (QStringList{xlate_qstring("ids_noname"), QStringLiteral("B"), QStringLiteral("C")}));
  EXPECT_EQ(f.container->layers[0]->bVisible, 0u);
  EXPECT_EQ(f.container->layers[1]->bVisible, 0u);
  EXPECT_EQ(f.container->layers[2]->bVisible, 1u);
  std::vector<int> events;
  for (const HookEvent& e : f.hooked) events.push_back(e.event);
  EXPECT_EQ(events, (std::vector<int>{7, 7})) << "one event per layer but the current one";
  // Cancel keeps everything.
  ScriptedDialog<CLayerManageDlg> cancel([&](CLayerManageDlg& d) {
    d.OnInitDialog();
    // Layer 0 is hidden since the accepted run, so applying this toggle would show it again; the
    // check for 0 below proves that cancelling drops it.
    d.ToggleRow(0);
    return IDCANCEL;
  });
  EXPECT_FALSE(ShowHideLayersCommand(*f.container, nullptr));
  EXPECT_EQ(f.container->layers[0]->bVisible, 0u);
}

TEST(LayerList, TheContextMenuFollowsTheRowItWasOpenedOn) {
  PaneFixture f;
  f.container->AddLayer(QStringLiteral("B"));  // current: 1, row 2
  struct Case {
    int row;
    std::vector<bool> enabled;  // New, Remove, Current, Show/Hide, Rename
  };
  // With two layers, rows 1 and 2 are layers and row 3 lies past the end, where New alone is left,
  // as for -1. Row 2 is the current layer's, so it differs from row 1 just in Remove.
  const Case cases[] = {
      {-1, {true, false, false, false, false}},
      {0, {true, false, true, false, false}},
      {1, {true, true, true, true, true}},
      {2, {true, false, true, true, true}},
      {3, {true, false, false, false, false}},
  };
  for (const Case& c : cases) {
    QMenu menu;
    f.pane.List().FillContextMenu(menu, c.row);
    std::vector<bool> enabled;
    QStringList ids;
    for (QAction* a : menu.actions()) {
      // Separators carry no command; skipping them keeps the positions in step with the order
      // given in Case. The object name holds the command number as text.
      if (a->isSeparator()) continue;
      enabled.push_back(a->isEnabled());
      ids << a->objectName();
    }
    EXPECT_EQ(ids, (QStringList{"30505", "31105", "31106", "30200", "30503"})) << c.row;
    EXPECT_EQ(enabled, c.enabled) << "row " << c.row;
  }
}

TEST(LayerList, TheContextMenusCommandsActOnTheRememberedRow) {
  PaneFixture f;
  f.Listen();
  f.container->AddLayer(QStringLiteral("B"));  // current: 1
  CLayerList& list = f.pane.List();
  QMenu menu;
  // Filling the menu is what stores the row the later commands act on, so it must come before
  // OnContextCommand(). The menu itself is never opened.
  list.FillContextMenu(menu, 1);
  list.OnContextCommand(kCmdLayerShowHide);
  EXPECT_EQ(f.Check(1, 0), Qt::Unchecked);
  list.OnContextCommand(kCmdLayerShowHide);
  EXPECT_EQ(f.Check(1, 0), Qt::Checked);
  {
    ScriptedName answer(QStringLiteral("Renamed"));
    list.OnContextCommand(kCmdLayerRename);
  }
  EXPECT_EQ(f.container->layers[0]->name, QStringLiteral("Renamed"));
  list.FillContextMenu(menu, 0);
  list.OnContextCommand(kCmdLayerCurrent);
  EXPECT_EQ(f.container->currentIndex, -1) << "row 0: no current layer";
  {
    ScriptedName answer(QStringLiteral("C"));
    list.OnContextCommand(kCmdLayerNew);
  }
  // New ignores the remembered row 0 and adds a layer; the forwarded event then brings the model
  // to 4 rows, one more than the layers.
  ASSERT_EQ(f.container->layers.size(), 3u);
  EXPECT_EQ(f.Model().rowCount(), 4);
  RecordingMessageSink sink;
  sink.answerYes = true;
  // C became current when it was added, so row 1 holds a layer that may be removed after the
  // question.
  list.FillContextMenu(menu, 1);
  list.OnContextCommand(kCmdLayerRemove);
  EXPECT_EQ(sink.texts, QStringList{xlate_qstring("ids_removelayer")});
  EXPECT_EQ(f.container->layers.size(), 2u);
  EXPECT_EQ(f.Model().rowCount(), 3);
  list.FillContextMenu(menu, 0);
  // The menu has Remove disabled for row 0, but the command is sent directly, so this checks that
  // the handler refuses the row by itself.
  list.OnContextCommand(kCmdLayerRemove);
  EXPECT_EQ(f.container->layers.size(), 2u) << "the background row is no layer";
}

TEST(ClearLayers, AsksThenEmptiesTheLayersOrRemovesThem) {
  struct Case {
    const char* name;
    bool objectsOnly;
    bool yes;
    size_t layers;
    size_t objects;
    const char* question;
  };
  const Case cases[] = {
      {"objects, Yes", true, true, 2, 0, "ids_layerclearobj"},
      {"objects, No", true, false, 2, 3, "ids_layerclearobj"},
      {"layers, Yes", false, true, 0, 0, "ids_layerclear"},
      {"layers, No", false, false, 2, 3, "ids_layerclear"},
  };
  for (const Case& c : cases) {
    PaneFixture f;
    f.Add<Point>(QPoint(5, 5));
    f.container->AddLayer();
    f.Add<Point>(QPoint(6, 6));
    // The layer takes ownership of the point and returns a plain pointer, used here to select it.
    // Every case thus starts with two layers and three objects.
    Mobj* selected = f.container->currentLayer->AddObject(std::make_unique<Point>(f.state, QPoint(7, 7)));
    f.container->selection.Select(selected, false, false, false);
    // A focus is set along with the selection, so that the clearing has both to reset.
    f.container->selection.focused = 0;
    f.RecordNotifications();
    int changed = 0;
    f.container->changeCallback = [&changed](QWidget*) { ++changed; };
    f.hooked.clear();
    RecordingMessageSink sink;
    sink.answerYes = c.yes;
    EXPECT_EQ(ClearLayers(f.services, c.objectsOnly, nullptr), c.yes) << c.name;
    EXPECT_EQ(sink.texts, QStringList{xlate_qstring(c.question)}) << c.name;
    EXPECT_EQ(f.container->layers.size(), c.layers) << c.name;
    EXPECT_EQ(size_t(f.container->GetObjectTotal()), c.objects) << c.name;
    // After a No the counts above suffice; the remaining checks describe what a carried out
    // clearing leaves behind.
    if (!c.yes) continue;
    EXPECT_TRUE(f.container->selection.selected.empty()) << c.name;
    EXPECT_EQ(f.container->selection.focused, -1) << c.name;
    // Clearing the objects keeps layer 1 current; removing the layers leaves no current layer,
    // hence -1 and a null pointer.
    EXPECT_EQ(f.container->currentIndex, c.objectsOnly ? 1 : -1) << c.name;
    EXPECT_EQ(f.container->currentLayer == nullptr, !c.objectsOnly) << c.name;
    EXPECT_EQ(changed, 1) << c.name;
    // The whole clearing is told once, not once per layer or object.
    ASSERT_EQ(f.hooked.size(), 1u) << c.name;
    EXPECT_EQ(f.hooked[0].event, 30) << c.name;
    EXPECT_EQ(f.hooked[0].view, &f.view) << c.name;
  }
  PaneFixture f;
  f.services.active = nullptr;
  RecordingMessageSink sink;
  EXPECT_FALSE(ClearLayers(f.services, false, nullptr));
  EXPECT_TRUE(sink.texts.isEmpty()) << "no active container: no question";
}

TEST(LayerPane, TheClearCommandsNeedLayersOrObjects) {
  PaneFixture f;
  f.pane.UpdateCommands();
  // One empty layer is enough for clearing layers, while clearing objects needs at least one
  // object.
  EXPECT_TRUE(f.pane.clearLayers->isEnabled());
  EXPECT_FALSE(f.pane.clearObjects->isEnabled()) << "no objects yet";
  f.Add<Point>(QPoint(5, 5));
  f.pane.UpdateCommands();
  EXPECT_TRUE(f.pane.clearObjects->isEnabled());
  f.services.active = nullptr;
  f.pane.UpdateCommands();
  EXPECT_FALSE(f.pane.clearLayers->isEnabled());
  EXPECT_FALSE(f.pane.clearObjects->isEnabled());
  EXPECT_FALSE(f.pane.newLayer->isEnabled());
}

}  // namespace
}  // namespace kestrix
