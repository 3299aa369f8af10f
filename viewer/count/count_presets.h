#pragma once
// Named presets of the counting dialogs: the list in the profile, the preset menu of a
// dialog's Preset button, the name dialog, and the management dialog with rename,
// remove, import and export. Every dialog brings its own Save record, profile value and
// file extension; the machinery is the same for all of them.

#include <QPushButton>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "count_preset_records.h"
#include "name_dlg.h"
#include "profile_store.h"
#include "resizable_dialog.h"
#include "view_update_guard.h"

class QMenu;
class QTableWidget;

namespace kestrix {

// The preset menu's commands: save, management, and loading preset i of the full list
// as kCmdPresetLoadFirst + i.
inline constexpr int kCmdPresetSave = 31528;
inline constexpr int kCmdPresetLoadFirst = 31529;
inline constexpr int kCmdPresetManage = 31561;
inline constexpr int kMaxCountPresets = 32;
// A preset name holds at most this many characters less one.
inline constexpr int kPresetNameLimit = 64;

// The preset index of a load command; none for any other command.
std::optional<size_t> PresetOfCommand(int command);

// Where a dialog's list lives: its profile value and the extension of its files.
struct CountPresetStorage {
  const char* section;
  const char* value;
  std::u16string_view extension;
};
inline constexpr CountPresetStorage kCountAutoPresetStorage{"CountAutoDlg", "preset1", u".capst"};
inline constexpr CountPresetStorage kCountOptionPresetStorage{"CountOption", "preset", u".copst"};

// The stored list when the profile holds more than a digest; none otherwise.
std::optional<std::vector<uint8_t>> ReadCountPresetValue(const ProfileStore* profile, const CountPresetStorage& at);

// Replaces `list` with the stored one (empty when it fails any check); leaves it as it
// is when the profile holds no list.
template <class Save>
void LoadCountPresets(const ProfileStore* profile, const CountPresetStorage& at, std::vector<Save>& list) {
  if (const std::optional<std::vector<uint8_t>> blob = ReadCountPresetValue(profile, at))
    list = PresetRecordCodec<Save>::Parse(*blob);
}
template <class Save>
void StoreCountPresets(ProfileStore* profile, const CountPresetStorage& at, const std::vector<Save>& list) {
  if (profile) profile->WriteProfileBinary(at.section, at.value, PresetRecordCodec<Save>::Serialize(list));
}
void LoadCountAutoPresets(const ProfileStore* profile, std::vector<CountAutoSave>& list);
void LoadCountOptionPresets(const ProfileStore* profile, std::vector<CountOptionsSave>& list);

template <class Save>
QStringList CountPresetNames(const std::vector<Save>& list) {
  QStringList names;
  for (const Save& s : list) names << s.name;
  return names;
}

// One load item of a preset menu: the preset's index in the full list and its name.
struct CountPresetMenuEntry {
  size_t index;
  QString name;
};
// The entries of the presets that `offered` accepts, in list order.
template <class Save, class Offered>
std::vector<CountPresetMenuEntry> CountPresetMenuEntries(const std::vector<Save>& list, Offered offered) {
  std::vector<CountPresetMenuEntry> entries;
  for (size_t i = 0; i < list.size(); ++i)
    if (offered(list[i])) entries.push_back({i, list[i].name});
  return entries;
}
template <class Save>
std::vector<CountPresetMenuEntry> AllCountPresetMenuEntries(const std::vector<Save>& list) {
  return CountPresetMenuEntries(list, [](const Save&) { return true; });
}
// The menu, translated: "&Save...", "&Management...", a separator and one item per
// entry showing its name as written (every '&' doubled); each action's data is its
// command.
void FillCountPresetMenu(QMenu& menu, const std::vector<CountPresetMenuEntry>& entries);

// A dialog's Preset button: builds its menu each time it opens and reports the chosen
// command.
class CCountPresetMenuButton : public QPushButton {
  Q_OBJECT
 public:
  explicit CCountPresetMenuButton(QWidget* parent = nullptr);

  // Builds the menu with `prepare`, shows it and answers the chosen command (0:
  // dismissed); tests answer with `choose` in place of the menu's run.
  int ShowMenu();
  std::function<void(QMenu& menu)> prepare;
  std::function<int(QMenu& menu)> choose;

 signals:
  void commandChosen(int command);
};
using CMFCMenuButtonCountAutoPreset = CCountPresetMenuButton;
using CMFCMenuButtonCountOption = CCountPresetMenuButton;

// The name of a new or renamed preset: trimmed, cut to 63 characters, and refused with
// "ids_errsamename" while it equals a taken name (exact comparison). When renaming,
// the preset's own name is accepted.
class CCountPresetNameDlg : public CNameDlg {
  Q_OBJECT
 public:
  CCountPresetNameDlg(const QString& initialName, QStringList takenNames, bool renaming, QWidget* parent = nullptr);

 protected:
  void OnOK() override;

