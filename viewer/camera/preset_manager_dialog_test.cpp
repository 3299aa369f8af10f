// The preset manager on a camera's presets kept in memory and on a device's list:
// moves at the ends, rename rules, import and export of both file forms, and what
// reaches the camera on OK.
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "camera_calls.h"
#include "preset_manager_dialog.h"
#include "test_message_sink.h"
#include "xlate_qt.h"

namespace kestrix::camera {
namespace {

// The camera's preset interface over a list in memory.
class MemoryPresets final : public PresetCalls {
 public:
  uint32_t get_PresetCount() override { return uint32_t(records.size()); }
  // The whole 64-unit buffer is zeroed first, so a shorter owner name is always terminated.
  int32_t get_PresetName(char16_t* name) override {
    std::fill(name, name + 64, u'\0');
    std::copy(owner.begin(), owner.end(), name);
    return 0;
  }
  int32_t get_Preset(int32_t index, void* record) override {
    // A bad index throws from at() instead of copying stray memory.
    std::memcpy(record, records.at(size_t(index)).data(), 512);
    return 0;
  }
  // The manager edits the list as a whole and calls none of these three, so they just report
  // failure.
  int32_t add_Preset(const char*) override { return -1; }
  int32_t load_Preset(int32_t) override { return -1; }
  int32_t put_Preset(uint32_t) override { return -1; }
  // Replaces the stored list with `count` records laid end to end, 512 bytes each: record 2 starts
  // at byte 1024. With a count of 0 the loop never runs, so a null `data` is not touched.
  int32_t put_Presets(const void* data, uint32_t count) override {
    ++replaced;
    records.assign(count, PresetRecord{});
    for (uint32_t i = 0; i < count; ++i) std::memcpy(records[i].data(), static_cast<const uint8_t*>(data) + 512 * i, 512);
    return 0;
  }
  std::u16string owner = u"SimCam";
  std::vector<PresetRecord> records;
  // Counts the calls to put_Presets(), which lets tests prove that nothing was sent before OK.
  int replaced = 0;
};

// Builds a record whose bytes from 256 on carry a recognisable fill, so a test can tell whether
// the settings stayed with their entry. The name is written last, into the zeroed front part.
PresetRecord Named(const char* name, uint8_t fill) {
  PresetRecord r{};
  std::fill(r.begin() + 256, r.end(), fill);
  r[346] = r[347] = r[370] = r[371] = 0;
  SetPresetRecordName(r, QString::fromUtf8(name));
  return r;
}

DevicePreset DeviceNamed(const char* name, int32_t gamma) {
  DevicePreset p;
  p.name = QString::fromUtf8(name);
  p.gamma = gamma;
  return p;
}

// Holds a three-entry camera and scripted answers to the dialog's services. The dialogs copy the
// services, but the lambdas capture the fixture and read its members when called, so a test can
// set a path or an answer after the manager exists.
class Manager : public ::testing::Test {
 protected:
  void SetUp() override {
    camera_.records = {Named("one", 1), Named("two", 2), Named("three", 3)};
    // With no scripted answer the dialog counts as cancelled.
    services_.runDialog = [this](QDialog& dialog) { return answer_ ? answer_(dialog) : false; };
    services_.chooseOpenFile = [this](const QString& filter) {
      filters_ << filter;
      return openPath_;
    };
    services_.chooseSaveFile = [this](const QString& filter, const QString& extension) {
      filters_ << filter;
      extensions_ << extension;
      return savePath_;
    };
  }
  QStringList Rows(const CPresetManDlg& m) const {
    QStringList rows;
    for (int i = 0; i < m.List()->topLevelItemCount(); ++i)
      rows << m.List()->topLevelItem(i)->text(0) + QLatin1Char(' ') + m.List()->topLevelItem(i)->text(1);
    return rows;
  }
  // Types the name and accepts through the real dialog, so the duplicate check runs. A refused
  // name leaves the result short of Accepted, and the manager sees a cancelled rename. The
  // reference cast throws if the manager ever runs some other kind of dialog.
  void AnswerName(const QString& name) {
    answer_ = [name](QDialog& dialog) {
      auto& named = dynamic_cast<CNameDlg&>(dialog);
      named.Edit()->setText(name);
      named.accept();
      return dialog.result() == QDialog::Accepted;
    };
  }

