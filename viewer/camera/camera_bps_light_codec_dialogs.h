// The bandwidth, light-source and codec groups, mainly of Varnix cameras and engine
// devices: the transfer bandwidth (Varnix parameter 15, HIS property 50), the level
// of a light built into the camera (Ostrel option 67, Varnix parameter 40, SAM
// property 39, HIS property 51) and the stream's codec (a Varnix codec index or an
// engine FourCC). A Varnix camera reports its parameters by events, which a dragged
// slider does not show; engine devices are polled instead.
#pragma once

#include <QString>

#include <cstdint>
#include <vector>

#include "camera_base_dialog.h"
#include "camera_dialog_links.h"
#include "varnix_params.h"

class QTimer;

namespace kestrix::camera {

class DialogRegistry;
class EngineCalls;

namespace bps_light_codec_group {
inline constexpr int kSlider = 1409, kMinText = 1337, kMaxText = 1341, kValueText = 1576, kBpsDefaults = 1344;
inline constexpr int kCodecList = 1143, kCodecDefaults = 1352;
inline constexpr int32_t kVarnixBandwidth = 15, kVarnixCodec = 24, kVarnixLightSource = 40;
inline constexpr int32_t kHisBandwidth = 50, kHisLight = 51, kSamLight = 39;
inline constexpr uint32_t kOptionLightMaximum = 66, kOptionLightLevel = 67;
inline constexpr int kLightPollMs = 1000;

// A bandwidth as shown: "0", a HIS device's plain number, else kilobytes per second
// as megabytes with one decimal.
QString BandwidthText(int32_t value, bool his);
// A FourCC's four characters from its lowest byte; 0 is the plain "RGB".
QString FourccText(uint32_t fourcc);
}  // namespace bps_light_codec_group

class CCameraBpsDlg : public CCameraBaseDlg, public ParamEventDialog {
  Q_OBJECT
 public:
  explicit CCameraBpsDlg(const CameraPaneState* state);
  const char* GetTemplateName() const override { return "IDD_CAMERASPEED"; }
  void PrepareControls() override;
  void UpdateFromCamera() override;
  void OnSettingsLoaded(bool defaults) override;
  void OnParamEvent(int id, int value) override;

 private:
  bool VarnixCase() const;
  bool HisCase() const;
  void Show(int32_t value) const;
  void Place(int32_t value) const;
  void OnScroll(int position);
  void OnRelease();
  void Defaults();
  VarnixDragFlag drag_;
};

class CCameraLightSourceDlg : public CCameraBaseDlg, public ParamEventDialog {
  Q_OBJECT
 public:
  explicit CCameraLightSourceDlg(const CameraPaneState* state);
  const char* GetTemplateName() const override { return "IDD_CAMERALIGHTSOURCE"; }
  void PrepareControls() override;
  void InitControls() override;
  void UpdateFromCamera() override;
  void OnSettingsLoaded(bool defaults) override;
  void OnParamEvent(int id, int value) override;
  // Timer 1: a SAM or HIS device's own changes of its light, while the group is open.
  void OnTimer();
  QTimer* Timer() const { return timer_; }

 private:
  bool Offered() const;
  void ShowLevel(int32_t level);
  void OnScroll(int position);
  void OnRelease();
  int32_t level_ = -1;
  VarnixDragFlag drag_;
  QTimer* timer_ = nullptr;
};

class CCameraCodecDlg : public CCameraBaseDlg {
  Q_OBJECT
 public:
  explicit CCameraCodecDlg(const CameraPaneState* state);
  const char* GetTemplateName() const override { return "IDD_CAMERACODEC"; }
  void PrepareControls() override;
  void UpdateFromCamera() override;

 private:
  bool VarnixCodecs() const;
  bool EngineCodecs() const;
  // The engine's codes into the list, the live one selected; the codes.
  std::vector<uint32_t> FillEngine() const;
  void SelectLive() const;
  void OnSelect(int index);
  void Defaults();
};

void RegisterBpsLightCodecDialogs(DialogRegistry& registry);

}  // namespace kestrix::camera
