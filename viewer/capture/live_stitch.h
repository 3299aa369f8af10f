#pragma once
// The live stitching window's view: the frames of the running camera are placed into
// one growing canvas by pixwork's live stitcher while the user moves the specimen. The
// view shows the visible part of the canvas (read from the stitcher at screen scale,
// half a frame around it, only when stale), draws the camera's current frame where the
// stitcher placed it, frames it in the match state's colour and follows it. When
// stitching stops the stitched canvas becomes the view's picture and the window is an
// ordinary image window.
//
// The engine side (hook, in-flight count, callbacks, stop) is LiveStitchSession's; this
// class owns it and handles its news on the user-interface thread.
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "capture/live_stitch_session.h"
#include "imaging/dib.h"
#include "vgrab/vgrab.h"
#include "view/scope_view.h"

class ProfileStore;

namespace kestrix {

class CScopeFrame;

// Messages of the view: scroll to the frame, a progress record, a failure code.
inline constexpr int kStitchScrollMessage = 1130;
inline constexpr int kStitchProgressMessage = 1931;
inline constexpr int kStitchFailedMessage = 1932;
inline constexpr int kCmdStitchFreeze = 31246;
// The camera pane's activity bit while live stitching runs.
inline constexpr uint32_t kActivityLiveStitching = 0x400;

// The match state's colour (1 green, 3 red, 2 and 4 yellow); false for other states,
// which draw no rectangle and no text.
bool StitchMatchColour(int32_t match, uint32_t* rgb);

// One direction of the scroll that follows the frame (screen pixels): `client` the
// client size, `canvas` the canvas size, `frame` the frame size and `place` its
// leading edge in canvas pixels, `current` the scroll position. With `centre` (the
// "ScrollMode" setting) the frame is centred; without it only when it left the view.
int StitchScrollTarget(int client, int canvas, int frame, int place, int current, ZoomRatio zoom, bool centre);

// The canvas part inside the client area (canvas pixels), one direction: start and
// length.
struct StitchSpan {
  int start = 0;
  int length = 0;
};
StitchSpan StitchVisibleSpan(int client, int canvas, int scroll, ZoomRatio zoom);

// One direction of the part of the region buffer to render again when `changed` (a
// span of canvas pixels counted from the region's start, widened here by one pixel for
// the resampling edges) of a region of `region` canvas pixels shown in `buffer` buffer
// pixels changed. The part is widened to whole resampling periods (a period: `buffer`
// / gcd buffer pixels covering `region` / gcd canvas pixels), so that rendering it alone
// weighs the same canvas pixels as rendering the whole buffer. Empty when outside.
struct StitchPartSpan {
  StitchSpan buffer;  // buffer pixels
  StitchSpan canvas;  // canvas pixels, from the region's start
};
StitchPartSpan StitchChangedPart(int region, int buffer, StitchSpan changed);

// The settings the view reads.
struct StitchSettings {
  bool scrollMode = false;  // "Stitch" "ScrollMode", from start-up
  int background = 0;       // "Stitch" "Background", from start-up
};

// The camera window the view stitches.
struct StitchLiveSource {
  HVgrab engine = nullptr;
  bool globalShutter = false;  // a camera of the camera library with a global shutter
};

// What the view needs of the rest of the program.
struct StitchViewHooks {
  StitchEngineCalls calls;  // pixwork's stitcher with its frame entry from start-up
  // The camera pane's activity bit 0x400 on or off.
  std::function<void(bool on)> activity;
  // The state icon of status pane 151.
  std::function<void(int32_t match)> statusIcon;
  // Stitching stopped: the program's follow-up (the window becomes an image window).
  std::function<void()> stopped;
};

class CStitchView : public CScopeView {
  Q_OBJECT
 public:
  CStitchView(CScopeFrame* frame, StitchLiveSource source, StitchSettings settings, StitchViewHooks hooks,
              ViewServices* services = nullptr);
  ~CStitchView() override;

  // Title, zoom to fit two frames, the frame hook, a first scroll.
  void OnInitialUpdate();
  // Ends stitching (once); with keep the stitched canvas becomes the picture.
  void StopStitch(bool keep);
  bool IsStitching() const { return session_.Stitching(); }
  void SetStoppedHook(std::function<void()> stopped) { hooks_.stopped = std::move(stopped); }

  bool HasImage() const override;
  bool ShowsZoom() const override { return IsStitching() || CScopeView::ShowsZoom(); }
  bool IsEditable() const override;
  bool DrawsPicture() const override;
  bool NeedsBufferedPaint() const override;
  void OnScrolled(bool forced) override;

  void OnFreeze();
  bool FreezeEnabled() const { return IsStitching(); }
  bool FreezeChecked() const { return !(IsStitching() && session_.Live()); }
  // The close question: no frame is fed while it is asked.
  bool QueryCloseWith(const std::function<bool()>& ask);

  const StitchProgress& Progress() const { return progress_; }
  int32_t FrameWidth() const { return frameWidth_; }
  int32_t FrameHeight() const { return frameHeight_; }
  int32_t CanvasWidth() const { return canvasWidth_; }
  int32_t CanvasHeight() const { return canvasHeight_; }
  // The canvas part in the region buffer (canvas pixels), and whether it is stale.
  QRect RegionRect() const { return regionRect_; }
  bool RegionStale() const { return regionStale_; }
  // Times the region, or the part of it a placed frame changed, was read from the
  // stitcher.
  int RegionReads() const { return regionReads_; }
  // The region at screen scale, bottom-up.
  const Dib& RegionBuffer() const { return region_; }
  // The frame's rectangle in client coordinates.
  QRect FrameRect() const;
  LiveStitchSession& Session() { return session_; }

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void OnProgress(const StitchProgress& progress);
  void OnFailed(int32_t code);
  void ScrollToFrame();
  void ApplyCanvasLayout();
  QPoint CanvasOrigin() const;
  void PrepareRegion();
  void ReadChangedPart();
  void DrawFrame(QPainter& painter);

  StitchLiveSource source_;
  StitchSettings settings_;
  StitchViewHooks hooks_;
  int32_t frameWidth_ = 0;
  int32_t frameHeight_ = 0;
  int32_t canvasWidth_ = 0;
  int32_t canvasHeight_ = 0;
  StitchProgress progress_;
  int32_t lastScrollX_ = 0;
  int32_t lastScrollY_ = 0;
  bool regionStale_ = true;
  QRect visibleRect_;
  QRect regionRect_;
  QRect changedRect_;  // canvas pixels placed frames wrote since the last read
  Dib region_;
  int regionReads_ = 0;
  bool autoCrop_ = true;
  std::atomic<bool> repaintPosted_{false};
  LiveStitchSession session_;  // last: its news reaches the members above
};

// The program's current live stitching view (null: none). Set when a view is made,
// cleared when it goes and by TakeCurrentLiveStitchView.
CStitchView* CurrentLiveStitchView();
// Answers the current view and clears the pointer (the command that stops it).
CStitchView* TakeCurrentLiveStitchView();

}  // namespace kestrix
