#pragma once
// The operations that change the live geometry record (region of interest,
// digital and engine binning, rotation, resolution) and the mapping of
// rectangles between the camera's orientation and the displayed one. They run on
// the user-interface thread; the camera, the engine and the view are reached
// through the seams below, so the order of their calls is what a test sees.
// Every change of the record is published at once for the engine thread's hooks.

#include <cstdint>
#include <optional>
#include <string>

#include "imaging/dib.h"
#include "view/exposure_state.h"
#include "view/live_geometry.h"
#include "vgrab/vgrab.h"

namespace kestrix {

// A rectangle in floating point (left, top, right, bottom).
struct LiveRectF {
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;
  friend bool operator==(const LiveRectF&, const LiveRectF&) = default;
};

// How the camera turns its picture before the view shows it.
struct LiveOrientation {
  bool horizontalFlip = false;
  bool verticalFlip = false;
  int32_t rotation = 0;  // 0, 90, 180, 270; any other value turns nothing
};

// The engine calls the writers make on the live frame's engine handle.
class LiveEngineCalls {
 public:
  virtual ~LiveEngineCalls() = default;
  virtual int32_t PutSize(int32_t width, int32_t height) = 0;
  virtual int32_t PutRoi(int32_t x, int32_t y, int32_t width, int32_t height) = 0;
  virtual int32_t GetRoi(int32_t* x, int32_t* y, int32_t* width, int32_t* height) = 0;
  virtual int32_t PutBin(int32_t bin) = 0;
  virtual int32_t PutEsize(int32_t index, int32_t still) = 0;
  virtual int32_t GetFlip() = 0;  // bit 0 horizontal, bit 1 vertical
  virtual int32_t VideoSize(int32_t* width, int32_t* height) = 0;
  virtual int32_t StillSize(int32_t* width, int32_t* height) = 0;
  virtual int32_t GetFbs(int32_t id, int32_t* value) = 0;
  virtual int32_t GetHis(int32_t id, int32_t* value) = 0;
};

// The same calls on a real engine handle.
class VgrabLiveEngineCalls final : public LiveEngineCalls {
 public:
  explicit VgrabLiveEngineCalls(HVgrab engine) : engine_(engine) {}
  int32_t PutSize(int32_t width, int32_t height) override;
  int32_t PutRoi(int32_t x, int32_t y, int32_t width, int32_t height) override;
  int32_t GetRoi(int32_t* x, int32_t* y, int32_t* width, int32_t* height) override;
  int32_t PutBin(int32_t bin) override;
  int32_t PutEsize(int32_t index, int32_t still) override;
  int32_t GetFlip() override;
  int32_t VideoSize(int32_t* width, int32_t* height) override;
  int32_t StillSize(int32_t* width, int32_t* height) override;
  int32_t GetFbs(int32_t id, int32_t* value) override;
  int32_t GetHis(int32_t id, int32_t* value) override;

 private:
  HVgrab engine_;
};

// What a geometry change asks of the live view and its frame.
class LiveGeometryView {
 public:
  virtual ~LiveGeometryView() = default;
  // Drops view state a new shown size invalidates (selection, dialogs, drawing objects).
  virtual void ResetLiveViewState() = 0;
  virtual void LoadLiveAreas() = 0;
  virtual void UpdateLiveLayout() = 0;
  // The frame hands the new scale to the engine's overlay.
  virtual void UpdateLiveScale() = 0;
  // The measurement drawing context takes the view's zoom and is laid out anew.
  virtual void CopyZoomToDrawContext() = 0;
  // The layer container's calibration for the live picture: the calibration
  // scaled by numerator / denominator (skipped in the astronomy edition).
  virtual void SetLayerResolutionFor(int32_t numerator, int32_t denominator) = 0;
  virtual void ReleaseDrawingDevice() = 0;
  virtual void TakeFocus() = 0;
  // An error box with the text of a language key.
  virtual void ShowError(const std::string& key) = 0;
  // A Varnix camera's object is read again from the engine (frame and camera panel).
  virtual void RereadVarnixCamera() = 0;
};

// The live frame as the writers see it.
struct LiveGeometryLink {
  LiveGeometry& geometry;
  const LiveSourceRef& source;
  LiveEngineCalls& engine;
  LiveGeometryView& view;
};

// Digital binning (option 23) and rotation (option 24) of an Ostrel camera.
inline constexpr uint32_t kOptionDigitalBinning = 23;
inline constexpr uint32_t kOptionRotation = 24;

// Maps a rectangle from the camera's orientation to the displayed one
// (direction 0) or back (direction 1).
LiveRectF MapLiveRect(const LiveGeometry& g, const LiveOrientation& o, const LiveRectF& in, int direction);
// The orientation MapLiveRect uses for the link's camera (none for kinds that
// report none).
LiveOrientation ReadMapOrientation(const LiveGeometryLink& link);

// The view's region selection (displayed live picture coordinates) in full video
// coordinates, with even edges; none when smaller than the camera allows.
std::optional<RECT> SelectionToSensorRoi(const LiveGeometryLink& link, const LiveRectF& selection);

// The region fields from values: on unless they cover the whole video.
void SetLiveRoiValues(LiveGeometry& g, int32_t width, int32_t height, int32_t x, int32_t y);
void ReadLiveRoiFromCamera(const LiveGeometryLink& link);

// The writers; each does nothing for a camera kind it does not serve.
void SetLiveRoi(const LiveGeometryLink& link, bool on, const LiveRectF& selection);
void ApplyLiveRoi(const LiveGeometryLink& link, const RECT& rect);
void SetLiveBinning(const LiveGeometryLink& link, int32_t value, bool force);
void SetLiveRotation(const LiveGeometryLink& link, int32_t angle, bool force);
// Message 1184: engine binning x by y.
void OnSetBinning(const LiveGeometryLink& link, int32_t x, int32_t y);
// Message 1153: a new live (still 0) or still (still 1) resolution index.
void OnSetResolution(const LiveGeometryLink& link, int32_t index, int32_t still);

// The calibration scale of the live picture: numerator and denominator that
// turn the full-sensor calibration into one per live picture pixel.
struct LiveScaleRatio {
  int32_t numerator = 0;
  int32_t denominator = 0;
};
LiveScaleRatio LiveScaleFor(const LiveGeometry& g);

}  // namespace kestrix
