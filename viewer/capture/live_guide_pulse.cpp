// The live view's guide-pulse dialog (command 31402): one per view, asking the port
// of whatever source the view's frame runs each time it is used.
#include <QPointer>

#include <map>
#include <memory>

#include "capture/live_frame.h"
#include "capture/st4_dialog.h"
#include "view/scope_view.h"
#include "view/view_services.h"

namespace kestrix {

namespace {

// The frame's source may stop and start again while the dialog stays open.
class ViewSt4Port final : public St4Port {
 public:
  explicit ViewSt4Port(CScopeView* view) : view_(view) {}
  std::optional<int32_t> State() override { return Port()->State(); }
  bool Guide(uint32_t direction, uint32_t milliseconds) override { return Port()->Guide(direction, milliseconds); }

 private:
  std::unique_ptr<St4Port> Port() const {
    const LiveFrameSource* source = view_ ? LiveSourceOfView(view_) : nullptr;
    return EngineSt4Port(source != nullptr ? source->Engine() : nullptr);
  }
  QPointer<CScopeView> view_;
};

struct GuideWindow {
  std::unique_ptr<ViewSt4Port> port;
  CSt4Dlg* dialog = nullptr;
};

// User-interface thread only. An entry goes when its dialog is destroyed (Cancel, the
// command again, or the view going), after the dialog's last use of the port.
std::map<const CScopeView*, GuideWindow>& Windows() {
  static std::map<const CScopeView*, GuideWindow> windows;
  return windows;
}

}  // namespace

bool LiveFrameSource::HasGuidePort() const {
  const ModelInfo* model = Model();
  return record_.kind == uint32_t(kSourceOstrel) && model != nullptr && (model->flag & kModelSt4Port) != 0;
}

CSt4Dlg* GuidePulseDialogOf(const CScopeView* view) {
  const auto it = Windows().find(view);
  return it != Windows().end() ? it->second.dialog : nullptr;
}

void CloseGuidePulse(CScopeView* view) {
  CSt4Dlg* dialog = GuidePulseDialogOf(view);
  // The command waits while the dialog's duration warning is up.
  if (dialog != nullptr && !dialog->ShowingMessage()) delete dialog;
}

void ToggleGuidePulse(CScopeView* view) {
  if (view == nullptr) return;
  if (GuidePulseDialogOf(view) != nullptr) {
    CloseGuidePulse(view);
    return;
  }
  GuideWindow window;
  window.port = std::make_unique<ViewSt4Port>(view);
  window.dialog = new CSt4Dlg(*window.port, view->Services().profile, view);
  window.dialog->setWindowFlag(Qt::Tool);
  QObject::connect(window.dialog, &QObject::destroyed, [view] { Windows().erase(view); });
  CSt4Dlg* dialog = window.dialog;
  Windows()[view] = std::move(window);
  dialog->show();
}

}  // namespace kestrix
