#include "open_image_views.h"

#include <QVariant>

#include <algorithm>

#include "recent_file_list.h"

namespace kestrix {
namespace {

OpenImageViews* current_views = nullptr;

}  // namespace

OpenImageViews* OpenImageViews::Current() { return current_views; }
void OpenImageViews::SetCurrent(OpenImageViews* views) { current_views = views; }

bool OpenImageViews::RegisterView(QWidget* view, int type) {
  const bool listed = type == kImageViewType || type == kSerViewType || type == kLiveStitchViewType ||
                      type == kLiveFocusStackViewType;
  if (!view || !listed) return false;
  views_.push_back({view, type});
  return true;
}

void OpenImageViews::UnregisterView(QWidget* view) {
  std::erase_if(views_, [view](const Entry& e) { return e.view == view; });
  // A listener may remove itself (a comparison window that closes).
  std::vector<ViewGone> listeners;
  for (const auto& [id, listener] : listeners_) listeners.push_back(listener);
  for (const ViewGone& listener : listeners) listener(view);
}

std::vector<QWidget*> OpenImageViews::Views() const {
  std::vector<QWidget*> views;
  views.reserve(views_.size());
  for (const Entry& e : views_) views.push_back(e.view);
  return views;
}

int OpenImageViews::TypeOf(const QWidget* view) const {
  for (const Entry& e : views_)
    if (e.view == view) return e.type;
  return -1;
}

QWidget* OpenImageViews::FindShowing(const QString& path) const {
  if (path.isEmpty()) return nullptr;
  for (const Entry& e : views_)
    if (e.view->property("path").toString().compare(path, Qt::CaseInsensitive) == 0) return e.view;
  return nullptr;
}

void OpenImageViews::FileRead(const QString& path) {
  if (recent_ && !path.isEmpty()) recent_->Add(path.toStdString());
}

int OpenImageViews::AddViewGoneListener(ViewGone listener) {
  const int id = next_listener_++;
  listeners_[id] = std::move(listener);
  return id;
}

void OpenImageViews::RemoveViewGoneListener(int id) { listeners_.erase(id); }

}  // namespace kestrix
