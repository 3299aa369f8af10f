/*
 * Records what the live geometry writers do to a camera, a capture engine and a view, with none of
 * the three being real. The three recording classes append lines of text to one shared CallLog, so
 * a test can check the order of calls across them and not just within one. Reads are not logged;
 * they answer from public fields that a test sets beforehand. LiveRig ties the pieces to a 1000 x
 * 600 frame, Link() hands them to a writer, and Logged() and Count() then question the log.
 */
#pragma once
// Test seams of the live geometry writers: a camera object, an engine and a
// view that log every call in one ordered list, and a running live frame over them.

#include <algorithm>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "capture/live_geometry_writers.h"
#include "shell/live_commands.h"

namespace kestrix::testing_rig {

using CallLog = std::vector<std::string>;

// Builds one log line from a name and its arguments, each after a single space: Call("put_roi",
// {10, 20, 30, 40}) gives "put_roi 10 20 30 40". Tests compare whole lines, so a change of spacing
// here breaks their expectations.
inline std::string Call(const std::string& name, std::initializer_list<int64_t> args = {}) {
  std::string text = name;
  for (int64_t a : args) text += " " + std::to_string(a);
  return text;
}

// A camera object with settable answers; every geometry call lands in the log.
class GeometryCamera : public CameraCalls {
 public:
  explicit GeometryCamera(CallLog& log) : log_(log) {}
  int32_t VenReq(uint8_t, uint8_t, uint8_t, uint16_t, uint16_t, void*, uint32_t, uint32_t*) override { return 0; }
  int32_t SetName(const char*, const void*, uint32_t) override { return 0; }
  int32_t PutRealTime(int32_t) override { return 0; }
  int32_t get_Option(uint32_t option, int32_t* value) override {
    const auto it = options.find(option);
    // An option that is not in the map fails as unimplemented, so a test can erase an entry to
    // drive a writer's failed-read path.
    if (it == options.end()) return E_NOTIMPL;
    *value = it->second;
    return S_OK;
  }
  // The value is kept as well as logged, so a later get_Option answers it and an unforced second
  // write of the same value is skipped by the writers.
  int32_t put_Option(uint32_t option, int32_t value) override {
    log_.push_back(Call("put_Option", {option, value}));
    options[option] = value;
    return S_OK;
  }
  int32_t get_Roi(uint32_t* x, uint32_t* y, uint32_t* w, uint32_t* h) override {
    if (!roiReadable) return E_FAIL;
    *x = roi.left, *y = roi.top, *w = uint32_t(roi.right), *h = uint32_t(roi.bottom);
    return S_OK;
  }
  int32_t put_Roi(uint32_t x, uint32_t y, uint32_t w, uint32_t h) override {
    // Only logged: `roi` keeps the test's value, so get_Roi does not follow what was written.
    log_.push_back(Call("put_Roi", {x, y, w, h}));
    return S_OK;
  }
  int32_t get_HFlip(int32_t* on) override { return *on = hflip, S_OK; }
  int32_t get_VFlip(int32_t* on) override { return *on = vflip, S_OK; }
  int32_t get_eSize(uint32_t* index) override { return *index = eSize, S_OK; }
  // Every index has a ratio of its own, which shows which index was asked for: index 2 answers 3 /
  // 1.
  int32_t get_ResolutionRatio(uint32_t index, int32_t* num, int32_t* den) override {
    *num = int32_t(index) + 1;
    *den = 1;
    return S_OK;
  }
  uint32_t get_StillResolutionNumber() override { return stillResolutions; }
  int32_t get_eStillSize(uint32_t* index) override { return *index = stillIndex, S_OK; }

  std::map<uint32_t, int32_t> options{{kOptionDigitalBinning, 1}, {kOptionRotation, 0}};
  bool roiReadable = true;
  RECT roi{};  // x, y, width, height
  int32_t hflip = 0;
  int32_t vflip = 0;
  uint32_t eSize = 0;
  uint32_t stillResolutions = 0;
  uint32_t stillIndex = 0;

