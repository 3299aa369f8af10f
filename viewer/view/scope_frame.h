#pragma once
// The image window: a child frame holding one view, two rulers and, for
// playback and SER frames, a position slider (with a playback toolbar for
// playback). The frame lays its children out with ComputeFrameLayout, relays
// the view's ruler messages and decides whether it may close.

#include <QSlider>
#include <QWidget>
#include <functional>
#include <memory>

#include "view/exposure_state.h"
#include "view/frame_layout.h"
#include "view/scope_ruler.h"
#include "view/scope_view.h"

class CMFCToolBarEx;
class QAction;
class QLabel;
class QToolBar;

namespace kestrix {

// Message numbers the frame answers.
inline constexpr int kRepaintRulersAndViewMessage = 1136;
inline constexpr int kCloseWithoutAskingMessage = 1147;
inline constexpr int kMeasurementBroadcastMessage = 1230;

// Playback commands of the playback frame's toolbar.
inline constexpr int kCmdPlaybackSlower = 31591;
inline constexpr int kCmdPlaybackFaster = 31592;
inline constexpr int kCmdPlaybackNormal = 31593;
inline constexpr int kCmdPlaybackStep = 31594;
inline constexpr int kCmdPlayPause = 31597;

// Playback speed runs over -4..4; 31591 slower, 31592 faster, 31593 normal.
bool PlaybackSpeedCommandEnabled(int command, int speed);

// The slider position 0..100 of a playback position within a duration (100-ns units).
int SliderPosition(int64_t position, int64_t duration);

// The unit pane's text. `exponent` is the ruler step's power of ten; image
// frames add the multiplier from |e| >= 3, live frames from |e| >= 4.
// `scaled` is false when no calibrated non-pixel unit applies: the pixel unit's name.
QString UnitPaneText(bool live, bool scaled, const QString& unitName, const QString& pixelUnitName, int exponent);

// The live source a frame of kind 1 or 2 shows. The capture road makes it; the
// frame owns it, hands it the frame's messages and releases it (source first)
// before the view goes.
class LiveSourceHolder {
 public:
  virtual ~LiveSourceHolder() = default;
  // Answers whether it took the message.
  virtual bool OnFrameMessage(QEvent* event) = 0;
};

class CScopeFrame : public QWidget {
  Q_OBJECT
 public:
  // Makes the frame's view (a kind of view with more interfaces); empty: a CScopeView.
  using ViewMaker = std::function<std::unique_ptr<CScopeView>(CScopeFrame* frame, unsigned kind)>;
  CScopeFrame(unsigned kind, QWidget* parent = nullptr, ViewServices* services = nullptr, ViewMaker makeView = {});
  ~CScopeFrame() override;

  unsigned Kind() const { return kind_; }
  CScopeView* View() const { return view_.get(); }
  CScopeRuler* HorizontalRuler() const { return horizontalRuler_; }
  CScopeRuler* VerticalRuler() const { return verticalRuler_; }
  QSlider* Slider() const { return slider_; }
  QToolBar* PlaybackToolBar() const;
  // The toolbar's button of a playback command, or null.
  QAction* PlaybackAction(int command) const;

  // Layout metrics: ruler thickness and slider height (20 at 96 DPI).
  static int RulerThickness();
  static int SliderHeight();
  void RecalcLayout();

  void SetRulerScale(double resolution);
  void RepaintRulersAndView();
  void ShowSlider(int count);
  // The slider follows the playback position when the source can seek.
  void UpdateSliderPos();

  // The playback commands on the frame's engine handle, and their enabled states.
  void OnPlaybackCommand(int command);
  void UpdatePlaybackCommands();
  // Play and pause, and the status text a step refreshes (the live frame's).
  std::function<void()> playPause;
  std::function<void()> updateStatusText;

  // Whether the frame may close: the busy-picture refusal, then the view's save prompt.
  bool QueryClose();
  // The view's save prompt; empty: nothing to ask.
  std::function<bool()> savePrompt;
  // Messages of other parts of the program (opening a path, a picture for the
  // frame); answers whether it took the event.
  std::function<bool(QEvent*)> extraEvents;
  bool busyLock = false;

  // The live frame's capture source, filled when the frame starts it.
  LiveSourceRef liveSource;
  // Gives the frame its live source (frames of kind 1 and 2).
  void SetLiveSourceHolder(std::unique_ptr<LiveSourceHolder> holder) { liveHolder_ = std::move(holder); }
  LiveSourceHolder* LiveHolder() const { return liveHolder_.get(); }
  // The source's exposure (microseconds), gain and automatic flag; an HRESULT.
  int32_t GetExposureState(int32_t* exposure, int32_t* gain, int32_t* autoExposure) const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void customEvent(QEvent* event) override;
  bool event(QEvent* event) override;

 private:
  unsigned kind_;
  std::unique_ptr<CScopeView> view_;
  CScopeRuler* horizontalRuler_;
  CScopeRuler* verticalRuler_;
  QSlider* slider_ = nullptr;
  QLabel* statusPanel_ = nullptr;
  CMFCToolBarEx* toolBar_ = nullptr;
  bool closeWithoutAsking_ = false;
  std::unique_ptr<LiveSourceHolder> liveHolder_;
};

}  // namespace kestrix
