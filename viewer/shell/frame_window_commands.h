// Window commands the main frame hosts beside its own: Escape toggles full screen
// (with a one-button bar to leave it), the zoom box's requests to the active view, the cancel-mode message 1144 to every window
// when the frame loses the activation, the focus-stacking outcome message 1933, and
// the fit-zoom and active-tab questions the views ask.
#pragma once
#include <QEvent>
#include <QObject>
#include <QString>
#include <QPointer>

#include "fit_zoom.h"
#include "zoom_text.h"

class QToolBar;
class QWidget;

namespace kestrix {

class CMainFrame;
class TabGroupArea;

inline constexpr int kCancelModeMessage = 1144;
inline constexpr int kFocusStackingOutcome = 1933;

// Message 1933: a focus-stacking run's outcome code and, for some codes, a file name
// (the event owns it).
class FocusStackingOutcomeEvent : public QEvent {
 public:
  FocusStackingOutcomeEvent(int code, QString file)
      : QEvent(QEvent::Type(kFocusStackingOutcome)), code(code), file(std::move(file)) {}
  const int code;
  const QString file;
};

// The zoom the toolbar's zoom box asks for, sent to the active child frame for its view:
// a fit code (-1 width, -2 height, -3 whole image) or the ratio numerator / 1000.
class ZoomRequestEvent : public QEvent {
 public:
  explicit ZoomRequestEvent(ZoomRequest request) : QEvent(EventType()), request(request) {}
  static QEvent::Type EventType();
  const ZoomRequest request;
};

class FrameWindowCommands : public QObject {
  Q_OBJECT
 public:
  explicit FrameWindowCommands(CMainFrame* frame);

  // The bar shown in full-screen mode (null outside it).
  QToolBar* full_screen_bar() const { return full_screen_bar_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FollowFullScreen();
  void SendCancelMode();

  CMainFrame* frame_;
  QPointer<QToolBar> full_screen_bar_;
};

// True when the view's child frame is the front tab of its tab group.
bool IsViewInActiveTab(const TabGroupArea* tabs, const QWidget* view);

// The fit zoom of a picture in the frame's tab-group area.
FitRatio CalcFitZoom(const CMainFrame* frame, int picture_width, int picture_height, bool allow_twentieth);

}  // namespace kestrix