 private:
  CallLog& log_;
};

// Its log names are all lower case, so "put_roi" here and the camera's "put_Roi" stay distinct in
// the shared log.
class GeometryEngine : public LiveEngineCalls {
 public:
  explicit GeometryEngine(CallLog& log) : log_(log) {}
  int32_t PutSize(int32_t w, int32_t h) override { return Logged(Call("put_size", {w, h})); }
  int32_t PutRoi(int32_t x, int32_t y, int32_t w, int32_t h) override {
    return Logged(Call("put_roi", {x, y, w, h}));
  }
  int32_t GetRoi(int32_t* x, int32_t* y, int32_t* w, int32_t* h) override {
    *x = roi.left, *y = roi.top, *w = roi.right, *h = roi.bottom;
    return S_OK;
  }
  int32_t PutBin(int32_t bin) override {
    // Logged before the answer is chosen, so a refused call still shows up in the log.
    log_.push_back(Call("put_bin", {bin}));
    return acceptBin ? S_OK : E_FAIL;
  }
  int32_t PutEsize(int32_t index, int32_t still) override {
    log_.push_back(Call("put_esize", {index, still}));
    return acceptEsize ? S_OK : E_FAIL;
  }
  int32_t GetFlip() override { return flip; }
  int32_t VideoSize(int32_t* w, int32_t* h) override { return *w = video[0], *h = video[1], S_OK; }
  int32_t StillSize(int32_t* w, int32_t* h) override { return *w = still[0], *h = still[1], S_OK; }
  int32_t GetFbs(int32_t id, int32_t* value) override { return Property(id, value); }
  int32_t GetHis(int32_t id, int32_t* value) override { return Property(id, value); }

  // Holds x, y, width and height like the camera's `roi`, not four edges.
  RECT roi{};
  bool acceptBin = true;
  bool acceptEsize = true;
  int32_t flip = 0;
  int32_t video[2] = {0, 0};
  int32_t still[2] = {0, 0};
  std::map<int32_t, int32_t> properties;

 private:
  int32_t Logged(std::string text) { return log_.push_back(std::move(text)), S_OK; }
  int32_t Property(int32_t id, int32_t* value) {
    const auto it = properties.find(id);
    // An id without an entry reads as a failure, which the writers take as a flag that is off.
    if (it == properties.end()) return E_NOTIMPL;
    *value = it->second;
    return S_OK;
  }
  CallLog& log_;
};

class GeometryViewLog : public LiveGeometryView {
 public:
  explicit GeometryViewLog(CallLog& log) : log_(log) {}
  void ResetLiveViewState() override { log_.push_back("reset view"); }
  void LoadLiveAreas() override { log_.push_back("load areas"); }
  void UpdateLiveLayout() override { log_.push_back("layout"); }
  void UpdateLiveScale() override { log_.push_back("scale"); }
  void CopyZoomToDrawContext() override { log_.push_back("zoom to context"); }
  void SetLayerResolutionFor(int32_t num, int32_t den) override {
    log_.push_back(Call("layer resolution", {num, den}));
  }
  void ReleaseDrawingDevice() override { log_.push_back("release device"); }
  void TakeFocus() override { log_.push_back("focus"); }
  void ShowError(const std::string& key) override { log_.push_back("error " + key); }
  void RereadVarnixCamera() override { log_.push_back("reread varnix"); }

 private:
  CallLog& log_;
};

// A running live frame over the recording seams; an Ostrel camera unless a test
// changes the source kind.
struct LiveRig {
  // Must stay the first member: the camera, engine and view below bind references to it as they
  // are constructed.
  CallLog log;
  GeometryCamera camera{log};
  GeometryEngine engine{log};
  GeometryViewLog view{log};
  LiveGeometry g;
  LiveSourceRef source;
  LiveRig() {
    source.kind = kSourceOstrel;
    source.camera = &camera;
    // The writers only compare this handle with null. It points at the recording engine, not at a
    // real engine handle, so it must not reach a vgrab_ function.
    source.engine = reinterpret_cast<HVgrab>(&engine);
    g.videoWidth = g.sensorWidth = 1000;
    g.videoHeight = g.sensorHeight = 600;
    engine.video[0] = 1000;
    engine.video[1] = 600;
  }
  // The link refers to the rig's own geometry, so changes made by a writer can be read back from
  // `g`.
  LiveGeometryLink Link() { return {g, source, engine, view}; }
  bool Logged(const std::string& call) const { return std::find(log.begin(), log.end(), call) != log.end(); }
  // Counts the lines that begin with `prefix`, case included: "put_" takes in camera and engine
  // writes alike, "put_Roi" only the camera's.
  size_t Count(const std::string& prefix) const {
    return size_t(std::count_if(log.begin(), log.end(), [&](const std::string& s) { return s.rfind(prefix, 0) == 0; }));
  }
};

}  // namespace kestrix::testing_rig
