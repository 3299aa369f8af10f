#include "layer_dialogs.h"

#include <QLineEdit>

#include "layer.h"
#include "layer_container.h"
#include "message_box_sink.h"
#include "mobj.h"
#include "xlate_qt.h"

namespace kestrix {

QString LayerBackgroundText() { return xlate_qstring("ids_layerbackground"); }

bool RefusedSameName(const CLayerContainer& container, const CLayer* self, const QString& name, QWidget* parent) {
  if (name.isEmpty()) return false;
  bool clash = name == LayerBackgroundText();
  for (const auto& layer : container.layers) clash = clash || (layer.get() != self && layer->name == name);
  return clash && !AskYesNoBox(parent, xlate_qstring("ids_layersamename"), MessageIcon::Question);
}

CLayerNameDlg::CLayerNameDlg(CLayerContainer* container, CLayer* l, QWidget* parent)
    : CNameDlg(l != nullptr ? l->name : QString(), kMaxNameLength, 0, parent), layer(l), container_(container) {}

std::function<int(CLayerNameDlg&)>& CLayerNameDlg::Runner() {
  static std::function<int(CLayerNameDlg&)> runner = [](CLayerNameDlg& d) { return d.DoModal(); };
  return runner;
}

void CLayerNameDlg::OnOK() {
  ReadTrimmedName();
  if (layer != nullptr && container_ != nullptr) {
    if (name != layer->name && !RefusedSameName(*container_, layer, name, this)) layer->name = name;
    container_->CallChanged();
    container_->Redraw();
  }
  CloseWithOk();
}

bool NewLayerCommand(LayerServices& services, QWidget* parent) {
  CLayerContainer* c = services.active;
  if (c == nullptr) return false;
  CLayerNameDlg dialog(c, nullptr, parent);
  if (CLayerNameDlg::Runner()(dialog) != IDOK) return false;
  if (RefusedSameName(*c, nullptr, dialog.name, parent)) return false;
  c->AddLayer(dialog.name);
  c->CallChanged();
  c->Redraw();
  return true;
}

bool RenameLayerCommand(CLayerContainer& container, QWidget* parent, int index) {
  if (index < 0 || size_t(index) >= container.layers.size()) return false;
  CLayerNameDlg dialog(&container, container.layers[size_t(index)].get(), parent);
  if (CLayerNameDlg::Runner()(dialog) != IDOK) return false;
  int32_t at = index;
  NotifyMeasurementPanes(container, kLayerAddedEvent, &at);
  return true;
}

LayerVisibilityDraft::LayerVisibilityDraft(CLayerContainer& container) : container_(container) {
  for (const auto& layer : container.layers) visible_.push_back(layer->bVisible);
}

bool LayerVisibilityDraft::Toggle(int index) {
  if (index < 0 || size_t(index) >= visible_.size() || index == container_.currentIndex) return false;
  visible_[size_t(index)] = visible_[size_t(index)] != 0 ? 0 : 1;
  return true;
}

void LayerVisibilityDraft::Apply() {
  for (size_t i = 0; i < visible_.size() && i < container_.layers.size(); ++i) {
    if (int(i) == container_.currentIndex) continue;
    container_.layers[i]->bVisible = visible_[i];
    container_.Redraw();
    container_.CallChanged();
    int32_t at = int32_t(i);
    NotifyMeasurementPanes(container_, kLayerVisibilityEvent, &at);
  }
}

}  // namespace kestrix
