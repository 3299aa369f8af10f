// The camera preset group on a simulated Ostrel camera through the real camera
// library and the capture engine: what it lists, what Save, Load, Overwrite and the
// manager store in the camera, when the factory entry can be loaded, and what the
// pane is told.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "camera_dialog_links.h"
#include "camera_panes.h"
#include "camera_preset_dialog.h"
#include "camera_test_engine.h"
#include "dialog_registry.h"
#include "test_message_sink.h"
#include "xlate_qt.h"

namespace kestrix::camera {
namespace {

constexpr uint32_t kOptionPixelFormat = 26;

// The real camera's calls; option 26 answers a script while it has entries, and the
// presets can be hidden as on a camera without them.
class ScriptedCalls final : public testing::ForwardingCalls {
 public:
  using ForwardingCalls::ForwardingCalls;
  // Entries are used up front first. A load reads option 26 once before and once after, so the
  // script {0, 2} looks like a change from format 0 to 2.
  int32_t get_Option(uint32_t option, int32_t* value) override {
    if (option == kOptionPixelFormat && !formats.empty()) {
      *value = formats.front();
      formats.pop_front();
      return 0;
    }
    return real_.get_Option(option, value);
  }
  int32_t put_Option(uint32_t option, int32_t value) override { return real_.put_Option(option, value); }
  const ModelInfo* query_Model() override { return real_.query_Model(); }
  int32_t get_ExpoTime(uint32_t* us) override { return real_.get_ExpoTime(us); }
  int32_t put_ExpoTime(uint32_t us) override { return real_.put_ExpoTime(us); }
  int32_t get_eSize(uint32_t* index) override { return real_.get_eSize(index); }
  // Hides the presets from the panel only; the real camera keeps them, and the tests can still
  // read them there.
  PresetCalls* Preset() override { return hidePresets ? nullptr : real_.Preset(); }
  std::deque<int32_t> formats;
  bool hidePresets = false;
};

// Stands in for the capture group: counts the refills of its formats and every
// broadcast of loaded settings.
class CaptureProbe final : public CCameraBaseDlg, public CaptureGroupDialog {
 public:
  using CCameraBaseDlg::CCameraBaseDlg;
  const char* GetTemplateName() const override { return "IDD_CAMERATRIGGER"; }
  void OnSettingsLoaded(bool defaults) override { loaded.push_back(defaults); }
  unsigned CaptureFormat() const override { return 0; }
  bool IsStillSnapNeeded() const override { return false; }
  void FillCaptureFormats() override { ++refills; }
  std::vector<bool> loaded;
  int refills = 0;
};

// Joins a simulated camera, a pane with the real preset panel and a probe for the capture group.
// The tests act through the panel and check the result at the camera itself, past the scripted
// wrapper.
class PresetGroup : public ::testing::Test {
 protected:
  void SetUp() override {
    ids_ = testing::StartEngine(sink_, OSTREL_LIBRARY);
    ASSERT_TRUE(camera_.Open(ids_, [](IcamCameraCalls& c) { return c.query_Model() != nullptr; }));
    ASSERT_NE(camera_.calls->Preset(), nullptr);
    // Empties the camera's list, so each test starts with no stored presets.
    camera_.calls->Preset()->put_Presets(nullptr, 0);
    testing::RegisterStandIns(registry_);
    RegisterPresetDialogs(registry_);
    registry_.Register("CCameraPreviewDlg", [this](const CameraPaneState* s) {
      auto probe = std::make_unique<CaptureProbe>(s);
      // The pane owns the probe; this pointer only watches it and is valid until pane_ is reset.
      probe_ = probe.get();
      return std::unique_ptr<CCameraBaseDlg>(std::move(probe));
    });
    setup_.profile = &profile_;
    setup_.registry = &registry_;
    // Counts the runs, so a test can show that a command opened no dialog. Without an answer the
    // dialog counts as cancelled.
    setup_.runDialog = [this](QDialog& dialog) {
      ++dialogsRun_;
      return answer_ ? answer_(dialog) : false;
    };
    setup_.makeCameraCalls = [this](void*) {
      // Wraps the camera the fixture opened, so what a test sets through camera_.calls is what the
      // panel sees.
      auto calls = std::make_unique<ScriptedCalls>(*camera_.calls);
      calls_ = calls.get();
      return calls;
    };
    pane_ = std::make_unique<CCameraPane>(setup_);
    pane_->Create();
    testing::AttachEngineOstrel(*pane_, camera_);
    dlg_ = dynamic_cast<CCameraPresetDlg*>(pane_->Dialog("CCameraPresetDlg"));
    ASSERT_TRUE(dlg_ != nullptr && dlg_->HasWindow());
  }
  void TearDown() override {
    // The trigger state is shared beyond this fixture; a run left over would keep the factory
    // entry from loading in the next test.
    TheTriggerState().run = 0;
    // The pane goes first, because its wrapper forwards to the camera closed next; the engine
    // shuts down last.
    pane_.reset();
    camera_.Close();
    vgrab_fini();
  }
  PresetCalls& Presets() { return *camera_.calls->Preset(); }
  // Read from the camera and not from the combo, so a wrong listing cannot hide a wrong store.
  std::vector<QString> StoredNames() {
    std::vector<QString> names;
    for (uint32_t i = 0; i < Presets().get_PresetCount(); ++i) {
      PresetRecord r{};
      Presets().get_Preset(int32_t(i), r.data());
      names.push_back(PresetRecordName(r));
    }
    return names;
  }
  PresetRecord Stored(int i) {
    PresetRecord r{};
    Presets().get_Preset(i, r.data());
    return r;
  }
  // Answers the name dialog with `name` and OK.
  void AnswerName(const QString& name) {
    answer_ = [name](QDialog& dialog) {
      auto& named = dynamic_cast<CNameDlg&>(dialog);
      named.Edit()->setText(name);
      named.accept();
      // accept() does not close the dialog when the name is refused. The result is then not
      // Accepted, and the panel sees a cancel.
      return dialog.result() == QDialog::Accepted;
    };
  }
  void Save(const QString& name) {
    AnswerName(name);
    dlg_->Button(1324)->click();
  }
  QStringList Entries() const {
    QStringList out;
    for (int i = 0; i < dlg_->Combo()->count(); ++i) out << dlg_->Combo()->itemText(i);
    return out;
  }
  bool Enabled(int id) const { return dlg_->Button(id)->isEnabled(); }

