/*
 * Builds the image window around one view and keeps its children in step with it. The constructor
 * makes the view, then the rulers and the controls the kind calls for, and connects the view's
 * zoom and origin signals to both rulers. Sizes go through RecalcLayout, which runs at
 * construction, on resize and when the slider is first wanted. Playback commands act on the engine
 * handle in liveSource and then refresh the buttons. Messages from the user range pass the outside
 * handlers before the frame answers them itself, and closing is decided in QueryClose unless a
 * message has waived the question.
 */
#include "view/scope_frame.h"

#include <QCloseEvent>
#include <QLabel>
#include <QToolBar>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "foundation/screen_dpi.h"
#include "foundation/toolbar_ex.h"
#include "xlate_qt.h"
#include "view/live_geometry.h"

namespace kestrix {

// Serves both as the button state and as the guard before a speed change, so the speed stays
// within -4..4: at 4 faster is refused and slower still allowed. Commands that do not change speed
// by a step are always enabled.
bool PlaybackSpeedCommandEnabled(int command, int speed) {
  switch (command) {
    case 31591: return speed > -4;
    case 31592: return speed < 4;
    default: return true;
  }
}

int SliderPosition(int64_t position, int64_t duration) {
  if (duration <= 0) return 0;
  // Positions count 100 ns: a few minutes already exceed 32 bits.
  const auto scaled = static_cast<__int128>(std::clamp<int64_t>(position, 0, duration)) * 100;
  // Adding half the duration rounds to the nearest step: position 2 of 3 gives (200 + 1) / 3 = 67,
  // where plain division would give 66.
  return int((scaled + duration / 2) / duration);
}

QString UnitPaneText(bool live, bool scaled, const QString& unitName, const QString& pixelUnitName, int exponent) {
  if (!scaled) return pixelUnitName;
  const int magnitude = std::abs(exponent);
  // Small steps show the bare unit. With exponent -3 an image frame goes on to write "mm 1/1000",
  // while a live frame stops here with "mm".
  if (magnitude < (live ? 4 : 3)) return unitName;
  qint64 power = 1;
  // The cap at 18 keeps the product inside 64 signed bits, as 10^19 no longer fits.
  for (int i = 0; i < magnitude && i < 18; ++i) power *= 10;
  return exponent > 0 ? QStringLiteral("%1 x%2").arg(unitName).arg(power)
                      : QStringLiteral("%1 1/%2").arg(unitName).arg(power);
}

// Scales with the screen and rounds to the nearest pixel: 20 at 96 DPI, 30 at 144.
int CScopeFrame::RulerThickness() { return MulDiv(20, ScreenDpiY, 96); }
int CScopeFrame::SliderHeight() { return MulDiv(20, ScreenDpiY, 96); }

CScopeFrame::CScopeFrame(unsigned kind, QWidget* parent, ViewServices* services, ViewMaker makeView)
    : QWidget(parent), kind_(kind) {
  // Live rulers take their scale from the shared live geometry, so it is reset before anything of
  // the new frame can read it.
  if (IsLiveKind(kind)) ResetLiveGeometry();
  // The view is made first and goes first.
  view_ = makeView ? makeView(this, kind) : std::make_unique<CScopeView>(this, kind, services);
  view_->setObjectName(QStringLiteral("59651"));
  // A ruler looks for the view among the frame's direct children while it is being constructed.
  // Made before the view, it would find none and would never show the pointer or the grid markers.
  horizontalRuler_ = new CScopeRuler(CScopeRuler::kHorizontal, this);
  verticalRuler_ = new CScopeRuler(CScopeRuler::kVertical, this);
  if (kind == kPlaybackKind) {
    statusPanel_ = new QLabel(this);
    statusPanel_->setObjectName(QStringLiteral("59655"));
    toolBar_ = new CMFCToolBarEx(QString(), this);
    toolBar_->setObjectName(QStringLiteral("59654"));
    toolBar_->SetOwner(this);
    static const TooltipTextEntry kTexts[] = {{kCmdPlaybackSlower, "ids_pbslow"}, {kCmdPlaybackFaster, "ids_pbfast"},
                                              {kCmdPlayPause, "ids_pause"},       {kCmdPlaybackNormal, "ids_pb11"},
                                              {kCmdPlaybackStep, "ids_pbstep"},   {0, nullptr}};
    std::vector<QAction*> buttons;
    // The entry with command 0 ends the table and must stay last.
    for (const TooltipTextEntry* t = kTexts; t->commandId != 0; ++t) {
      auto* action = new QAction(xlate_qstring(t->key), this);
      action->setObjectName(QString::number(t->commandId));
      const int command = int(t->commandId);
      connect(action, &QAction::triggered, this, [this, command] { OnPlaybackCommand(command); });
      buttons.push_back(action);
    }
    toolBar_->LoadToolBarWithTexts(buttons, true, kTexts);
  }
  if (kind == kPlaybackKind || kind == kSerKind) {
    slider_ = new QSlider(Qt::Horizontal, this);
    slider_->setObjectName(QStringLiteral("59653"));
    // Fits the percentage from SliderPosition; ShowSlider replaces it with 1..count. The slider
    // stays hidden until ShowSlider is called.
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
  // Comes last because the layout uses the view and both rulers without testing for null.
  RecalcLayout();
}

// The live source goes first (it stops the engine that draws into the view),
// then the view, then the frame's children.
CScopeFrame::~CScopeFrame() {
  liveHolder_.reset();
  // The view is also a Qt child of the frame. Deleting it here takes it off the child list, so the
  // QWidget destructor deletes only the children that remain.
  view_.reset();
}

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
  // Kinds without a given control pass null here. A control that gets no place keeps its old
  // geometry and is only hidden, so it can return on a later resize.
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
  // The view scrolls, so its picture is painted on the viewport; updating the view widget itself
  // would not redraw it.
  view_->viewport()->update();
}

void CScopeFrame::ShowSlider(int count) {
  if (!slider_) return;
  slider_->setRange(1, count);
  // Remembers the wish to show the slider apart from its visibility, which a small window may take
  // away. RecalcLayout reads it to bring the slider back once there is room.
  slider_->setProperty("kxShown", true);
  RecalcLayout();
}

int32_t CScopeFrame::GetExposureState(int32_t* exposure, int32_t* gain, int32_t* autoExposure) const {
  // The caller's values go in as the starting state and are written back whatever the result, so
  // all three pointers must be valid and the values initialised.
  ExposureState state{*exposure, *gain, *autoExposure};
  const int32_t hr = ReadExposureState(liveSource, state);
  *exposure = state.exposure;
  *gain = state.gain;
  *autoExposure = state.autoExposure;
  return hr;
}

QToolBar* CScopeFrame::PlaybackToolBar() const { return toolBar_; }

QAction* CScopeFrame::PlaybackAction(int command) const {
  if (!toolBar_) return nullptr;
  for (QAction* action : toolBar_->actions()) {
    if (int(CommandIdOf(action)) == command) return action;
  }
  return nullptr;
}

void CScopeFrame::UpdateSliderPos() {
  if (!slider_) return;
  int64_t duration = 0;
  // Starting duration at 0 also covers a call that fails without writing it. In each of these
  // cases the slider stays where it is.
  if (vgrab_get_seek(liveSource.engine, &duration) == 0 || duration == 0) return;
  int64_t position = 0;
  if (vgrab_get_pos(liveSource.engine, &position) < 0) return;
  slider_->setValue(SliderPosition(position, duration));
}

void CScopeFrame::OnPlaybackCommand(int command) {
  HVgrab h = liveSource.engine;
  int32_t speed = 0;
  switch (command) {
    case kCmdPlaybackSlower:
    case kCmdPlaybackFaster:
      // The speed is read afresh because the button's state may be older than the engine's speed.
      // If the read fails, nothing is changed.
      if (vgrab_get_speed(h, &speed) >= 0 && PlaybackSpeedCommandEnabled(command, speed)) {
        vgrab_put_speed(h, command == kCmdPlaybackSlower ? speed - 1 : speed + 1);
      }
      break;
    case kCmdPlaybackNormal: vgrab_put_speed(h, 0); break;
    case kCmdPlaybackStep:
      if (updateStatusText) updateStatusText();
      UpdateSliderPos();
      vgrab_step(h);
      vgrap_update_state(h, 2);
      break;
    case kCmdPlayPause:
      if (playPause) playPause();
      break;
    default: return;
  }
  UpdatePlaybackCommands();
}

void CScopeFrame::UpdatePlaybackCommands() {
  if (!toolBar_) return;
  int32_t speed = 0;
  // An unreadable speed counts as normal, which leaves both speed buttons enabled.
  if (vgrab_get_speed(liveSource.engine, &speed) < 0) speed = 0;
  for (int command : {kCmdPlaybackSlower, kCmdPlaybackFaster}) {
    if (QAction* action = PlaybackAction(command)) action->setEnabled(PlaybackSpeedCommandEnabled(command, speed));
  }
  if (QAction* action = PlaybackAction(kCmdPlayPause)) action->setEnabled(bool(playPause));
}

bool CScopeFrame::QueryClose() {
  // A busy picture refuses before the prompt, so the user is not asked about a close that cannot
  // happen.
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
  // The constructor leaves the button states alone, and playPause can only be assigned after it,
  // so showing the frame is where they are brought up to date.
  UpdatePlaybackCommands();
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
  // extraEvents has the first say, then the live source; an event that either takes goes no
  // further. The rest reach customEvent through QWidget::event.
  if (extraEvents && event->type() >= QEvent::User && extraEvents(event)) return true;
  if (liveHolder_ && event->type() >= QEvent::User && liveHolder_->OnFrameMessage(event)) return true;
  return QWidget::event(event);
}

void CScopeFrame::customEvent(QEvent* event) {
  switch (int(event->type())) {
    case kCloseWithoutAskingMessage:
      // Must be set before close(), which calls closeEvent before it returns.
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
