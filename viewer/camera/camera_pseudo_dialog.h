// The pseudo-colour group of Ostrel cameras: the camera colours its picture from one
// channel through a colour table, one of the 26 maps or a ramp between a start and
// an end colour (options 99, 100 and 101). The group chooses the table and shows a
// strip of it; the settings live in the camera.
#pragma once

#include <cstdint>

#include "camera_base_dialog.h"
#include "camera_calls.h"
#include "colorref.h"

class CColorButton;
class CPddllGradient;

namespace kestrix::camera {

class DialogRegistry;

namespace pseudo_group {
inline constexpr int kTable = 1143, kStart = 1349, kEnd = 1397, kStrip = 1333;
inline constexpr uint32_t kOptionStart = 99, kOptionEnd = 100, kOptionTable = 101;
inline constexpr COLORREF kAutomaticStart = 0x0000FF, kAutomaticEnd = 0x4080FF;
// Table codes: 0 off, -1 the ramp, 1..26 a map. List entries: off, the ramp, the maps.
inline constexpr int32_t kCodeOff = 0, kCodeRamp = -1;
int32_t CodeOfEntry(int entry);
int EntryOfCode(int32_t code);
}  // namespace pseudo_group

class CCameraPseudoDlg : public CCameraBaseDlg {
  Q_OBJECT
 public:
  explicit CCameraPseudoDlg(const CameraPaneState* state);
  const char* GetTemplateName() const override { return "IDD_PSEUDOCOLOR"; }
  void PrepareControls() override;
  void InitControls() override;
  void UpdateFromCamera() override;
  void OnSettingsLoaded(bool) override { ReloadValues(); }

  void ReloadValues();
  CColorButton* StartButton() const { return start_; }
  CColorButton* EndButton() const { return end_; }
  CPddllGradient* Strip() const { return strip_; }

 private:
  CameraCalls* Ostrel() const;
  void OnColour(bool start, COLORREF colour);
  void OnTable(int entry);
  void EnableColours(bool on);

  CColorButton* start_ = nullptr;
  CColorButton* end_ = nullptr;
  CPddllGradient* strip_ = nullptr;
  bool loading_ = false;  // the camera's values are being shown, not chosen
};

void RegisterPseudoColourDialog(DialogRegistry& registry);

}  // namespace kestrix::camera
