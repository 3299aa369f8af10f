// Test doubles of what the pane reaches besides its dialogs: the live window's
// operations (logging the calls the pane makes) and an Ostrel camera whose options
// answer what the test sets.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "camera_calls.h"
#include "live_camera_commands.h"

namespace kestrix::camera::testing {

class LiveStub : public LiveFrameOps {
 public:
  LiveSnapshot Snapshot() const override { return {}; }
  CameraCalls* Camera() override { return nullptr; }
  void CaptureImage() override {}
  void SnapStill(int) override {}
  void ToggleTimeLapse() override {}
  void ToggleLiveRecord(int mode) override { calls.push_back("record " + std::to_string(mode)); }
  void ToggleBatchVideoRecord() override {}
  void QuickSave() override {}
  QWidget* Window() override { return nullptr; }
  bool StartBroadcast() override { return false; }
  void StopBroadcast() override {}
  void SetOverlay(int, bool) override {}
  void Repaint() override {}
  bool PutVideoInterpolation(int) override { return true; }
  void ShowTemperature() override {}
  void PutLiveCodec(int index) override { calls.push_back("codec " + std::to_string(index)); }
  void StartExposureCountdown(uint32_t length, uint32_t mode) override {
    calls.push_back("countdown " + std::to_string(length) + " " + std::to_string(mode));
  }
  std::vector<std::string> calls;
};

// get_Option answers the value set in `options` (E_FAIL for one listed in `failing`,
// E_NOTIMPL for the others); export_Cfg and set_Name record their arguments and
// answer `result`; every other call is not implemented.
class OptionCamera : public CameraCalls {
 public:
  static constexpr int32_t kNotImpl = int32_t(0x80004001u);
  int32_t VenReq(uint8_t, uint8_t, uint8_t, uint16_t, uint16_t, void*, uint32_t, uint32_t*) override {
    return kNotImpl;
  }
  int32_t SetName(const char* key, const void* data, uint32_t length) override {
    names.push_back(std::string(key) + "=" + std::string(static_cast<const char*>(data), length));
    return result;
  }
  int32_t export_Cfg(const char* target) override {
    exports.push_back(target);
    return result;
  }
  int32_t PutRealTime(int32_t) override { return kNotImpl; }
  int32_t get_Option(uint32_t option, int32_t* value) override {
    asked.push_back(option);
    if (failing.count(option) != 0) return int32_t(0x80004005u);
    const auto it = options.find(option);
    if (it == options.end()) return kNotImpl;
    *value = it->second;
    return 0;
  }
  std::map<uint32_t, int32_t> options;
  std::map<uint32_t, bool> failing;
  std::vector<uint32_t> asked;
  int32_t result = 0;
  std::vector<std::string> exports, names;
};

}  // namespace kestrix::camera::testing
