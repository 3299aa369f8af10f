// Naming layers and showing or hiding several at once: the name dialog in layer
// mode, the new-layer and rename commands, and the Show/Hide dialog's working copy.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "measure_type_dialogs.h"
#include "name_dlg.h"

class QComboBox;
class QTableWidget;

namespace kestrix {

class CLayer;
class CLayerContainer;
struct LayerServices;

// The text of the background row (the picture without a current layer).
QString LayerBackgroundText();

class CLayerNameDlg : public CNameDlg {
  Q_OBJECT
 public:
  // With a layer its name is edited and, on OK, applied; without, `name` is asked.
  CLayerNameDlg(CLayerContainer* container, CLayer* layer, QWidget* parent = nullptr);
  // Tests answer the dialog here; the program runs it modally.
  static std::function<int(CLayerNameDlg&)>& Runner();

  CLayer* layer;

 protected:
  void OnOK() override;

 private:
  CLayerContainer* container_;
};

// The name clashes with another layer of the container or with the background text,
// and the user did not accept it.
bool RefusedSameName(const CLayerContainer& container, const CLayer* self, const QString& name, QWidget* parent);

// New layer on the active container, named through the dialog; false when none made.
bool NewLayerCommand(LayerServices& services, QWidget* parent);
// Renames the layer at `index` through the dialog and tells the panes (5).
bool RenameLayerCommand(CLayerContainer& container, QWidget* parent, int index);

// The Show/Hide dialog's working copy of the layers' visibility.
class LayerVisibilityDraft {
 public:
  explicit LayerVisibilityDraft(CLayerContainer& container);
  // The current layer's entry cannot be toggled; false then and for other rows.
  bool Toggle(int index);
  bool Visible(int index) const { return visible_[size_t(index)] != 0; }
  // OK: every layer but the current one takes its entry (7 for each).
  void Apply();

 private:
  CLayerContainer& container_;
  std::vector<uint32_t> visible_;
};

// One layer chosen from the combo box 1143: the current-layer dialog (the background
// text, then every layer; the current one chosen to begin with) and the remove-layer
// dialog (every layer, the first chosen). `chosen` is the combo box's index after OK,
// -1 before.
class LayerChoiceDlg : public MeasureDialog {
  Q_OBJECT
 public:
  QComboBox* Combo() const { return combo_; }
  void accept() override;
  int32_t chosen = -1;

 protected:
  LayerChoiceDlg(const char* templateName, const QString& caption, bool withBackground, CLayerContainer& container,
                 QWidget* parent);
  void InitControls() override;

 private:
  CLayerContainer& container_;
  QComboBox* combo_;
  bool withBackground_;
};

class CLayerCurrentDlg final : public LayerChoiceDlg {
  Q_OBJECT
 public:
  explicit CLayerCurrentDlg(CLayerContainer& container, QWidget* parent = nullptr);
  // The layer index of the choice: -1 for the background or no choice.
  int32_t LayerIndex() const { return chosen > 0 ? chosen - 1 : -1; }
  static std::function<int(CLayerCurrentDlg&)>& Runner();
};

class CLayerDeleteDlg final : public LayerChoiceDlg {
  Q_OBJECT
 public:
  explicit CLayerDeleteDlg(CLayerContainer& container, QWidget* parent = nullptr);
  static std::function<int(CLayerDeleteDlg&)>& Runner();
};

// Show/Hide: one row per layer (number, visibility box, name) over a working copy
// that OK applies. A click on a row's box, or a double click elsewhere on the row,
// toggles it; the current layer's stays.
class CLayerManageDlg final : public MeasureDialog {
  Q_OBJECT
 public:
  explicit CLayerManageDlg(CLayerContainer& container, QWidget* parent = nullptr);
  QTableWidget* List() const { return list_; }
  const LayerVisibilityDraft& Draft() const { return draft_; }
  // The row's entry toggled and the row shown anew; false when it cannot change.
  bool ToggleRow(int row);
  void accept() override;
  static std::function<int(CLayerManageDlg&)>& Runner();

 protected:
  void InitControls() override;

 private:
  void ShowRow(int row);
  CLayerContainer& container_;
  LayerVisibilityDraft draft_;
  QTableWidget* list_;
};

// The view's Layer commands: each runs its dialog on the container. Current makes
// the chosen layer current and Remove removes it (asking): false when cancelled or
// nothing changed. Show/Hide applies the rows: false when cancelled.
bool CurrentLayerDialogCommand(CLayerContainer& container, QWidget* parent);
bool RemoveLayerDialogCommand(CLayerContainer& container, QWidget* parent);
bool ShowHideLayersCommand(CLayerContainer& container, QWidget* parent);

}  // namespace kestrix
