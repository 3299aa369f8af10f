#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include "layer.h"
#include "layer_container.h"
#include "layer_dialogs.h"
#include "layer_pane.h"
#include "test_message_sink.h"
#include "testing/measure_fixture.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

using measure_test::MeasureFixture;

class PaneFixture : public MeasureFixture {
 public:
  PaneFixture() : pane(services) {
    services.active = container.get();
    pane.List().Model().ResetRows();
  }
  ~PaneFixture() { services.panes = nullptr; }
  LayerListModel& Model() { return pane.List().Model(); }
  Qt::CheckState Check(int row, int column) {
    return Qt::CheckState(Model().data(Model().index(row, column), Qt::CheckStateRole).toInt());
  }
  void Click(int row, int column) { Model().setData(Model().index(row, column), Qt::Checked, Qt::CheckStateRole); }
  // The layer pane hears the container's events as the panes' notifier hands them on.
  void Listen() {
    services.panes = &forward;
    forward.model = &Model();
  }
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
    CLayerNameDlg::Runner() = [text](CLayerNameDlg& d) {
      if (!text) return IDCANCEL;
      d.OnInitDialog();
      d.Edit()->setText(*text);
      d.accept();
      return d.result() == QDialog::Accepted ? IDOK : IDCANCEL;
    };
  }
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
  ASSERT_TRUE(f.container->RemoveLayer(0, false));
  EXPECT_EQ(f.Model().rowCount(), 3);
  EXPECT_EQ(f.Model().data(f.Model().index(0, 2), Qt::DisplayRole).toString(), LayerBackgroundText());
  EXPECT_EQ(f.Model().data(f.Model().index(1, 2), Qt::DisplayRole).toString(), QStringLiteral("B"));
  EXPECT_FALSE(f.Model().flags(f.Model().index(0, 0)) & Qt::ItemIsUserCheckable) << "row 0 cannot be hidden";
  EXPECT_EQ(f.Check(0, 0), Qt::Checked);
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
  f.Click(2, 0);
  EXPECT_EQ(f.Check(2, 0), Qt::Checked) << "the current layer's box cannot be cleared";
  f.Click(0, 1);
  EXPECT_EQ(f.container->currentIndex, -1) << "row 0's mark: no current layer";
  EXPECT_EQ(f.Check(0, 1), Qt::Checked);
  f.Click(1, 1);
  EXPECT_EQ(f.container->currentIndex, 0);
  EXPECT_EQ(f.Check(1, 0), Qt::Checked) << "made current, it shows";
}

TEST(LayerList, DeleteWithShiftRemovesWithoutAsking) {
  PaneFixture f;
  f.container->AddLayer(QStringLiteral("B"));
  f.Model().ResetRows();
  f.pane.List().selectRow(1);
  RecordingMessageSink sink;
  QKeyEvent shifted(QEvent::KeyPress, Qt::Key_Delete, Qt::ShiftModifier);
  QApplication::sendEvent(&f.pane.List(), &shifted);
  EXPECT_EQ(f.container->layers.size(), 1u);
  EXPECT_TRUE(sink.texts.isEmpty());
  // Without Shift it asks; No keeps the layer.
  f.container->AddLayer(QStringLiteral("C"));
  f.container->SetCurrentLayer(1);
  f.Model().ResetRows();
  f.pane.List().selectRow(1);
  QKeyEvent plain(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
  QApplication::sendEvent(&f.pane.List(), &plain);
  EXPECT_EQ(f.container->layers.size(), 2u);
  EXPECT_EQ(sink.texts, QStringList{xlate_qstring("ids_removelayer")});
}

TEST(LayerNaming, ANewLayerLikeAnotherOrTheBackgroundAsks) {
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
  ASSERT_FALSE(LayerBackgroundText().isEmpty());
  for (const Case& c : cases) {
    PaneFixture f;
    f.layer->name = QStringLiteral("Cells");
    RecordingMessageSink sink;
    sink.answerYes = c.yes;
    ScriptedName answer(c.text);
    EXPECT_EQ(NewLayerCommand(f.services, nullptr), c.made) << c.name;
    EXPECT_EQ(f.container->layers.size(), c.made ? 2u : 1u) << c.name;
    EXPECT_EQ(sink.texts, c.asked ? QStringList{xlate_qstring("ids_layersamename")} : QStringList{}) << c.name;
    if (c.made && c.text.isEmpty()) EXPECT_EQ(f.container->layers[1]->DisplayName(), xlate_qstring("ids_noname"));
  }
  PaneFixture f;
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
    EXPECT_TRUE(RenameLayerCommand(*f.container, nullptr, 1));
  }
  EXPECT_EQ(f.container->layers[1]->name, QStringLiteral("Pores")) << "No keeps the old name";
  {
    ScriptedName answer{QString()};
    EXPECT_TRUE(RenameLayerCommand(*f.container, nullptr, 1));
  }
  EXPECT_TRUE(f.container->layers[1]->name.isEmpty()) << "an empty name is taken without question";
  EXPECT_EQ(sink.texts.size(), 1);
  EXPECT_FALSE(RenameLayerCommand(*f.container, nullptr, 5));
}

TEST(LayerVisibilityDialog, TheCurrentLayersEntryCannotBeToggled) {
  PaneFixture f;
  f.container->AddLayer();
  f.container->AddLayer();  // current: 2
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
  EXPECT_EQ(list.columnWidth(2), list.viewport()->width() - list.columnWidth(0) - list.columnWidth(1) - 6);
  const int wide = list.columnWidth(2);
  f.pane.resize(60, 300);
  f.pane.AdjustLayout();
  EXPECT_EQ(list.columnWidth(2), wide) << "not below 64 pixels";
  f.pane.List().selectRow(0);
  f.pane.UpdateCommands();
  EXPECT_FALSE(f.pane.removeLayer->isEnabled()) << "row 0 cannot be removed";
  EXPECT_FALSE(f.pane.renameLayer->isEnabled()) << "nor named";
  EXPECT_TRUE(f.pane.currentLayer->isEnabled());
}

}  // namespace
}  // namespace kestrix
