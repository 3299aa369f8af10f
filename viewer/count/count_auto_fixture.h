#pragma once
// An image view with a picture of discs, segmented by pixwork, with the automatic
// counting hooks installed; a recorder of the dialog's segmentation calls (each call
// still goes to pixwork) and of the re-segmentation requests posted to the dialog.
#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "count_auto_dialog.h"
#include "count_auto_list.h"
#include "count_test_pictures.h"
#include "imaging/dib_fixtures.h"
#include "profile_store.h"
#include "view/scope_view.h"
#include "view/segmentation_display.h"
#include "view/view_services.h"

namespace kestrix::testing {

constexpr int kWidth = 160, kHeight = 120;

// Light grey with dark discs at the given centres and red ones where `red` says so.
inline Dib DiscsPicture(const std::vector<QPoint>& dark, const std::vector<QPoint>& red = {}) {
  Dib d = fixtures::Rgb24Filled(kWidth, kHeight, 200, 200, 200);
  for (QPoint p : dark) DrawDisc(d, p, 30, 30, 30);
  for (QPoint p : red) DrawDisc(d, p, 0, 0, 255);
  return d;
}

inline CountClass MethodClass(const char* name, int32_t method) {
  CountClass c;
  c.name = QString::fromUtf8(name);
  c.param.method = method;
  return c;
}
inline const ColorRange kRedRange{200, 255, 0, 50, 0, 50};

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

struct AutoFixture {
  ViewServices services;
  MemoryProfileStore profile;
  CountGlobalOptions global;
  std::unique_ptr<QWidget> frame = std::make_unique<QWidget>();
  CScopeView* view = nullptr;
  int reloads = 0;

  explicit AutoFixture(Dib picture = DiscsPicture({{30, 30}, {80, 30}, {120, 90}}, {{40, 90}})) {
    services.imageInterp = 0;
    services.counting.segmentationInit = [this](const Dib& p) {
      const int32_t options[4] = {global.scene, global.os, global.withholes, global.border};
      return int64_t(reinterpret_cast<intptr_t>(pxop_segm_init(&p.header(), options)));
    };
    services.counting.segmentationFini = [](int64_t h) { pxop_segm_fini(reinterpret_cast<void*>(intptr_t(h))); };
    CountAutoServices s;
    s.profile = &profile;
    s.global = &global;
    s.reloadResultPane = [this] { ++reloads; };
    InstallCountAutoHooks(services, s);
    view = MakeView(std::move(picture));
  }
  ~AutoFixture() {
    for (CScopeView* v : views) {
      delete v;
      DropViewCountClasses(v);
    }
    TheCountAutoServices() = {};
  }
  CScopeView* MakeView(Dib picture) {
    frame->setAttribute(Qt::WA_DontShowOnScreen);
    auto* v = new CScopeView(frame.get(), kImageKind, &services);
    frame->resize(kWidth, kHeight);
    v->resize(kWidth, kHeight);
    frame->show();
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

  std::vector<CScopeView*> views;
};

}  // namespace kestrix::testing
