#pragma once
// An image view with a picture of discs, segmented by pixwork, with the count result
// pane and the automatic counting hooks installed; a recorder of the dialog's
// segmentation calls (each call still goes to pixwork) and of the re-segmentation
// requests posted to the dialog.
#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "count_auto_dialog.h"
#include "count_auto_list.h"
#include "count_pane_fixture.h"
#include "view/segmentation_display.h"

namespace kestrix::testing {

inline CountClass MethodClass(const char* name, int32_t method) {
  CountClass c;
  c.name = QString::fromUtf8(name);
  c.param.method = method;
  return c;
}

// What the dialog handed to the library, call by call.
struct SegmentationRecord {
  std::vector<std::string> calls;
  std::vector<SegmClassParam> params;
  std::vector<SegmClassLimits> limits;
  int32_t count = -1;
  bool nullArrays = false;
  int32_t deleted = -1;
  static SegmentationRecord*& Current() {
    static SegmentationRecord* current = nullptr;
    return current;
  }
  static int32_t Pro(void* h, BITMAPINFOHEADER* d, int32_t n, const SegmClassParam* p, const SegmClassLimits* l) {
    SegmentationRecord& r = *Current();
    r.calls.push_back("pro");
    r.count = n;
    r.nullArrays = !p && !l;
    r.params.assign(p, p + (p ? n : 0));
    r.limits.assign(l, l + (l ? n : 0));
    return pxop_segm_pro(h, d, n, p, l);
  }
  static int32_t Del(void* h, BITMAPINFOHEADER* d, int32_t index) {
    Current()->calls.push_back("del");
    Current()->deleted = index;
    return pxop_segm_del(h, d, index);
  }
  static int32_t Outimg(void* h, BITMAPINFOHEADER* d) {
    Current()->calls.push_back("outimg");
    return pxop_segm_outimg(h, d);
  }
  SegmentationRecord() {
    Current() = this;
    TheSegmentationCalls() = {Pro, Del, Outimg};
  }
  ~SegmentationRecord() {
    TheSegmentationCalls() = {};
    Current() = nullptr;
  }
  SegmentationRecord(const SegmentationRecord&) = delete;
  SegmentationRecord& operator=(const SegmentationRecord&) = delete;
  int Runs() const { return int(std::count(calls.begin(), calls.end(), "pro")); }
};

// The words of the requests posted to a dialog, seen before the dialog handles them.
struct RequestWords : QObject {
  std::vector<int> words;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == EventResegment) words.push_back(static_cast<ResegmentEvent*>(event)->Word());
    return false;
  }
};

// Lets posted work run, including what that work posts in turn.
inline void Settle() {
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

// The pane's view with no classes; each run of the window reloads the pane.
struct AutoFixture : PaneFixture {
  int reloads = 0;

  explicit AutoFixture(Dib picture = DiscsPicture({{30, 30}, {80, 30}, {150, 100}}, {{40, 110}}))
      : PaneFixture(std::move(picture)) {
    Classes().clear();
    CountAutoServices s;
    s.profile = &profile;
    s.global = &global;
    s.reloadResultPane = [this] {
      ++reloads;
      list()->LoadSegmentationResult();
    };
    InstallCountAutoHooks(services, s);
    services.counting.pointCountPane(view);
  }
  ~AutoFixture() {
    // The views go while the hooks they call are still there.
    for (CScopeView* v : views) {
      delete v;
      DropViewCountClasses(v);
    }
    TheCountAutoServices() = {};
  }
  // Another image view in the same frame.
  CScopeView* MakeView(Dib picture) {
    auto* v = new CScopeView(frame.get(), kImageKind, &services);
    v->resize(kWidth, kHeight);
    v->SetPicture(std::move(picture));
    views.push_back(v);
    return v;
  }
  // The view's Auto... command; the dialog it opened, shown.
  CCountAutoDlg* Open(CScopeView* on = nullptr) {
    CScopeView* v = on ? on : view;
    EXPECT_TRUE(RunSegmentationCommand(*v, kCmdAutoCount));
    CCountAutoDlg* d = AutoCountDialog(v);
    if (d) d->setAttribute(Qt::WA_DontShowOnScreen);
    QApplication::processEvents();
    return d;
  }
  CountClassList& Classes(CScopeView* on = nullptr) { return ViewCountClasses(on ? on : view); }
  std::vector<uint8_t> Pixels() const { return fixtures::Pixels(view->Picture()); }
  std::vector<QString> Names() {
    std::vector<QString> names;
    for (const CountClass& c : Classes()) names.push_back(c.name);
    return names;
  }

  std::vector<CScopeView*> views;  // made by MakeView
};

}  // namespace kestrix::testing
