#pragma once
// The colour composite's preset dialogs and the "Preset" menu: a new preset's name,
// the management dialog (rename, remove, import and export on its own copy of the
// list, stored on OK) and the commands the composite dialog runs from the menu.
#include <QString>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "composite_presets.h"
#include "name_dlg.h"
#include "resizable_dialog.h"

class ProfileStore;
class QMenu;
class QPushButton;
class QTableWidget;

namespace kestrix::composite {

// A preset's name: trailing white space dropped, cut to 63 characters; the initial
// name (when not empty) is accepted, any other preset's name of `presets` refused with
// "ids_errsamename" and the dialog stays open.
class CCompositeNameDlg : public CNameDlg {
  Q_OBJECT
 public:
  CCompositeNameDlg(const QString& initialName, const std::vector<CompositePreset>& presets,
                    QWidget* parent = nullptr);
  // Tests answer the dialog here; the program runs it modally.
  static std::function<int(CCompositeNameDlg&)>& Runner();

 protected:
  void OnOK() override;

 private:
  QString initial_;
  const std::vector<CompositePreset>& presets_;
};

// Template 1567 "Management": the presets (1-based number and name) with Rename...
// and Remove for exactly one selected row, Import... and Export... of ".ccp" files.
class CCompositeManDlg : public CResizableDialog {
  Q_OBJECT
 public:
  explicit CCompositeManDlg(std::vector<CompositePreset> presets, QWidget* parent = nullptr);
  static std::function<int(CCompositeManDlg&)>& Runner();
  // IDOK or IDCANCEL.
  int DoModal();
  // Translates the dialog, sets up the columns and fills the list; DoModal runs it.
  void OnInitDialog();
  void FillList();
  void OnRename();
  void OnRemove();
  void OnImport();
  void OnExport();

  // The file chosen for Import (false) or Export (true); empty: the file dialogs ask.
  std::function<QString(bool save)> chooseFile;
  std::vector<CompositePreset> presets;

  QTableWidget* List() const { return list_; }
  QPushButton* Button(int id) const;

 private:
  void UpdateButtons();
  int SelectedRow() const;

  QTableWidget* list_;
  bool initialised_ = false;
};

// The menu text of a preset: its name with each "&" doubled, so it shows as it is.
QString PresetMenuText(const std::string& name);

// The "Preset" menu (474) as its menu button shows it, each action's data its command
// id: "&Exposure && Gain" (checked with `applyExposure`) and a separator only in live
// mode with exposure control; "&Save..." enabled as CanSavePreset says;
// "&Management..."; a separator; one entry per preset (31481 + index), greyed where
// PresetLoadable says no. Reads only what the user-interface thread writes, so it takes
// no lock.
void FillCompositePresetMenu(QMenu& menu, const std::vector<CompositePreset>& presets, const CompositeScene& scene,
                             bool live, bool exposureControl, bool applyExposure);

// "&Save...": nothing at 32 presets or without a listed and enabled channel; else asks
// the name and on OK appends the scene's preset and stores the list. True when saved.
// `lock`: the live composite's mutex, taken while the scene is read (never while the
// name is asked); null in image mode.
bool SaveCompositePreset(std::vector<CompositePreset>& presets, const CompositeScene& scene, std::mutex* lock,
                         ProfileStore& profile, QWidget* parent);
// "&Management...": the management dialog over the stored list; its OK stores the
// edited list and answers true (the composite dialog then reloads its presets).
bool OpenPresetManager(ProfileStore& profile, QWidget* parent);

}  // namespace kestrix::composite
