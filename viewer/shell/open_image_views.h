// The application's list of open image views: views of types 0 (image), 3 (SER), 4
// (live stitching) and 5 (live focus stacking), in creation order. A view joins when it
// is made and leaves through UnregisterView when it goes; live views (types 1 and 2)
// never stand in it. A view shows its path or title in its "path" property. The
// thumbnail and comparison views forget a view that goes through their listeners.
// User-interface thread only.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <map>
#include <vector>

namespace kestrix {

class RecentFileListEx;

inline constexpr int kImageViewType = 0;
inline constexpr int kLiveViewType = 1;
inline constexpr int kSiblingLiveViewType = 2;
inline constexpr int kSerViewType = 3;
inline constexpr int kLiveStitchViewType = 4;
inline constexpr int kLiveFocusStackViewType = 5;

class OpenImageViews {
 public:
  // `recent` (not owned, may be null) gets the paths views have read.
  explicit OpenImageViews(RecentFileListEx* recent = nullptr) : recent_(recent) {}

  // The list the views of this process join (null when there is none).
  static OpenImageViews* Current();
  static void SetCurrent(OpenImageViews* views);

  // False for the types that never stand in the list.
  bool RegisterView(QWidget* view, int type);
  // Every occurrence of the view leaves the list; then each listener forgets it.
  void UnregisterView(QWidget* view);
  std::vector<QWidget*> Views() const;
  int TypeOf(const QWidget* view) const;  // -1: not in the list
  // The view whose path equals `path` without regard to case, or null.
  QWidget* FindShowing(const QString& path) const;

  // A view read its file: the path enters the recent-file list.
  void FileRead(const QString& path);

  using ViewGone = std::function<void(QWidget* view)>;
  int AddViewGoneListener(ViewGone listener);
  void RemoveViewGoneListener(int id);

 private:
  struct Entry {
    QWidget* view;
    int type;
  };
  RecentFileListEx* recent_;
  std::vector<Entry> views_;
  std::map<int, ViewGone> listeners_;
  int next_listener_ = 1;
};

}  // namespace kestrix