  vgrab::testing::RecordingEventSink sink_;
  std::vector<std::string> ids_;
  testing::EngineOstrelCamera camera_;
  MemoryProfileStore profile_;
  DialogRegistry registry_;
  CameraPaneSetup setup_;
  std::function<bool(QDialog&)> answer_;
  int dialogsRun_ = 0;
  // Declared after profile_, registry_ and setup_, whose objects it works with, so it is also
  // destroyed before them.
  std::unique_ptr<CCameraPane> pane_;
  ScriptedCalls* calls_ = nullptr;
  CaptureProbe* probe_ = nullptr;
  CCameraPresetDlg* dlg_ = nullptr;
};

TEST_F(PresetGroup, WithoutStoredPresetsOnlyTheFactoryEntryLoads) {
  EXPECT_EQ(Entries(), QStringList{xlate_qstring("ids_fset")});
  EXPECT_FALSE(Enabled(1330));
  EXPECT_TRUE(Enabled(1326));
  EXPECT_TRUE(Enabled(1324));
  EXPECT_TRUE(Enabled(1335));
  ASSERT_NE(probe_, nullptr);
  dlg_->Button(1326)->click();
  // The single true says that the pane was told once, and that defaults were loaded.
  EXPECT_EQ(probe_->loaded, std::vector<bool>{true});
}

TEST_F(PresetGroup, SaveStoresANamedPresetAndRefusesDuplicatesAndEmptyNames) {
  RecordingMessageSink messages;
  Save(QStringLiteral("A"));
  EXPECT_EQ(StoredNames(), std::vector<QString>{QStringLiteral("A")});
  EXPECT_EQ(Entries(), (QStringList{xlate_qstring("ids_fset"), QStringLiteral("A")}));
  EXPECT_TRUE(messages.texts.isEmpty());

  // The same name, the same name once trimmed, and the factory entry's text. The dialog refuses
  // each before the camera is asked, so each save gives exactly one warning.
  for (const QString& taken : {QStringLiteral("A"), QStringLiteral("  A "), xlate_qstring("ids_fset")}) {
    Save(taken);
    ASSERT_EQ(messages.texts.size(), 1) << taken.toStdString();
    EXPECT_EQ(messages.texts[0], xlate_qstring("ids_errsamename"));
    EXPECT_EQ(messages.icons[0], MessageIcon::Warning);
    messages.texts.clear();
    messages.icons.clear();
  }
  // The camera refuses an empty name itself.
  Save(QString());
  // The empty name gets through the dialog's comparison, and the message comes from the negative
  // result of add_Preset.
  EXPECT_EQ(messages.texts, QStringList{xlate_qstring("ids_errnullname")});
  EXPECT_EQ(StoredNames(), std::vector<QString>{QStringLiteral("A")});
}

TEST_F(PresetGroup, OverwriteReplacesTheSettingsAndKeepsTheName) {
  uint32_t lo = 0, hi = 0, def = 0;
  ASSERT_GE(camera_.calls->get_ExpTimeRange(&lo, &hi, &def), 0);
  // Two different exposures inside the range: with 100 to 900 they would be 200 and 300.
  const uint32_t first = lo + (hi - lo) / 8, second = lo + (hi - lo) / 4;
  ASSERT_GE(camera_.calls->put_ExpoTime(first), 0);
  Save(QStringLiteral("A"));
  const PresetRecord before = Stored(0);

  ASSERT_GE(camera_.calls->put_ExpoTime(second), 0);
  dlg_->Combo()->setCurrentIndex(1);
  ASSERT_TRUE(Enabled(1330));
  dlg_->Button(1330)->click();
  const PresetRecord after = Stored(0);
  EXPECT_EQ(PresetRecordName(after), QStringLiteral("A"));
  // The names are equal, so the difference between the records lies in the stored settings.
  EXPECT_NE(before, after);

  // Loading it brings the overwritten exposure back.
  ASSERT_GE(camera_.calls->put_ExpoTime(first), 0);
  dlg_->Button(1326)->click();
  uint32_t now = 0;
  ASSERT_GE(camera_.calls->get_ExpoTime(&now), 0);
  EXPECT_EQ(now, second);
  EXPECT_EQ(probe_->loaded, std::vector<bool>{false});

  // The factory entry is never overwritten, even when the command comes.
  dlg_->Combo()->setCurrentIndex(0);
  EXPECT_FALSE(Enabled(1330));
  // Called directly, as the disabled button would swallow a click; the index check inside the
  // command has to stop it.
  dlg_->OnOverwrite();
  EXPECT_EQ(Stored(0), after);
}

TEST_F(PresetGroup, TheFactoryEntryWaitsForTriggerRunsAndActivity) {
  Save(QStringLiteral("A"));
  struct Case {
    const char* what;
    int32_t run;
    uint32_t activity;  // set through an activity change
    bool factoryLoads;
  };
  const Case cases[] = {
      {"idle", 0, 0, true},
      {"trigger run", 1, 0, false},
      {"recording", 0, 0x01, false},
      {"still pending", 0, 0x04, false},
      {"batch recording", 0, 0x08, false},
      {"broadcast", 0, 0x10, false},
      {"live stacking", 0, 0x200, false},
      {"live stitching", 0, 0x400, false},
      {"focus stacking", 0, 0x800, false},
      {"sized video only", 0, 0x02, true},
  };
  // Selecting the factory entry tests the narrow set of busy bits, and the activity change after
  // it tests the wide one. For 0x200 the selection alone would enable Load, and only the second
  // call switches it off. The trigger run has no activity bit, so there the selection change alone
  // decides.
  for (const Case& c : cases) {
    TheTriggerState().run = c.run;
    dlg_->Combo()->setCurrentIndex(1);
    if (c.activity != 0) pane_->SetActivityFlags(true, c.activity);
    dlg_->Combo()->setCurrentIndex(0);
    if (c.activity != 0) pane_->SetActivityFlags(true, c.activity);  // the change itself decides
    EXPECT_EQ(Enabled(1326), c.factoryLoads) << c.what;
    dlg_->Combo()->setCurrentIndex(1);
    EXPECT_TRUE(Enabled(1326)) << c.what << ": a preset entry stays loadable";
    // Both the flag and the run are taken back, so the next case starts idle.
    if (c.activity != 0) pane_->SetActivityFlags(false, c.activity);
    TheTriggerState().run = 0;
  }
  // On a selection change only the first four kinds of activity count.
  pane_->SetActivityFlags(true, 0x200);
  dlg_->Combo()->setCurrentIndex(1);
  dlg_->Combo()->setCurrentIndex(0);
  EXPECT_TRUE(Enabled(1326));
  pane_->SetActivityFlags(false, 0x200);
}

TEST_F(PresetGroup, ACrossingOfEightBitsRefillsTheCaptureFormats) {
  struct Case {
    int32_t before, after;
    int refills;
  };
  // 0 is 8 bits, 2 is 12, 4 and 14 are 16, 13 is 11.
  const Case cases[] = {{0, 2, 1}, {2, 0, 1}, {4, 14, 0}, {0, 5, 0}, {13, 4, 0}, {0, 0, 0}};
  for (const Case& c : cases) {
    // The counter runs on from the setup and the earlier cases, so only the difference counts.
    const int before = probe_->refills;
    calls_->formats = {c.before, c.after};
    dlg_->Combo()->setCurrentIndex(0);
    dlg_->Button(1326)->click();
    EXPECT_EQ(probe_->refills - before, c.refills) << c.before << " -> " << c.after;
  }
}

TEST_F(PresetGroup, ACameraWithoutPresetsShowsTheFactoryEntryAlone) {
  Save(QStringLiteral("A"));
  // Hiding them changes nothing on screen by itself; the update below makes the panel ask again.
  calls_->hidePresets = true;
  dlg_->UpdateFromCamera();
  EXPECT_EQ(Entries(), QStringList{xlate_qstring("ids_fset")});
  EXPECT_FALSE(Enabled(1335));
  const int run = dialogsRun_;
  // Called directly, because the Management button is off. Each command finds no preset interface
  // and returns before it opens a dialog or broadcasts.
  dlg_->OnSave();
  dlg_->OnLoad();
  dlg_->OnManagement();
  EXPECT_EQ(dialogsRun_, run);
  EXPECT_TRUE(probe_->loaded.empty());
  EXPECT_EQ(StoredNames(), std::vector<QString>{QStringLiteral("A")});
}

TEST_F(PresetGroup, TheManagerCommitsOnOkOnly) {
  Save(QStringLiteral("A"));
  Save(QStringLiteral("B"));
  // Cancel after removing one: the camera keeps both.
  answer_ = [](QDialog& dialog) {
    auto& manager = dynamic_cast<CPresetManDlg&>(dialog);
    manager.Select(0);
    manager.OnRemove();
    // The removal was made in the manager only; without accept() nothing reaches the camera.
    return false;
  };
  dlg_->Button(1335)->click();
  EXPECT_EQ(StoredNames(), (std::vector<QString>{QStringLiteral("A"), QStringLiteral("B")}));
  // Down then OK: the new order is stored and listed.
  answer_ = [](QDialog& dialog) {
    auto& manager = dynamic_cast<CPresetManDlg&>(dialog);
    manager.Select(0);
    manager.OnDown();
    // accept() stores the new order in the camera, and returning true makes the panel list it
    // again.
    manager.accept();
    return true;
  };
  dlg_->Button(1335)->click();
  EXPECT_EQ(StoredNames(), (std::vector<QString>{QStringLiteral("B"), QStringLiteral("A")}));
  EXPECT_EQ(Entries(), (QStringList{xlate_qstring("ids_fset"), QStringLiteral("B"), QStringLiteral("A")}));
  // OK on an emptied list empties the camera's.
  answer_ = [](QDialog& dialog) {
    auto& manager = dynamic_cast<CPresetManDlg&>(dialog);
    // Each removal moves the next preset up to place 0, so the loop ends with an empty list, which
    // OK must store like any other.
    while (manager.List()->topLevelItemCount() > 0) {
      manager.Select(0);
      manager.OnRemove();
    }
    manager.accept();
    return true;
  };
  dlg_->Button(1335)->click();
  EXPECT_EQ(Presets().get_PresetCount(), 0u);
  EXPECT_EQ(Entries(), QStringList{xlate_qstring("ids_fset")});
}

}  // namespace
}  // namespace kestrix::camera