 private:
  QStringList taken_;
  QString initial_;
  bool renaming_;
};

// Runs the name dialog modally with the view's updates flag cleared; the name on OK.
// A new preset's proposed name is only a proposal: it must not be taken either.
std::optional<QString> AskCountPresetName(QWidget* parent, PopupCleanupView* updates, const QString& initialName,
                                          const QStringList& taken, bool renaming);

// Picks the file to import (save false) or export (save true) with the extension as
// default; empty when cancelled. Tests replace it.
using CountPresetFileChooser = std::function<QString(QWidget* parent, bool save, const QString& extension)>;
CountPresetFileChooser& TheCountPresetFileChooser();

// A preset file's stored form. 0: read; kPresetFileSilent: too short or not readable
// whole, nothing to say; -4: cannot open; -5: too long or not of this extension.
inline constexpr int32_t kPresetFileSilent = 1;
inline constexpr int32_t kPresetFileWrongFormat = -5;
int32_t ReadCountPresetFile(const QString& path, std::u16string_view extension, std::vector<uint8_t>& blob);
// Writes the extension and the stored form; false when the file cannot be written (a
// file already there keeps its bytes).
bool WriteCountPresetFile(const QString& path, std::u16string_view extension, std::span<const uint8_t> blob);

// The management dialog's widgets and their rules, whatever the Save record: a working
// copy of the stored list, rename, remove, import and export on it; OK stores it.
class CCountPresetDialog : public CResizableDialog {
  Q_OBJECT
 public:
  // Translates, anchors, sets up the columns and fills the list; the first show runs it.
  void InitList();
  void FillList();
  void RenamePreset();
  void RemovePreset();
  void ImportPresets();
  void ExportPresets();
  void OnOK();
  void accept() override { OnOK(); }

  QTableWidget* List() const { return list_; }
  QPushButton* Button(int id) const;
  std::u16string_view Extension() const { return at_.extension; }

 protected:
  CCountPresetDialog(ProfileStore* profile, const CountPresetStorage& at, QWidget* parent);
  void showEvent(QShowEvent* event) override;

  virtual int PresetCount() const = 0;
  virtual QString PresetName(int i) const = 0;
  virtual QStringList PresetNames() const = 0;
  virtual void SetPresetName(int i, const QString& name) = 0;
  virtual void ErasePreset(int i) = 0;
  virtual std::vector<uint8_t> StoredForm() const = 0;
  // Takes a file's list when it holds at least one preset.
  virtual bool TakeStoredForm(std::span<const uint8_t> blob) = 0;

  ProfileStore* profile_;
  CountPresetStorage at_;

 private:
  int SelectedRow() const;
  void UpdateButtons();

  QTableWidget* list_;
  bool initialised_ = false;
};

// The management dialog of one Save record; `Dlg` is the dialog class made from it.
template <class Dlg, class Save>
class CCountPreset : public CCountPresetDialog {
 public:
  const std::vector<Save>& Presets() const { return presets_; }

 protected:
  // The working list comes from the profile, not from the calling dialog.
  CCountPreset(ProfileStore* profile, const CountPresetStorage& at, QWidget* parent)
      : CCountPresetDialog(profile, at, parent) {
    LoadCountPresets(profile, at, presets_);
  }
  int PresetCount() const override { return int(presets_.size()); }
  QString PresetName(int i) const override { return presets_[size_t(i)].name; }
  QStringList PresetNames() const override { return CountPresetNames(presets_); }
  void SetPresetName(int i, const QString& name) override { presets_[size_t(i)].name = name; }
  void ErasePreset(int i) override { presets_.erase(presets_.begin() + i); }
  std::vector<uint8_t> StoredForm() const override { return PresetRecordCodec<Save>::Serialize(presets_); }
  bool TakeStoredForm(std::span<const uint8_t> blob) override {
    std::vector<Save> read = PresetRecordCodec<Save>::Parse(blob);
    if (read.empty()) return false;
    presets_ = std::move(read);
    return true;
  }

  std::vector<Save> presets_;
};

class CCountAutoPresetDlg final : public CCountPreset<CCountAutoPresetDlg, CountAutoSave> {
 public:
  CCountAutoPresetDlg(ProfileStore* profile, QWidget* parent) : CCountPreset(profile, kCountAutoPresetStorage, parent) {}
};
class CCountOptionsPresetDlg final : public CCountPreset<CCountOptionsPresetDlg, CountOptionsSave> {
 public:
  CCountOptionsPresetDlg(ProfileStore* profile, QWidget* parent)
      : CCountPreset(profile, kCountOptionPresetStorage, parent) {}
};

// Runs a management dialog modally with the view's updates flag cleared; true on OK
// (the profile then holds its list: the caller loads its own list again).
bool RunCountPresetManagement(CCountPresetDialog& dialog, PopupCleanupView* updates);

// Runs the management dialog of `list`'s kind; after OK `list` is loaded again from the
// profile, after Cancel it is as it was.
template <class Save>
bool ManageCountPresets(CCountPresetDialog& dialog, PopupCleanupView* updates, const ProfileStore* profile,
                        const CountPresetStorage& at, std::vector<Save>& list) {
  if (!RunCountPresetManagement(dialog, updates)) return false;
  list.clear();
  LoadCountPresets(profile, at, list);
  return true;
}

// Saves a new preset made by `make` from the entered name and stores the whole list;
// nothing when the list is full or the name dialog is cancelled.
template <class Save>
bool SaveCountPreset(QWidget* parent, PopupCleanupView* updates, ProfileStore* profile, const CountPresetStorage& at,
                     std::vector<Save>& list, const QString& proposedName,
                     const std::function<Save(const QString& name)>& make) {
  if (list.size() >= size_t(kMaxCountPresets)) return false;
  const std::optional<QString> name = AskCountPresetName(parent, updates, proposedName, CountPresetNames(list), false);
  if (!name) return false;
  list.push_back(make(*name));
  StoreCountPresets(profile, at, list);
  return true;
}

}  // namespace kestrix
