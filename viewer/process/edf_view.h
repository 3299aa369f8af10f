#pragma once
// The live focus-stacking window's view: the frames of the running camera are fused
// by the processing library's live engine while the user turns the focus, the fused
// picture grows in the view and the camera's own picture runs in a small inset in one
// corner, which the user can drag to another corner. When live stacking stops (the
// command again, the camera window closing, an engine failure) the window stays as an
// ordinary image window holding the fused picture.
//
// The engine side (hook, in-flight count, stop) is LiveEdfController's; this class
// owns it, reads results on the user-interface thread and draws.
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "imaging/dib.h"
#include "live_edf_controller.h"
#include "pixwork/pixwork.h"
#include "vgrab/vgrab.h"
#include "view/scope_view.h"

class ProfileStore;
class QPen;

namespace kestrix {

class CScopeFrame;

// Messages of the view: a fused result is ready, the engine failed (code in the
// event), the inset size was changed in the preferences.
inline constexpr int kEdfResultReadyMessage = 1931;
inline constexpr int kEdfFailedMessage = 1933;
inline constexpr int kEdfInsetSizeMessage = 1934;
inline constexpr int kCmdEdfFreeze = 31246;
// The camera pane's activity bit while live focus stacking runs.
inline constexpr uint32_t kActivityLiveFocusStacking = 0x800;

// Profile values of section "EDF".
// "Pos": 0 becomes 1 (bottom-left), 1..4 stay, any other value 4 (top-right).
int32_t EdfInsetCornerOfPos(int pos);
// "Size": the inset's width in percent of the client width.
int32_t EdfInsetPercentOfSize(int size);
int32_t GetEdfInsetPercent(const ProfileStore* profile);
// The inset of `corner` (1 bottom-left, 2 bottom-right, 3 top-left, 4 top-right) in a
// client rectangle: `percent` of its width, the live picture's aspect.
RECT EdfInsetRect(const RECT& client, int corner, int percent, int32_t liveWidth, int32_t liveHeight);

// The camera window the view fuses.
struct EdfLiveSource {
  HVgrab engine = nullptr;
  // A 24-bit (or 48-bit) picture of the current frame; empty when there is none.
  std::function<Dib()> grab;
  // A camera of the camera library whose model is monochrome.
  bool monochrome = false;
};

// What the view needs of the rest of the program.
struct EdfViewHooks {
  PixworkFrameFeed feed = nullptr;  // the live engine's push entry from start-up
  // The camera pane's activity bit 0x800 on or off.
  std::function<void(bool on)> activity;
  // Live stacking stopped: the program's follow-up (the open-images strip with
  // `show`, the status bar when the window is active).
  std::function<void(bool show)> stopped;
};

class CEdfView : public CScopeView {
  Q_OBJECT
 public:
  // Starts the engine with "EDF" "Method", grabs the first picture and, with "EDF"
  // "Res", takes the live picture's calibration; the view is the program's current
  // live focus-stacking view.
  CEdfView(CScopeFrame* frame, EdfLiveSource source, EdfViewHooks hooks, ViewServices* services = nullptr);
  ~CEdfView() override;

  // Title, zoom to fit, the first picture (and with it the frame hook).
  void OnInitialUpdate();
  // Stops live stacking (once): the fused picture stays and the window is an image
  // window from then on; "EDF" "Pos" keeps the inset's corner.
  void StopEdf(bool show);
  bool IsLive() const { return controller_.Live(); }
  // The program's follow-up of a stop, when it can be given only once the window exists.
  void SetStoppedHook(std::function<void(bool show)> stopped) { hooks_.stopped = std::move(stopped); }

  // Image commands wait until live stacking has stopped.
  bool IsEditable() const override;
  bool NeedsBufferedPaint() const override;

  // Freeze: frames stop going to the engine while the inset keeps running.
  void OnFreeze();
  bool FreezeEnabled() const { return IsLive(); }
  bool FreezeChecked() const { return !IsLive() || !controller_.Running(); }

  // The close question: no frame is fused while it is asked.
  bool QueryCloseWith(const std::function<bool()>& ask);

  int InsetCorner() const { return insetCorner_; }
  int InsetPercent() const { return insetPercent_; }
  int HoverCorner() const { return hoverCorner_; }
  bool Dragging() const { return dragging_; }
  RECT GetInsetRect(int corner) const;
  // The inset rectangle while live, with its corner (0 and empty otherwise).
  int GetOverlayExcludeRect(RECT* rect) const;

  LiveEdfController& Controller() { return controller_; }
  HVgrab SourceEngine() const { return IsLive() ? source_.engine : nullptr; }

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void OnResultReady();
  void OnEngineFailed(int32_t code);
  void DrawInset(QPainter& painter);
  int CornerAt(QPoint client) const;
  void EndDrag(bool keep);

  EdfLiveSource source_;
  EdfViewHooks hooks_;
  bool dragging_ = false;
  int hoverCorner_ = 0;
  int insetCorner_ = 1;
  int insetPercent_ = 25;
  std::unique_ptr<QPen> pen_;  // made on first use
  Dib first_;                  // the grabbed picture until the initial update
  std::atomic<bool> framePosted_{false};
  LiveEdfController controller_;  // last: its events reach the members above
};

// The program's current live focus-stacking view (null: none). Set when a view is
// made, cleared when it goes and by TakeCurrentLiveEdfView.
CEdfView* CurrentLiveEdfView();
// Answers the current view and clears the pointer (the command that stops it).
CEdfView* TakeCurrentLiveEdfView();

}  // namespace kestrix
