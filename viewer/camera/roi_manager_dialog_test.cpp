// The region-of-interest preset manager: one default at most, rename rules, the
// ".roi" files of this and other models, resolutions and binnings.
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "roi_manager_dialog.h"
#include "test_message_sink.h"
#include "xlate_qt.h"

namespace kestrix::camera {
namespace {

// Two resolutions, 1000 x 800 and 500 x 400; the value-initialised rest of the table has no size.
ModelInfo Model(const char* name) {
  ModelInfo m{};
  m.name = name;
  m.res[0] = {1000, 800};
  m.res[1] = {500, 400};
  return m;
}

// Takes edges, not a size: Rect(10, 10, 210, 110) is 200 wide and 100 high.
RoiPreset Rect(int32_t l, int32_t t, int32_t r, int32_t b, const char* name, int32_t def = 0) {
  return {l, t, r, b, def, QString::fromUtf8(name)};
}

class RoiManager : public ::testing::Test {
 protected:
  void SetUp() override {
    // The dialogs under test get a copy of services_, but the lambdas capture the fixture, so
    // answer_ and the paths can change after a dialog is built. Without an answer_ a dialog counts
    // as dismissed.
    services_.runDialog = [this](QDialog& d) { return answer_ ? answer_(d) : false; };
    services_.chooseOpenFile = [this](const QString&) { return openPath_; };
    services_.chooseSaveFile = [this](const QString&, const QString& ext) {
      extensions_ << ext;
      return savePath_;
    };
  }
  std::vector<int32_t> Defaults(const CRoimanDlg& m) const {
    std::vector<int32_t> out;
    for (const RoiPreset& p : m.Presets()) out.push_back(p.def);
    return out;
  }
  // The file closes when f leaves scope, so the bytes are written out before a dialog opens the
  // path.
  QString Put(const char* name, const std::vector<uint8_t>& bytes) {
    const QString path = dir_.filePath(QString::fromLatin1(name));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
    return path;
  }

