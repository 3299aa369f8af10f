// The composite's preset menu, the name dialog and the management dialog over real
// files and a profile in memory.
#include "composite_preset_dialogs.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

#include <memory>

#include "foundation/profile_store.h"
#include "foundation/test_message_sink.h"
#include "imaging/dib_fixtures.h"

namespace kestrix::composite {
namespace {

// Answers the name dialog with a typed text for the length of a scope.
struct TypedName {
  // The saved runner is copied before the new one is installed. The new one captures `this`, so
  // the object has to stay in place until its destructor puts the old runner back.
  explicit TypedName(QString answer) : saved(CCompositeNameDlg::Runner()), text(std::move(answer)) {
    CCompositeNameDlg::Runner() = [this](CCompositeNameDlg& d) {
      // Does what a modal run would do without entering an event loop; the text the dialog opened
      // with is recorded before it is overwritten.
      d.OnInitDialog();
      opened.push_back(d.Edit()->text());
      d.Edit()->setText(text);
      d.accept();
      // accept() goes through the duplicate check, so a refused name leaves the dialog unaccepted
      // and comes back as IDCANCEL, as if the user had given up.
      return d.result() == QDialog::Accepted ? IDOK : IDCANCEL;
    };
  }
  ~TypedName() { CCompositeNameDlg::Runner() = saved; }
  std::function<int(CCompositeNameDlg&)> saved;
  QString text;
  std::vector<QString> opened;
};

std::vector<CompositePreset> Named(std::initializer_list<const char*> names, size_t channels = 1) {
  std::vector<CompositePreset> out;
  for (const char* n : names) {
    CompositePreset p;
    p.name = n;
    p.channels.resize(channels);
    out.push_back(p);
  }
  return out;
}

// A channel that counts for saving: it has a small picture and is listed, and `enabled` keeps its
// default.
CompositeChannel Rendered(uint32_t colour) {
  CompositeChannel c;
  c.image = std::make_shared<const Dib>(fixtures::Grey8Filled(2, 2, 1));
  c.listed = true;
  c.colour = colour;
  return c;
}

// Lists the entries in menu order as (id, enabled), with 0 for a separator, so one comparison
// covers order, ids and greying.
std::vector<std::pair<int, bool>> Commands(const QMenu& menu) {
  std::vector<std::pair<int, bool>> out;
  for (const QAction* a : menu.actions())
    out.emplace_back(a->isSeparator() ? 0 : a->data().toInt(), a->isEnabled());
  return out;
}

// Separators are skipped because their data reads as 0 and they are no commands; null means the
// menu lacks the id.
const QAction* CommandAction(const QMenu& menu, int id) {
  for (const QAction* a : menu.actions())
    if (!a->isSeparator() && a->data().toInt() == id) return a;
  return nullptr;
}

TEST(CompositePresetMenu, EntriesByModeAndChannels) {
  CompositeScene scene;
  scene.channels = {Rendered(1), Rendered(2), Rendered(3), Rendered(4)};
  std::vector<CompositePreset> presets = Named({"Four", "R&D"}, 4);
  // Cut to three channels, one fewer than the scene's four, so image mode must grey it.
  presets[1].channels.resize(3);
  QMenu menu;
  // Image mode with four sources: the three-channel preset is greyed.
  FillCompositePresetMenu(menu, presets, scene, false, false, true);
  // No exposure option and no separator before Save...; the two presets take 31481 + 0 and 31481 +
  // 1.
  EXPECT_EQ(Commands(menu), (std::vector<std::pair<int, bool>>{
                                {31479, true}, {31470, true}, {0, true}, {31481, true}, {31482, false}}));
  // The name shows with its ampersand: doubled in the entry's text.
  EXPECT_EQ(CommandAction(menu, 31482)->text(), QStringLiteral("R&&D"));
  EXPECT_EQ(PresetMenuText("a&b&"), QStringLiteral("a&&b&&"));

  // Live with exposure control: the option first, checked as set; every preset loads.
  FillCompositePresetMenu(menu, presets, scene, true, true, true);
  const std::vector<std::pair<int, bool>> live = Commands(menu);
  // Exposure, separator, Save..., Management..., separator and two presets make seven.
  ASSERT_EQ(live.size(), 7u);
  EXPECT_EQ(live[0].first, 31668);
  EXPECT_EQ(live[1].first, 0);
  EXPECT_TRUE(CommandAction(menu, 31668)->isChecked());
  EXPECT_TRUE(CommandAction(menu, 31482)->isEnabled());
  FillCompositePresetMenu(menu, presets, scene, true, false, true);
  EXPECT_EQ(CommandAction(menu, 31668), nullptr);

  // Save... needs room and a rendered channel.
  std::vector<CompositePreset> full(32);
  FillCompositePresetMenu(menu, full, scene, false, false, true);
  EXPECT_FALSE(CommandAction(menu, 31479)->isEnabled());
  // The last of 32 presets has index 31, so its id is 31481 + 31 = 31512.
  EXPECT_EQ(CommandAction(menu, 31481 + 31)->data().toInt(), 31512);
  // There is room again with two presets, so only the missing channels can grey Save... now.
  scene.channels = {};
  FillCompositePresetMenu(menu, presets, scene, false, false, true);
  EXPECT_FALSE(CommandAction(menu, 31479)->isEnabled());
}

TEST(CompositePresetName, OwnNameAcceptedAnotherRefused) {
  RecordingMessageSink sink;
  const std::vector<CompositePreset> presets = Named({"Kidney", "Liver"});
  // `name` is the expected result and is compared only when the text is accepted.
  struct Case {
    QString initial, typed;
    bool accepted;
    QString name;
  };
  const Case cases[] = {
      {"Kidney", "Kidney", true, "Kidney"},
      {"Kidney", "Liver", false, ""},
      {"", "Liver  ", false, ""},  // trailing white space does not make it another name
      {"", "  Spleen\t", true, "  Spleen"},
      {"", QString(70, u'x'), true, QString(63, u'x')},
  };
  for (const Case& c : cases) {
    sink.texts.clear();
    CCompositeNameDlg d(c.initial, presets);
    d.OnInitDialog();
    d.Edit()->setText(c.typed);
    d.accept();
    EXPECT_EQ(d.result() == QDialog::Accepted, c.accepted) << c.typed.toStdString();
    if (c.accepted) {
      EXPECT_EQ(d.name, c.name);
      EXPECT_TRUE(sink.texts.isEmpty());
    } else {
      EXPECT_EQ(sink.texts.size(), 1);
      EXPECT_EQ(sink.icons.back(), MessageIcon::Information);
    }
  }
}

TEST(CompositePresetSave, AppendsAndStores) {
  MemoryProfileStore profile;
  CompositeScene scene;
  scene.channels = {Rendered(0x0000FF)};
  std::vector<CompositePreset> presets = Named({"Old"});
  std::mutex lock;
  {
    // The scope ends before the second part, which installs its own runner and starts with an
    // empty `opened`.
    TypedName typed(QStringLiteral("New"));
    ASSERT_TRUE(SaveCompositePreset(presets, scene, &lock, profile, nullptr));
    // One empty entry: the name was asked once and the field started blank.
    EXPECT_EQ(typed.opened, std::vector<QString>{QString()});
  }
  ASSERT_EQ(presets.size(), 2u);
  EXPECT_EQ(presets[1].name, "New");
  EXPECT_EQ(presets[1].channels[0].colour, 0x0000FF);
  EXPECT_EQ(LoadCompositePresets(profile), presets);
  // Nothing to save, or no room: no name is asked.
  TypedName typed(QStringLiteral("More"));
  // The only channel is switched off, so the preset has no channels and the function returns
  // before the dialog.
  scene.channels[0].enabled = false;
  EXPECT_FALSE(SaveCompositePreset(presets, scene, nullptr, profile, nullptr));
  scene.channels[0].enabled = true;
  std::vector<CompositePreset> full(32);
  EXPECT_FALSE(SaveCompositePreset(full, scene, nullptr, profile, nullptr));
  EXPECT_TRUE(typed.opened.empty());
}

class CompositeManager : public ::testing::Test {
 protected:
  QString Path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }
  void WriteFile(const QString& path, const std::vector<uint8_t>& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
  }
  // Joins number and name as "1:Kidney", so a comparison also catches rows that were not
  // renumbered.
  std::vector<QString> Names(const CCompositeManDlg& d) const {
    std::vector<QString> out;
    for (int r = 0; r < d.List()->rowCount(); ++r)
      out.push_back(d.List()->item(r, 0)->text() + QStringLiteral(":") + d.List()->item(r, 1)->text());
    return out;
  }
  QTemporaryDir dir_;
};

TEST_F(CompositeManager, ListsRenamesAndRemoves) {
  CCompositeManDlg d(Named({"Kidney", "Liver", "Spleen"}));
  d.OnInitDialog();
  EXPECT_EQ(Names(d), (std::vector<QString>{"1:Kidney", "2:Liver", "3:Spleen"}));
  EXPECT_FALSE(d.Button(1340)->isEnabled());
  EXPECT_FALSE(d.Button(1343)->isEnabled());
  EXPECT_TRUE(d.Button(1329)->isEnabled());
  d.List()->selectRow(1);
  EXPECT_TRUE(d.Button(1340)->isEnabled());
  {
    RecordingMessageSink sink;
    TypedName refused(QStringLiteral("Spleen"));
    // "Spleen" belongs to another preset, so the runner answers IDCANCEL and OnRename() leaves
    // both list and table alone.
    d.OnRename();
    EXPECT_EQ(refused.opened, std::vector<QString>{"Liver"});
    EXPECT_EQ(sink.texts.size(), 1);
    EXPECT_EQ(d.presets[1].name, "Liver");
  }
  {
    TypedName accepted(QStringLiteral("Lung"));
    d.OnRename();
  }
  EXPECT_EQ(Names(d), (std::vector<QString>{"1:Kidney", "2:Lung", "3:Spleen"}));
  d.List()->selectRow(0);
  // Row 0 goes, the rest move up by one, and the refill clears the selection, which greys Remove.
  d.OnRemove();
  EXPECT_EQ(Names(d), (std::vector<QString>{"1:Lung", "2:Spleen"}));
  EXPECT_FALSE(d.Button(1343)->isEnabled());
  d.List()->selectRow(0);
  d.OnRemove();
  d.List()->selectRow(0);
  // The third removal empties the list, and with nothing to write Export is greyed.
  d.OnRemove();
  EXPECT_FALSE(d.Button(1329)->isEnabled());
}

TEST_F(CompositeManager, ImportsAndExportsFiles) {
  std::vector<CompositePreset> forty;
  // Makes P0 to P39, eight more than the list may hold.
  for (int i = 0; i < 40; ++i) forty.push_back(Named({"P"})[0]), forty.back().name += std::to_string(i);
  WriteFile(Path("forty.ccp"), WriteCompositePresets(forty));
  std::vector<uint8_t> damaged = WriteCompositePresets(Named({"A", "B"}));
  // One flipped bit in the last byte is enough for the import to refuse the whole file.
  damaged.back() ^= 1;
  WriteFile(Path("damaged.ccp"), damaged);
  WriteFile(Path("short.ccp"), std::vector<uint8_t>(damaged.begin(), damaged.begin() + 32));

  CCompositeManDlg d(Named({"Kidney"}));
  d.OnInitDialog();
  QString chosen;
  // `chosen` is captured by reference, so each assignment below picks the file for the next import
  // or export.
  d.chooseFile = [&chosen](bool) { return chosen; };
  // "missing.ccp" is never created, so this one fails at opening while the others fail at reading
  // the presets.
  for (const char* refused : {"damaged.ccp", "short.ccp", "missing.ccp"}) {
    chosen = Path(refused);
    d.OnImport();
    EXPECT_EQ(Names(d), std::vector<QString>{"1:Kidney"}) << refused;
  }
  chosen = Path("forty.ccp");
  d.OnImport();
  ASSERT_EQ(d.List()->rowCount(), 32);
  // Of P0 to P39 the first 32 are kept, so row 31 shows P31.
  EXPECT_EQ(d.List()->item(31, 1)->text(), "P31");
  // The file keeps all forty.
  QFile kept(Path("forty.ccp"));
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(size_t(kept.size()), WriteCompositePresets(forty).size());

  chosen = Path("out.ccp");
  d.OnExport();
  QFile out(chosen);
  ASSERT_TRUE(out.open(QIODevice::ReadOnly));
  const QByteArray bytes = out.readAll();
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), WriteCompositePresets(d.presets));
  // A folder that does not exist: nothing is written, nothing breaks.
  chosen = Path("no/such/folder/x.ccp");
  d.OnExport();
  EXPECT_FALSE(QFile::exists(chosen));
}

TEST_F(CompositeManager, OkStoresTheEditedListCancelNothing) {
  MemoryProfileStore profile;
  StoreCompositePresets(profile, Named({"Kidney", "Liver"}));
  // Runner() is shared by the whole process, so a copy is kept and put back before the last check.
  const auto saved = CCompositeManDlg::Runner();
  CCompositeManDlg::Runner() = [](CCompositeManDlg& d) {
    d.OnInitDialog();
    d.List()->selectRow(0);
    d.OnRemove();
    return IDCANCEL;
  };
  // The dialog removed a preset from its own copy, but Cancel leaves both in the profile.
  EXPECT_FALSE(OpenPresetManager(profile, nullptr));
  EXPECT_EQ(LoadCompositePresets(profile).size(), 2u);
  CCompositeManDlg::Runner() = [](CCompositeManDlg& d) {
    d.OnInitDialog();
    d.List()->selectRow(0);
    d.OnRemove();
    return IDOK;
  };
  EXPECT_TRUE(OpenPresetManager(profile, nullptr));
  CCompositeManDlg::Runner() = saved;
  EXPECT_EQ(LoadCompositePresets(profile), Named({"Liver"}));
}

}  // namespace
}  // namespace kestrix::composite