  MemoryPresets camera_;
  PresetDialogServices services_;
  std::function<bool(QDialog&)> answer_;
  QString openPath_, savePath_;
  QStringList filters_, extensions_;
  QTemporaryDir dir_;
};

TEST_F(Manager, ListsTheCameraPresetsWithNothingSelected) {
  CPresetManDlg m(&camera_, {}, services_);
  EXPECT_EQ(Rows(m), (QStringList{"1 one", "2 two", "3 three"}));
  EXPECT_EQ(m.Selected(), -1);
  // These are Rename, Remove, Up and Down, the buttons that need a selected row.
  for (int id : {1340, 1343, 1346, 1350}) EXPECT_FALSE(m.Button(id)->isEnabled()) << id;
  m.Select(1);
  for (int id : {1340, 1343, 1346, 1350}) EXPECT_TRUE(m.Button(id)->isEnabled()) << id;
}

TEST_F(Manager, MovesStopAtTheEndsAndKeepTheEntrySelected) {
  CPresetManDlg m(&camera_, {}, services_);
  m.Select(0);
  // Row 0 cannot go up: neither the order nor the selection changes.
  m.OnUp();
  EXPECT_EQ(Rows(m), (QStringList{"1 one", "2 two", "3 three"}));
  EXPECT_EQ(m.Selected(), 0);
  m.OnDown();
  EXPECT_EQ(Rows(m), (QStringList{"1 two", "2 one", "3 three"}));
  EXPECT_EQ(m.Selected(), 1);
  m.Select(2);
  m.OnDown();
  EXPECT_EQ(Rows(m), (QStringList{"1 two", "2 one", "3 three"}));
  EXPECT_EQ(m.Selected(), 2);
  // Row 2 trades places with row 1, turning two, one, three into two, three, one, and the
  // selection follows the moved entry to row 1.
  m.OnUp();
  EXPECT_EQ(Rows(m), (QStringList{"1 two", "2 three", "3 one"}));
  EXPECT_EQ(m.Selected(), 1);
  // One entry: no moves offered.
  camera_.records.resize(1);
  // The first manager read the camera in its constructor and would not notice the shortened list,
  // so a new one is needed.
  CPresetManDlg single(&camera_, {}, services_);
  single.Select(0);
  EXPECT_FALSE(single.Button(1346)->isEnabled());
  EXPECT_FALSE(single.Button(1350)->isEnabled());
}

TEST_F(Manager, RenameTakesItsOwnNameAndTheFactoryTextButNotAnotherEntrys) {
  RecordingMessageSink messages;
  CPresetManDlg m(&camera_, {}, services_);
  m.Select(1);
  AnswerName(QStringLiteral("two"));
  m.OnRename();
  // Keeping its own name is accepted without a message, although that name is in the list.
  EXPECT_TRUE(messages.texts.isEmpty());
  AnswerName(QStringLiteral("one"));
  m.OnRename();
  // Still one message in total, from the refused duplicate; the row keeps "two".
  EXPECT_EQ(messages.texts, QStringList{xlate_qstring("ids_errsamename")});
  EXPECT_EQ(messages.icons, std::vector<MessageIcon>{MessageIcon::Information});
  EXPECT_EQ(Rows(m)[1], "2 two");
  // This text gets no special treatment: it is stored like any other name, in the tree and in the
  // record.
  AnswerName(xlate_qstring("ids_fset"));
  m.OnRename();
  EXPECT_EQ(Rows(m)[1], "2 " + xlate_qstring("ids_fset"));
  EXPECT_EQ(PresetRecordName(m.Records()[1]), xlate_qstring("ids_fset"));
  // The settings bytes stay; nothing reached the camera before OK.
  EXPECT_TRUE(std::equal(m.Records()[1].begin() + 256, m.Records()[1].end(), camera_.records[1].begin() + 256));
  EXPECT_EQ(camera_.replaced, 0);
}

TEST_F(Manager, ImportReplacesTheListOnlyWhenTheFileReads) {
  RecordingMessageSink messages;
  CPresetManDlg m(&camera_, {}, services_);
  const std::vector<PresetRecord> before = m.Records();
  // Another model's file, then a missing one: refused, list unchanged.
  const QString other = dir_.filePath(QStringLiteral("other.pgt"));
  // The file is well formed, but its owner name differs from the camera's "SimCam", which alone
  // makes the import fail.
  ASSERT_EQ(WritePresetFile(other, u"OtherCam", std::vector<PresetRecord>{Named("x", 9)}), 0);
  for (const QString& path : {other, dir_.filePath(QStringLiteral("missing.pgt"))}) {
    openPath_ = path;
    m.OnImport();
    EXPECT_EQ(m.Records(), before);
  }
  // One message per refused file, in the order of the loop: the wrong owner first, then the file
  // that cannot be opened.
  EXPECT_EQ(messages.texts, (QStringList{xlate_qstring("ids_errmsgproduct"), xlate_qstring("ids_erropenfile")}));
  // The camera's own model: the file's list replaces the working list whole.
  const QString mine = dir_.filePath(QStringLiteral("mine.pgt"));
  ASSERT_EQ(WritePresetFile(mine, u"SimCam", std::vector<PresetRecord>{Named("imported", 7)}), 0);
  openPath_ = mine;
  m.OnImport();
  EXPECT_EQ(Rows(m), QStringList{"1 imported"});
  // The filter pairs a description with its pattern, separated by bars and closed by two.
  EXPECT_EQ(filters_.front(), QStringLiteral("Preset Files|*.pgt|") + xlate_qstring("ids_allfiles") + "|*.*||");
}

TEST_F(Manager, AnEmptyCameraListExportsA148ByteFileThatImportsBackEmpty) {
  camera_.records.clear();
  CPresetManDlg m(&camera_, {}, services_);
  savePath_ = dir_.filePath(QStringLiteral("empty.pgt"));
  m.OnExport();
  EXPECT_EQ(extensions_, QStringList{"pgt"});
  EXPECT_EQ(QFile(savePath_).size(), 148);
  camera_.records = {Named("one", 1)};
  // This manager starts with one record, so an empty list afterwards can only come from the
  // import.
  CPresetManDlg again(&camera_, {}, services_);
  openPath_ = savePath_;
  again.OnImport();
  EXPECT_TRUE(again.Records().empty());
  // Accepting an empty list passes a null pointer and a count of 0, which empties the camera.
  again.accept();
  EXPECT_EQ(camera_.get_PresetCount(), 0u);
}

TEST_F(Manager, ExportWritesTheWorkingListAndOkHandsItToTheCamera) {
  CPresetManDlg m(&camera_, {}, services_);
  m.Select(0);
  // Removing "one" changes only the working copy; the export below writes the two entries left,
  // while the camera still has three.
  m.OnRemove();
  savePath_ = dir_.filePath(QStringLiteral("two.pgt"));
  m.OnExport();
  std::vector<PresetRecord> file;
  ASSERT_EQ(ReadPresetFile(savePath_, u"SimCam", file), 0);
  EXPECT_EQ(file, m.Records());
  EXPECT_EQ(camera_.replaced, 0);
  m.accept();
  // The camera gets the list in a single call on OK, equal to what was exported.
  EXPECT_EQ(camera_.replaced, 1);
  EXPECT_EQ(camera_.records, file);
}

TEST_F(Manager, DeviceModeUsesTheJsonFormUnderTheSameExtension) {
  const std::vector<DevicePreset> list = {DeviceNamed("day", 100), DeviceNamed("night", 160)};
  // A null preset interface selects device mode, so camera_ plays no part and its counter must
  // still be 0 at the end.
  CPresetManDlg m(nullptr, list, services_);
  EXPECT_EQ(Rows(m), (QStringList{"1 day", "2 night"}));
  m.Select(1);
  m.OnUp();
  savePath_ = dir_.filePath(QStringLiteral("device.pgt"));
  m.OnExport();
  std::vector<DevicePreset> back;
  ASSERT_EQ(ReadDevicePresetFile(savePath_, back), 0);
  // "night" moved above "day" before the export, hence the swapped indices into the original list.
  EXPECT_EQ(back, (std::vector<DevicePreset>{list[1], list[0]}));

  // A binary preset file is not a device file: refused, list unchanged.
  RecordingMessageSink messages;
  const QString binary = dir_.filePath(QStringLiteral("camera.pgt"));
  // Even with no records in it, the binary form is recognised as not being a device file.
  ASSERT_EQ(WritePresetFile(binary, u"SimCam", {}), 0);
  openPath_ = binary;
  m.OnImport();
  EXPECT_EQ(messages.texts, QStringList{xlate_qstring("ids_errfileformat")});
  EXPECT_EQ(m.DevicePresets(), (std::vector<DevicePreset>{list[1], list[0]}));
  // Renaming checks the device list.
  m.Select(0);
  // After the move "night" is row 0 and "day" row 1, so this name belongs to another entry and is
  // refused.
  AnswerName(QStringLiteral("day"));
  m.OnRename();
  EXPECT_EQ(m.DevicePresets()[0].name, QStringLiteral("night"));
  m.accept();
  EXPECT_EQ(camera_.replaced, 0);
}

}  // namespace
}  // namespace kestrix::camera