  ModelInfo model_ = Model("SimCam");
  std::vector<RoiPreset> list_ = {Rect(0, 0, 100, 100, "a"), Rect(10, 10, 210, 110, "b"), Rect(0, 0, 8, 8, "c")};
  PresetDialogServices services_;
  std::function<bool(QDialog&)> answer_;
  QString openPath_, savePath_;
  QStringList extensions_;
  QTemporaryDir dir_;
};

TEST_F(RoiManager, RowsShowSizeAndOffsetsAndOnlyExportIsOfferedUnselected) {
  CRoimanDlg m(0, {}, model_, list_, services_);
  ASSERT_EQ(m.List()->topLevelItemCount(), 3);
  const QTreeWidgetItem* b = m.List()->topLevelItem(1);
  EXPECT_EQ(b->text(0), "b");
  EXPECT_EQ(b->text(2), "200");
  EXPECT_EQ(b->text(3), "100");
  EXPECT_EQ(b->text(4), "10");
  EXPECT_EQ(b->text(5), "10");
  EXPECT_FALSE(m.Button(1340)->isEnabled());
  EXPECT_FALSE(m.Button(1343)->isEnabled());
  // Export depends on the list, not on a selection: it is enabled with three rows and none
  // selected, and disabled for an empty list.
  EXPECT_TRUE(m.Button(1329)->isEnabled());
  CRoimanDlg empty(0, {}, model_, {}, services_);
  EXPECT_FALSE(empty.Button(1329)->isEnabled());
}

TEST_F(RoiManager, AListHasOneDefaultOrNone) {
  CRoimanDlg m(0, {}, model_, list_, services_);
  m.ToggleDefault(0);
  EXPECT_EQ(Defaults(m), (std::vector<int32_t>{1, 0, 0}));
  // Marking row 1 clears row 0 in the list and in the boxes; a second toggle of row 1 leaves no
  // default.
  m.ToggleDefault(1);
  EXPECT_EQ(Defaults(m), (std::vector<int32_t>{0, 1, 0}));
  EXPECT_EQ(m.List()->topLevelItem(0)->checkState(1), Qt::Unchecked);
  EXPECT_EQ(m.List()->topLevelItem(1)->checkState(1), Qt::Checked);
  m.ToggleDefault(1);
  EXPECT_EQ(Defaults(m), (std::vector<int32_t>{0, 0, 0}));
  // The box itself, as a click sets it.
  m.List()->topLevelItem(2)->setCheckState(1, Qt::Checked);
  EXPECT_EQ(Defaults(m), (std::vector<int32_t>{0, 0, 1}));
}

TEST_F(RoiManager, RenameRefusesAnotherPresetsNameAndRemoveDropsTheRow) {
  RecordingMessageSink messages;
  CRoimanDlg m(0, {}, model_, list_, services_);
  m.Select(1);
  // Builds an answer_ that types the name and accepts. A refused name leaves the result short of
  // Accepted, so the service reports false and the preset keeps its name. The reference cast
  // throws if another kind of dialog is run.
  auto answer = [this](const QString& name) {
    answer_ = [name](QDialog& d) {
      auto& named = dynamic_cast<CNameDlg&>(d);
      named.Edit()->setText(name);
      named.accept();
      return d.result() == QDialog::Accepted;
    };
  };
  answer(QStringLiteral("a"));
  m.OnRename();
  EXPECT_EQ(messages.texts, QStringList{xlate_qstring("ids_errsamename")});
  EXPECT_EQ(m.Presets()[1].name, "b");
  // The preset's own name is taken without a message, so the count stays at the one from "a".
  answer(QStringLiteral("b"));
  m.OnRename();
  EXPECT_EQ(messages.texts.size(), 1);
  answer(QString(70, QLatin1Char('n')));
  m.OnRename();
  EXPECT_EQ(m.Presets()[1].name, QString(63, QLatin1Char('n')));
  // Row 1 goes, "c" moves up into its place, and button 1343 is disabled again, as it is without a
  // selection.
  m.OnRemove();
  ASSERT_EQ(m.Presets().size(), 2u);
  EXPECT_EQ(m.Presets()[1].name, "c");
  EXPECT_FALSE(m.Button(1343)->isEnabled());
}

TEST_F(RoiManager, ImportAnswersForModelAndResolutionAndKeepsWhatFitsTheBinning) {
  RecordingMessageSink messages;
  CRoimanDlg m(0, {2, 2}, model_, list_, services_);
  struct Case {
    const char* file;
    std::vector<uint8_t> bytes;
    const char* key;
  };
  // An empty file has a message of its own, apart from junk. The 64 junk bytes exceed the 34-byte
  // header for SimCam, so they pass the size check and fail at the tag.
  const Case refused[] = {
      {"other.roi", WriteRoiPresetBlob(list_, QStringLiteral("Other"), 0), "ids_errmsgproduct"},
      {"resolution.roi", WriteRoiPresetBlob(list_, QStringLiteral("SimCam"), 1), "ids_errmode"},
      {"empty.roi", {}, "ids_erropenfile"},
      {"junk.roi", std::vector<uint8_t>(64, 7), "ids_errfileformat"},
  };
  for (const Case& c : refused) {
    messages.texts.clear();
    openPath_ = Put(c.file, c.bytes);
    m.OnImport();
    EXPECT_EQ(messages.texts, QStringList{xlate_qstring(c.key)}) << c.file;
    EXPECT_EQ(m.Presets(), list_) << c.file;
  }
  // Made at binning 1: only the presets that fit 500 x 400 (binned) stay.
  const std::vector<RoiPreset> made = {Rect(0, 0, 400, 300, "fits"), Rect(0, 0, 1000, 800, "full")};
  // The import replaces the working list rather than adding to it: three rows become one, as
  // "full" exceeds the binned size.
  openPath_ = Put("binning.roi", WriteRoiPresetBlob(made, QStringLiteral("SimCam"), 0));
  m.OnImport();
  EXPECT_EQ(m.Presets(), std::vector<RoiPreset>{made[0]});
  EXPECT_EQ(m.List()->topLevelItemCount(), 1);
}

TEST_F(RoiManager, ExportWritesTheWorkingListForTheModelAndResolution) {
  CRoimanDlg m(1, {}, model_, {Rect(0, 0, 100, 100, "a")}, services_);
  m.ToggleDefault(0);
  savePath_ = dir_.filePath(QStringLiteral("out.roi"));
  m.OnExport();
  EXPECT_EQ(extensions_, QStringList{"roi"});
  QFile f(savePath_);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  std::vector<RoiPreset> back;
  // Index 1 must match the dialog's, else the read answers -8. The default set by the toggle comes
  // back too, so the working copy was written, not the list passed in.
  ASSERT_EQ(ReadRoiPresetBlob(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), size_t(bytes.size())), model_,
                              1, {}, back),
            0);
  EXPECT_EQ(back, m.Presets());
  EXPECT_EQ(back[0].def, 1);
}

}  // namespace
}  // namespace kestrix::camera
