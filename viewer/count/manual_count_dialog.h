#pragma once
// The manual counting dialog: one modeless window in the program that follows the
// active image view. While it is attached to a view it holds that view's classes and
// marks (moved, not copied) and hands them back when it lets go; the view routes its
// clicks to the marking and erasing rules and draws the marks through it.

#include <QDialog>
#include <QIcon>
#include <QPointer>
#include <QPushButton>

#include <vector>

#include "count_auto_dialog.h"
#include "manual_count.h"
#include "manual_count_presets.h"
#include "view/view_services.h"

class ProfileStore;
class QCheckBox;
class QPainter;

namespace kestrix {

class CCountManualListCtrl;
class CScopeView;

// The "Erase" button: each click toggles its check state once and runs the command.
class CMFCButtonCountManualErase final : public QPushButton {
  Q_OBJECT
 public:
  explicit CMFCButtonCountManualErase(QWidget* parent);
};

class CCountManualDlg final : public QDialog {
  Q_OBJECT
 public:
  // Takes the view's list (an empty one receives the default definitions) and reads
  // "CountManual" "showSeq".
  CCountManualDlg(CScopeView* view, ManualCountList& viewClasses, ProfileStore* profile);
  ~CCountManualDlg() override;

  // Translates, lays out the columns, loads the presets and fills the rows; the first
  // show runs it.
  void OnInitDialog();

  CScopeView* View() const { return view_; }
  // Hands the classes back to the present view and takes `view`'s; nothing when it is
  // the present one.
  void SetView(CScopeView* view, ManualCountList& viewClasses);
  // The classes and marks go back to the view, their definitions become the defaults.
  void StoreClassesInView();
  void RefillList();

  ManualCountList& Classes() { return state_.classes; }
  const ManualCountList& Classes() const { return state_.classes; }
  ManualCount* State() { return &state_; }
  int CurrentClass() const { return state_.currentClass; }
  bool EraseMode() const { return state_.eraseMode; }
  bool ShowSequence() const { return showSequence_; }
  const std::vector<CountManualSaveV2>& Presets() const { return presets_; }

  // The user picks a current class in the list (-1: none); picking one ends erase mode.
  void ChooseCurrentClass(int row);
  void SetEraseMode(bool on);
  void SetShowSequence(bool on);
  // A new class at the end of the list becomes the current one.
  void AddClass(const QString& name, uint32_t colour, int size, int shape);
  // "Add...": the class editor with the next class's proposed colour.
  void OnAdd();
  // An Export menu command; nothing without classes.
  void OnExportCommand(int command);
  void OnDelete();
  void OnReset();
  void OnPresetMenu(int command);

  // The marks of the attached view at `zoom`, numbered while "Show the sequence" is on.
  void DrawMarks(QPainter& painter, ZoomRatio zoom, int fontWeight, int sizePercent) const;

  QPushButton* Button(int id) const;
  QCheckBox* SequenceBox() const { return sequence_; }
  CCountManualListCtrl* List() const { return list_; }
  CCountPresetMenuButton* PresetButton() const { return presetButton_; }
  PopupCleanupView* UpdatesFlag() { return &updates_; }
  // The attached view and the list redraw after a change of the marks or classes.
  void RepaintView();
  void UpdateButtons();

 protected:
  void showEvent(QShowEvent* event) override;
  void reject() override;

 private:
  void TakeList(ManualCountList& viewClasses);

  QPointer<CScopeView> view_;
  ManualCountList* viewClasses_ = nullptr;  // where the classes go back to
  ViewUpdatesFlag updates_;
  ProfileStore* profile_;
  ManualCount state_;
  bool showSequence_ = false;
  bool initialised_ = false;
  std::vector<CountManualSaveV2> presets_;
  QIcon eraseOn_, eraseOff_;
  CCountManualListCtrl* list_ = nullptr;
  CMFCButtonCountManualErase* erase_ = nullptr;
  QCheckBox* sequence_ = nullptr;
  CCountPresetMenuButton* presetButton_ = nullptr;
};

// The program's one manual counting dialog; null while none is open.
CCountManualDlg* ManualCountDialog();

// The view hooks of manual counting: "&Manual..." opens the dialog on the view, the
// dialog follows the activated view, clicks go to its rules, its marks are painted,
// closing a view's tool windows closes it. `profile` holds "CountManual".
void InstallManualCountHooks(ViewServices& views, ProfileStore* profile);

}  // namespace kestrix
