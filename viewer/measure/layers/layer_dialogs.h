// Naming layers and showing or hiding several at once: the name dialog in layer
// mode, the new-layer and rename commands, and the Show/Hide dialog's working copy.
#pragma once

#include <functional>
#include <vector>

#include "name_dlg.h"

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

}  // namespace kestrix
