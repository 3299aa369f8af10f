// Test doubles of the live frame, its camera and the camera pane: each call they
// receive becomes one line of a shared log, so a test compares what reached them.
#pragma once

#include <string>
#include <vector>

#include "live_camera_commands.h"

namespace kestrix {

// Shared by reference between the fakes of one test, so the lines keep the order of calls across
// objects. It has to outlive them, and a test clears lines itself when it wants only the later
// calls.
struct Log {
  std::vector<std::string> lines;
  void Add(std::string s) { lines.push_back(std::move(s)); }
};

class FakeCamera : public CameraCalls {
 public:
  explicit FakeCamera(Log& log) : log_(log) {}
  // Logs the request, direction and length; the other arguments are dropped, so a test cannot tell
  // calls apart by them.
  int32_t VenReq(uint8_t, uint8_t request, uint8_t direction, uint16_t, uint16_t, void*, uint32_t length,
                 uint32_t* transferred) override {
    log_.Add("venreq " + std::to_string(request) + " dir " + std::to_string(direction) + " len " +
             std::to_string(length));
    // The count is optional for the caller; the fake reports that nothing was transferred and
    // leaves the data buffer alone.
    if (transferred) *transferred = 0;
    return 0;
  }
  int32_t SetName(const char* name, const void*, uint32_t length) override {
    log_.Add(std::string("set ") + name + " " + std::to_string(length));
    return 0;
  }
  // The comma operator logs first and then returns 0.
  int32_t PutRealTime(int32_t on) override { return log_.Add("slot113 " + std::to_string(on)), 0; }

 private:
  Log& log_;
};

// The snapshot is the test's to set; an Ostrel source has the camera.
class FakeLive : public LiveFrameOps {
 public:
  // Frame and camera write to the same log, so a camera call shows up between the frame's own
  // lines.
  explicit FakeLive(Log& log) : log_(log), camera_(log) {}
  LiveSnapshot Snapshot() const override { return snapshot; }
  // Decided anew on each call, so changing snapshot.source_kind during a test takes the camera
  // away or brings it back at once.
  CameraCalls* Camera() override { return snapshot.source_kind == kSourceOstrel ? &camera_ : nullptr; }
  void CaptureImage() override { log_.Add("capture"); }
  void SnapStill(int mode) override { log_.Add("snap " + std::to_string(mode)); }
  void ToggleTimeLapse() override { log_.Add("time-lapse"); }
  void ToggleLiveRecord(int mode) override { log_.Add("record " + std::to_string(mode)); }
  void ToggleBatchVideoRecord() override { log_.Add("batch record"); }
  void QuickSave() override { log_.Add("quick save"); }
  QWidget* Window() override { return window; }
  // Logs, then sets the flag and returns the assigned true. Updating the snapshot lets the next
  // toggle see a running broadcast and stop it.
  bool StartBroadcast() override { return log_.Add("start broadcast"), snapshot.engine_broadcasting = true; }
  void StopBroadcast() override { log_.Add("stop broadcast"), snapshot.engine_broadcasting = false; }
  void SetOverlay(int selector, bool on) override {
    // std::to_string turns the bool into 1 or 0, hence lines such as "overlay 3=0".
    log_.Add("overlay " + std::to_string(selector) + "=" + std::to_string(on));
  }
  void Repaint() override { log_.Add("repaint"); }
  bool PutVideoInterpolation(int interpolation) override {
    log_.Add("interpolation " + std::to_string(interpolation));
    return true;
  }
  void ShowTemperature() override { log_.Add("temperature"); }
  void SetLiveRotation(int32_t angle, bool force) override {
    log_.Add("rotation " + std::to_string(angle) + (force ? " forced" : ""));
  }
  void SetLiveBinning(int32_t value, bool apply) override {
    log_.Add("binning " + std::to_string(value) + (apply ? " applied" : ""));
  }
  bool HasShutterMode() const override { return shutterMode; }
  void OpenEngineDialog(int which) override { log_.Add("engine dialog " + std::to_string(which)); }

  // Public so that a test can set the situation directly; Snapshot() returns a copy of it as it
  // stands.
  LiveSnapshot snapshot;
  QWidget* window = nullptr;
  bool shutterMode = false;

 private:
  Log& log_;
  FakeCamera camera_;
};

// Implements both interfaces so that one object can be passed for the pane and for the result
// views. Calls to the virtual functions it does not override run the interface's neutral defaults
// and leave no line in the log.
class FakePane : public CameraPaneOps, public LiveResultViews {
 public:
  explicit FakePane(Log& log) : log_(log) {}
  bool IsStillSnapNeeded() const override { return still; }
  void SetActivityFlag(uint32_t bit, bool on) override {
    log_.Add("activity " + std::to_string(bit) + "=" + std::to_string(on));
  }
  bool RegionDialogHasWindow() const override { return region_window; }
  void ShowRegionSize() override { log_.Add("region size"); }
  void UpdateNoseCalibrateButton() override { log_.Add("nose button"); }
  void OnDarkFieldProgress(uint64_t collected, int64_t needed) override {
    log_.Add("dark field " + std::to_string(collected) + "/" + std::to_string(needed));
  }
  void OnFlatFieldProgress(uint64_t collected, int64_t needed) override {
    log_.Add("flat field " + std::to_string(collected) + "/" + std::to_string(needed));
  }
  void StopLiveStitching() override { log_.Add("stop stitching, keep result"); }
  void StopLiveFocusStacking() override { log_.Add("stop focus stacking, keep result"); }
  // Answers for the two queries above; reading them is not logged, so expected sequences list only
  // actions.
  bool still = false, region_window = false;

 private:
  Log& log_;
};

}  // namespace kestrix
