#include "histogram_pane_holder.h"

#include <QDockWidget>
#include <QPointer>
#include <QVBoxLayout>

#include "histogram_pane.h"
#include "main_frame.h"
#include "view/scope_frame.h"
#include "view/scope_view.h"
#include "view/view_services.h"

namespace kestrix {

HistogramPaneHolder::HistogramPaneHolder(ImageSettings* settings, QWidget* parent)
    : QWidget(parent),
      pane_(new CHistogramPane(settings, this)),
      form_([](void* handle) { return std::make_unique<IcamHistogramCamera>(handle); }) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(pane_);
}

// The pane goes first: it shuts the camera's calls out before the form goes.
HistogramPaneHolder::~HistogramPaneHolder() {
  delete pane_;
}

void HistogramPaneHolder::AttachCamera(const LiveCameraInfo& camera) {
  if (camera.camera != nullptr && camera.kind == kOstrelCameraSource) {
    std::unique_ptr<HistogramCamera> form = form_(camera.camera);
    pane_->AttachCamera(form.get(), CHistogramPane::kCameraMode);
    camera_ = std::move(form);  // the previous one goes once the pane let it go
    return;
  }
  pane_->AttachCamera(nullptr, camera.kind);
  camera_.reset();
}

HistogramPaneHolder* InstallHistogramPane(CMainFrame* frame, ImageSettings* settings,
                                          ViewServices& services) {
  QDockWidget* dock = frame != nullptr ? frame->Pane(kHistogramPane) : nullptr;
  if (dock == nullptr) return nullptr;
  auto* holder = new HistogramPaneHolder(settings, dock);
  dock->setWidget(holder);
  CHistogramPane* pane = holder->Pane();
  // An image view's feed: a camera the pane still holds is let go first; a hidden
  // pane is only cleared. The pane is looked up at each call: views may outlive it.
  services.analysis.histogram = [](const HistogramFeed& feed) {
    CHistogramPane* pane = TheHistogramPane();
    if (pane == nullptr) return;
    if (pane->Camera() != nullptr) pane->AttachCamera(nullptr, 0);
    if (pane->IsPaneVisible())
      pane->SetImageHistogram(uint8_t(feed.bits), feed.grey, feed.bins);
    else
      pane->SetImageHistogram(0, false, {});
  };
  // Shown without a camera, the pane asks the active image window to refill it.
  // The tab area is asked only while it lives: the frame's own end hides the pane.
  pane->SetRefreshFromView([tabs = QPointer<TabGroupArea>(frame->TabGroups())] {
    if (tabs == nullptr) return;
    if (auto* child = qobject_cast<CScopeFrame*>(tabs->ActiveChild()))
      if (CScopeView* view = child->View()) view->UpdateHistogramPane(true);
  });
  return holder;
}

}  // namespace kestrix
