// Small camera dialogs for the tests: built from a template of the test, with the
// anchors the test gives, logging the base calls they receive.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <utility>
#include <vector>

#include "camera_base_dialog.h"
#include "ctrl_anchor_layout.h"
#include "dialog_template.h"

namespace kestrix::camera::testing {

class LoggingDlg : public CCameraBaseDlg {
 public:
  LoggingDlg(const CameraPaneState* state, const char* templateName,
             const std::vector<std::pair<int, int>>& anchors = {})
      : CCameraBaseDlg(state), name_(templateName) {
    for (const auto& [id, kind] : anchors) AddAnchor(id, kind);
  }
  const char* GetTemplateName() const override { return name_; }
  // A template of the test's own, found under its id before the program's table.
  void UseTemplate(const DialogTemplate* templ) { own_ = templ; }
  const DialogTemplate* FindTemplate(int id) const override {
    return own_ != nullptr && own_->id == id ? own_ : CCameraBaseDlg::FindTemplate(id);
  }
  void PrepareControls() override { Log(QStringLiteral("PrepareControls")); }
  void InitControls() override { Log(QStringLiteral("InitControls")); }
  void OnCameraAttached() override { Log(QStringLiteral("OnCameraAttached")); }
  void UpdateFromCamera() override { Log(QStringLiteral("UpdateFromCamera")); }
  void OnActivityChanged(bool on, uint32_t bits) override {
    Log(QStringLiteral("OnActivityChanged %1 0x%2").arg(on ? 1 : 0).arg(bits, 0, 16));
  }
  void OnSettingsLoaded(bool defaults) override {
    Log(QStringLiteral("OnSettingsLoaded %1").arg(defaults ? 1 : 0));
  }
  void OnPaneLayoutChanged() override { Log(QStringLiteral("OnPaneLayoutChanged")); }
  void RelayoutAnchors() override {
    ++layouts;
    CCameraBaseDlg::RelayoutAnchors();
  }

  // Each entry with what the dialog looked like at the call: its title (empty until
  // translated) and whether its anchors were captured.
  QStringList log;
  int layouts = 0;

 private:
  void Log(const QString& call) {
    log << QStringLiteral("%1 [%2|%3]")
               .arg(call, windowTitle(), anchorLayout().Ready() ? QStringLiteral("anchored")
                                                                : QStringLiteral("free"));
  }
  const char* name_;
  const DialogTemplate* own_ = nullptr;
};

inline AnchorRect RectOf(const QWidget& w) {
  return {w.x(), w.y(), w.x() + w.width(), w.y() + w.height()};
}

}  // namespace kestrix::camera::testing
