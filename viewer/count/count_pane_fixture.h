/*
 * Draws a grey picture with red and blue discs, shows it in a view, and docks a count pane whose
 * outside effects are answered by the fixture's own fields. Run segments the picture with a class
 * list, points the pane at the view and loads the result into the list. The callbacks capture the
 * fixture by address and read its fields when called, so a test can change global, separator or
 * nextSettings between steps. Text, Items, Click and Enabled then look at or drive the pane.
 */
#pragma once
// A count result pane over a real image view whose segmentation is pixwork's, as the
// program makes them; the tests run classes over the view as the counting window does.
#include <QDockWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QHeaderView>

#include <memory>
#include <optional>

#include "count_result_pane.h"
#include "imaging/dib_fixtures.h"
#include "profile_store.h"
#include "view/scope_view.h"
#include "view/view_services.h"

namespace kestrix {

inline constexpr int kWidth = 200, kHeight = 150;

// Grey, with red discs (radius 6) at the given centres and blue ones; rows as shown.
inline Dib DiscsPicture(const std::vector<QPoint>& red, const std::vector<QPoint>& blue) {
  Dib d = fixtures::Rgb24Filled(kWidth, kHeight, 128, 128, 128);
  auto disc = [&](QPoint c, uint8_t b, uint8_t g, uint8_t r) {
    // The square around the centre is cut to a disc by comparing squared distances with 6 * 6 =
    // 36. Nothing clips to the picture, so a centre needs x in 6..193 and y in 6..143.
    for (int y = c.y() - 6; y <= c.y() + 6; ++y)
      for (int x = c.x() - 6; x <= c.x() + 6; ++x)
        if ((x - c.x()) * (x - c.x()) + (y - c.y()) * (y - c.y()) <= 36) {
          // Bottom-up rows: the shown row y = 30 is stored as row 150 - 1 - 30 = 119.
          fixtures::SetByte(d, x, kHeight - 1 - y, 0, b);
          fixtures::SetByte(d, x, kHeight - 1 - y, 1, g);
          fixtures::SetByte(d, x, kHeight - 1 - y, 2, r);
        }
  };
  for (QPoint p : red) disc(p, 0, 0, 255);
  for (QPoint p : blue) disc(p, 255, 0, 0);
  return d;
}

inline CountClass RangeClass(const char* name, ColorRange range) {
  CountClass c;
  c.name = QString::fromUtf8(name);
  c.param.method = MethodRgbHistogram;
  c.param.range = range;
  return c;
}
// The order is rmin, rmax, gmin, gmax, bmin, bmax. The grey background, 128 in each channel, lies
// outside both ranges.
inline const ColorRange kRed{200, 255, 0, 50, 0, 50};
inline const ColorRange kBlue{0, 50, 0, 50, 200, 255};

struct PaneFixture {
  ViewServices services;
  MemoryProfileStore profile;
  CountGlobalOptions global;
  std::unique_ptr<QWidget> frame = std::make_unique<QWidget>();
  CScopeView* view = nullptr;
  QDockWidget dock;
  CCountResultPane* pane = nullptr;
  QChar separator = QLatin1Char('.');
  std::vector<QUrl> opened;
  bool launcherAnswers = true;
  QTemporaryDir temp;

  explicit PaneFixture(Dib picture = DiscsPicture({{30, 30}, {80, 30}, {150, 100}}, {{40, 110}})) {
    services.imageInterp = 0;
    services.counting.segmentationInit = [this](const Dib& p) {
      // Read from global at each start of a segmentation, so a changed option takes effect with
      // the next one. The native pointer travels as a 64-bit integer and is cast back in
      // segmentationFini.
      const int32_t options[4] = {global.scene, global.os, global.withholes, global.border};
      return int64_t(reinterpret_cast<intptr_t>(pxop_segm_init(&p.header(), options)));
    };
    services.counting.segmentationFini = [](int64_t h) { pxop_segm_fini(reinterpret_cast<void*>(intptr_t(h))); };
    services.handOn.instanceFolder = [this] { return temp.path(); };
    CountPaneServices ps;
    ps.profile = &profile;
    ps.global = &global;
    ps.separator = [this] { return separator; };
    ps.openUrl = [this](const QUrl& url) {
      opened.push_back(url);
      return launcherAnswers;
    };
    ps.runGlobalSettings = [this](QWidget*, CountGlobalOptions& g) {
      // An empty nextSettings plays a cancelled dialog: false, with g left as it was.
      if (!nextSettings) return false;
      g = *nextSettings;
      return true;
    };
    pane = InstallCountPane(&dock, ps, services);
    frame->setAttribute(Qt::WA_DontShowOnScreen);
    view = new CScopeView(frame.get(), kImageKind, &services);
    frame->resize(kWidth, kHeight);
    view->resize(kWidth, kHeight);
    frame->show();
    view->SetPicture(std::move(picture));
    ViewCountClasses(view) = {RangeClass("red", kRed), RangeClass("blue", kBlue)};
    dock.resize(600, 300);
    dock.setAttribute(Qt::WA_DontShowOnScreen);
    dock.show();
  }
  ~PaneFixture() {
    // A test that has cleared view skips this step.
    if (view) DropViewCountClasses(view);
  }

  // One full run over the view's classes (or `classes`), as the counting window does.
  void Run(const CountClassList* classes = nullptr) {
    const CountClassList& run = classes ? *classes : ViewCountClasses(view);
    std::vector<SegmClassParam> params;
    std::vector<SegmClassLimits> limits;
    for (const CountClass& c : run) {
      const ColorRange& r = c.param.range;
      // params and limits are parallel: entry i of both describes class i. Of c.extra only the
      // label colour goes in, so area or perimeter limits set on a class do not reach this run.
      params.push_back({c.param.enable, c.param.method, r.rmin, r.rmax, r.gmin, r.gmax, r.bmin, r.bmax, 0, 0, nullptr});
      limits.push_back({0, 0, 255, 0, kNoUpperLimit, 0, kNoUpperLimit, 0, c.extra.labelColor, 0});
    }
    view->BeginSegmentation();
    // On failure this returns from Run only; the calling test goes on.
    ASSERT_NE(view->Segmentation(), 0);
    pxop_segm_pro(reinterpret_cast<void*>(intptr_t(view->Segmentation())), &view->MutablePicture().header(),
                  int32_t(params.size()), params.data(), limits.data());
    services.counting.pointCountPane(view);
    list()->LoadSegmentationResult();
  }

  CMFCListCtrlCountResult* list() const { return pane->List(); }
  QString Text(int row, int column) const {
    const QTableWidgetItem* item = list()->item(row, column);
    return item ? item->text() : QString();
  }
  std::vector<int64_t> Items() const {
    std::vector<int64_t> out;
    // Unlike Text, this needs an item in column 0 of every row.
    for (int r = 0; r < list()->rowCount(); ++r) out.push_back(list()->item(r, 0)->data(Qt::UserRole).toLongLong());
    return out;
  }
  void Click(int column) { emit list()->horizontalHeader()->sectionClicked(column); }
  bool Enabled(int command) const { return pane->ToolBar()->Action(command)->isEnabled(); }

  std::optional<CountGlobalOptions> nextSettings;
};

}  // namespace kestrix
