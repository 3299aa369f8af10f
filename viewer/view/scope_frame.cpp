#include "view/scope_frame.h"

#include <QCloseEvent>
#include <QLabel>
#include <QToolBar>
#include <cstdlib>

#include "foundation/screen_dpi.h"
#include "view/live_geometry.h"

namespace kestrix {

bool PlaybackSpeedCommandEnabled(int command, int speed) {
  switch (command) {
    case 31591: return speed > -4;
    case 31592: return speed < 4;
    default: return true;
  }
}

QString UnitPaneText(bool live, bool scaled, const QString& unitName, const QString& pixelUnitName, int exponent) {
  if (!scaled) return pixelUnitName;
  const int magnitude = std::abs(exponent);
  if (magnitude < (live ? 4 : 3)) return unitName;
  qint64 power = 1;
  for (int i = 0; i < magnitude && i < 18; ++i) power *= 10;
  return exponent > 0 ? QStringLiteral("%1 x%2").arg(unitName).arg(power)
                      : QStringLiteral("%1 1/%2").arg(unitName).arg(power);
}

int CScopeFrame::RulerThickness() { return MulDiv(20, ScreenDpiY, 96); }
int CScopeFrame::SliderHeight() { return MulDiv(20, ScreenDpiY, 96); }

CScopeFrame::CScopeFrame(unsigned kind, QWidget* parent, ViewServices* services, ViewMaker makeView)
    : QWidget(parent), kind_(kind) {
  if (IsLiveKind(kind)) ResetLiveGeometry();
  // The view is made first and goes first.
  view_ = makeView ? makeView(this, kind) : std::make_unique<CScopeView>(this, kind, services);
  view_->setObjectName(QStringLiteral("59651"));
  horizontalRuler_ = new CScopeRuler(CScopeRuler::kHorizontal, this);
  verticalRuler_ = new CScopeRuler(CScopeRuler::kVertical, this);
  if (kind == kPlaybackKind) {
    statusPanel_ = new QLabel(this);
    statusPanel_->setObjectName(QStringLiteral("59655"));
    toolBar_ = new QToolBar(this);
    toolBar_->setObjectName(QStringLiteral("59654"));
  }
  if (kind == kPlaybackKind || kind == kSerKind) {
    slider_ = new QSlider(Qt::Horizontal, this);
    slider_->setObjectName(QStringLiteral("59653"));
    slider_->setRange(0, 100);
    slider_->setPageStep(10);
    slider_->hide();
  }
  connect(view_.get(), &CScopeView::ZoomChanged, this, [this](int n, int d) {
    horizontalRuler_->SetZoom({n, d});
    verticalRuler_->SetZoom({n, d});
  });
  connect(view_.get(), &CScopeView::RulerOffsetChanged, this, [this](int x, int y) {
    horizontalRuler_->SetOrigin({x, y});
    verticalRuler_->SetOrigin({x, y});
  });
  RecalcLayout();
}

// The view goes first, then the frame's children.
CScopeFrame::~CScopeFrame() { view_.reset(); }

void CScopeFrame::RecalcLayout() {
  FrameLayoutInput in{.clientWidth = width(), .clientHeight = height(), .rulerThickness = RulerThickness(),
                      .sliderHeight = SliderHeight(), .hasSlider = slider_ != nullptr,
                      .hasToolBar = toolBar_ != nullptr, .hasStatusPanel = statusPanel_ != nullptr};
  if (toolBar_) {
    const QSize size = toolBar_->sizeHint();
    in.toolBarWidth = size.width();
    in.toolBarHeight = size.height();
  }
  const FrameLayout l = ComputeFrameLayout(in);
  const auto place = [](QWidget* w, const LayoutRect& r) { w->setGeometry(r.x, r.y, r.width, r.height); };
  const auto placeOptional = [&](QWidget* w, const PlacedRect& r) {
    if (!w) return;
    if (r.placed) place(w, r.rect);
    // A slider shown by ShowSlider stays hidden while there is no room for it.
    w->setVisible(r.placed && (w != slider_ || w->property("kxShown").toBool()));
  };
  place(horizontalRuler_, l.horizontalRuler);
  place(verticalRuler_, l.verticalRuler);
  place(view_.get(), l.view);
  placeOptional(toolBar_, l.toolBar);
  placeOptional(statusPanel_, l.statusPanel);
  placeOptional(slider_, l.slider);
}

void CScopeFrame::SetRulerScale(double resolution) {
  horizontalRuler_->SetResolution(resolution);
  verticalRuler_->SetResolution(resolution);
}

void CScopeFrame::RepaintRulersAndView() {
  horizontalRuler_->update();
  verticalRuler_->update();
  view_->viewport()->update();
}

void CScopeFrame::ShowSlider(int count) {
  if (!slider_) return;
  slider_->setRange(1, count);
  slider_->setProperty("kxShown", true);
  RecalcLayout();
}

bool CScopeFrame::QueryClose() {
  if (busyLock) return false;
  return savePrompt ? savePrompt() : true;
}

void CScopeFrame::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  RecalcLayout();
}

// A frame becomes the current tab of its group by being shown.
void CScopeFrame::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  view_->OnActivateView();
}

void CScopeFrame::closeEvent(QCloseEvent* event) {
  if (closeWithoutAsking_ || QueryClose()) {
    event->accept();
  } else {
    event->ignore();
  }
}

bool CScopeFrame::event(QEvent* event) {
  if (extraEvents && event->type() >= QEvent::User && extraEvents(event)) return true;
  return QWidget::event(event);
}

void CScopeFrame::customEvent(QEvent* event) {
  switch (int(event->type())) {
    case kCloseWithoutAskingMessage:
      closeWithoutAsking_ = true;
      close();
      break;
    case kRepaintRulersAndViewMessage:
    case kMeasurementBroadcastMessage:
      RepaintRulersAndView();
      break;
    default: QWidget::customEvent(event); break;
  }
}

}  // namespace kestrix
