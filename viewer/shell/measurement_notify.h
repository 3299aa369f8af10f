// How measurement changes reach the windows: the measurement part calls
// OnMeasurementNotify with an event number and the view concerned (or null), and the
// display options page calls RefreshImageViews. User-interface thread only.
#pragma once

class QWidget;

namespace kestrix {

class CMainFrame;
class OpenImageViews;

inline constexpr int kMeasurementPaneMessage = 1231;
inline constexpr int kMeasurementPane = 535;

// Measurement events with a road of their own: one for the measurement pane, and the
// units table / current unit changes the whole frame follows.
inline constexpr int kMeasurementPaneEvent = 20;
inline constexpr int kUnitsTableChanged = 17;
inline constexpr int kCurrentUnitChanged = 18;

// What an image view does with a measurement event (the image view implements it).
class MeasurementListener {
 public:
  virtual ~MeasurementListener() = default;
  virtual void OnMeasurementChange(int event) = 0;
};

// A view that keeps a scaled copy of its picture for drawing (the image view implements it).
class CachedPictureView {
 public:
  virtual ~CachedPictureView() = default;
  virtual void DropImageCaches() = 0;
};

struct MeasurementNotifyContext {
  CMainFrame* frame = nullptr;
  const OpenImageViews* views = nullptr;  // the open image views
  QWidget* live_view = nullptr;           // the main frame's live view, or null
  bool auto_measure_pane = false;         // "Settings" "AutoMeasurePane"
};

// Event 20 goes to every window inside the measurement pane (1231); 17 and 18 to every
// window inside the main frame and then the frame (1230), sent at once; 10 and 15 ask
// for the measurement pane (1927, posted) when "AutoMeasurePane" is set; every event
// but those three then goes to its view when that view is open or is the live view.
void OnMeasurementNotify(const MeasurementNotifyContext& context, int event, QWidget* view);

// Each open image view drops its cached scaled picture and repaints.
void RefreshImageViews(const OpenImageViews& views);

}  // namespace kestrix
