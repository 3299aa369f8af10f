#include "result_pictures.h"

#include <QCoreApplication>

#include "main_frame.h"
#include "open_documents.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

ResultView* ViewOf(QWidget* widget) { return dynamic_cast<ResultView*>(widget); }

// The view of a new child frame: the frame itself or the first of its widgets that is one.
QWidget* ViewInFrame(QWidget* frame) {
  if (!frame) return nullptr;
  if (ViewOf(frame)) return frame;
  for (QWidget* w : frame->findChildren<QWidget*>())
    if (ViewOf(w)) return w;
  return nullptr;
}

// The view of the list whose window is the target, or null.
QWidget* TargetView(const CMainFrame* frame, const QWidget* target) {
  if (!target) return nullptr;
  for (QWidget* view : OpenResultViews(frame))
    if (view == target) return view;
  return nullptr;
}

// Copies the result under its lock, when it has one.
Dib CopyResult(const CompositeRecord& record) {
  if (!record.lock) return record.result.clone();
  std::lock_guard<std::mutex> hold(*record.lock);
  return record.result.clone();
}

void MarkOutput(QWidget* view, bool on) {
  ResultView* v = ViewOf(view);
  v->SetCompositeOutput(on);
  v->SetCompositeRefresh(!on);
}

class ResultMessages : public QObject {
 public:
  explicit ResultMessages(CMainFrame* frame) : QObject(frame), frame_(frame) { frame->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != frame_) return false;
    if (int(event->type()) == kStackingResultMessage) {
      OpenStackingResult(frame_, *static_cast<StackingResultEvent*>(event));
      return true;
    }
    if (int(event->type()) == kCompositeResultMessage) {
      auto* e = static_cast<CompositeResultEvent*>(event);
      if (e->record) HandleCompositeResult(frame_, *e->record, e->action);
      return true;
    }
    return false;
  }

 private:
  CMainFrame* frame_;
};

}  // namespace

std::vector<QWidget*> OpenResultViews(const CMainFrame* frame) {
  std::vector<QWidget*> views;
  for (QWidget* child : frame->TabGroups()->Children())
    if (QWidget* view = ViewInFrame(child)) views.push_back(view);
  return views;
}

QWidget* FrameOfView(const CMainFrame* frame, const QWidget* view) {
  for (QWidget* child : frame->TabGroups()->Children())
    if (child == view || child->isAncestorOf(view)) return child;
  return nullptr;
}

bool OpenStackingResult(CMainFrame* frame, StackingResultEvent& result) {
  NewFrameOptions options;
  options.captured = result.captured;
  options.pixel_scale = result.pixel_scale;
  options.activate = true;
  // On failure the picture stays in the event, which frees it.
  return OpenDibInNewFrame(frame, result.dib, std::move(options)) != nullptr;
}

int HandleCompositeResult(CMainFrame* frame, CompositeRecord& record, int64_t action) {
  switch (action) {
    case kCompositeNewResult: {
      if (!record.result) return -1;
      if (QWidget* view = TargetView(frame, record.target)) {
        {
          std::unique_lock<std::mutex> hold;
          if (record.lock) hold = std::unique_lock<std::mutex>(*record.lock);
          ViewOf(view)->TakeCompositePicture(record.result);
        }
        ViewOf(view)->SetPixelScale(record.pixel_scale);
        ViewOf(view)->SetCompositeOutput(true);
        return 0;
      }
      Dib copy = CopyResult(record);
      NewFrameOptions options;
      options.activate = true;
      options.path = xlate_qstring("ids_comp");
      options.pixel_scale = record.lock ? record.pixel_scale : 0;
      QWidget* child = OpenDibInNewFrame(frame, copy, std::move(options));
      QWidget* view = ViewInFrame(child);
      if (!view) return 0;  // the copy went with the refused frame, or the frame has no view
      if (!record.lock) ViewOf(view)->SetPixelScale(record.pixel_scale);
      MarkOutput(view, true);
      record.target = view;
      return 0;
    }
    case kCompositeCloseOutput:
      if (QWidget* view = TargetView(frame, record.target)) {
        MarkOutput(view, false);
        view->update();
        if (QWidget* child = FrameOfView(frame, view)) {
          FrameMessage close(kCloseCompositeFrameMessage, 0);
          QCoreApplication::sendEvent(child, &close);
        }
      }
      return 0;
    case kCompositeOpenCopy: {
      if (!record.result) return -1;
      Dib copy = CopyResult(record);
      NewFrameOptions options;
      options.activate = true;
      options.pixel_scale = record.pixel_scale;
      OpenDibInNewFrame(frame, copy, std::move(options));
      return 0;
    }
    case kCompositeClearMarks:
      for (QWidget* view : OpenResultViews(frame)) {
        MarkOutput(view, false);
        view->update();
      }
      return 0;
    default:
      return 0;
  }
}

void RefreshOtherCompareViews(const CMainFrame* frame, const QWidget* view) {
  for (QWidget* other : OpenResultViews(frame))
    if (other != view) ViewOf(other)->RefreshComparison();
}

void HandleResultMessages(CMainFrame* frame) { new ResultMessages(frame); }

}  // namespace kestrix
