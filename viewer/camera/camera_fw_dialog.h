// The filter-wheel group: a motorised wheel on its own USB connection beside an Ostrel
// camera. The group finds the wheel in the camera library's device list, opens it
// itself and drives it through the option slots of that handle: one button per slot
// (5, 7 or 8, captioned by the slot names of the profile), the slot names and count,
// a reset, the one-direction switch and a state line polled every second.
#pragma once

#include <cstdint>
#include <memory>

#include <QString>

#include "camera_base_dialog.h"
#include "mark_buttons.h"

class QTimer;

namespace kestrix {
class CameraCalls;
}

namespace kestrix::camera {

class DialogRegistry;

namespace fw_group {
inline constexpr int kTemplate = 1737;
inline constexpr int kDefine = 1103, kCalibrate = 1758, kUnidirectional = 1059, kState = 1141;
// Read without an output: S_OK when the wheel keeps a slot count of its own.
inline constexpr uint32_t kOptionOwnCount = 4098;
inline constexpr uint32_t kOptionSlots = 72;
// Set: the slot (plus kOneDirection), or -1 to reset; read: the slot, -1 while turning.
inline constexpr uint32_t kOptionPosition = 73;
inline constexpr int32_t kOneDirection = 0x100;
inline constexpr int32_t kReset = -1;
inline constexpr int kPollMs = 1000;
inline constexpr uint64_t kFlagFilterWheel = uint64_t(1) << 44;
}  // namespace fw_group

// A slot count the page keeps: 5, 7 or 8; any other count is 7.
int FwAcceptedSlotCount(int count);
// The results that mean the wheel is gone (unplugged or no longer answering).
bool FwWheelGone(int32_t result);
// The state line: without a wheel "<ids_st>: <ids_ioctrlnc>"; a failed read
// "<ids_st>: <ids_error>"; else the motion text for slot -1 and the idle text.
QString FwStateLine(bool wheel, int32_t readResult, int32_t slot);

class CCameraFwDlg : public CCameraBaseDlg, public ImplMarkButton {
  Q_OBJECT
 public:
  explicit CCameraFwDlg(const CameraPaneState* state);
  ~CCameraFwDlg() override;
  const char* GetTemplateName() const override { return "IDD_FW"; }
  const DialogTemplate* FindTemplate(int templateId) const override;
  void PrepareControls() override;
  void InitControls() override;
  // Refresh: with an Ostrel camera the wheel is opened (kept when already open);
  // without one an open wheel is closed.
  void UpdateFromCamera() override;
  void RelayoutAnchors() override;

  void OpenWheel();
  void EnableSlotButtons();
  // Slot button `index`: the wheel turns there (in one direction when so switched).
  void MoveToSlot(int index);
  void LoadSlotNames();
  void ShowWheelState();
  // Closes the wheel when `result` says it is gone; answers whether it did.
  bool CheckWheelLost(int32_t result);
  void OnCalibrate();
  void OnDefine();
  void OnUnidirectional();
  // The state poll's tick (every second while a wheel is open).
  void OnPollTimer() { ShowWheelState(); }

  bool WheelOpen() const { return wheel_ != nullptr; }
  int SlotCount() const { return slotCount_; }
  bool Polling() const;
  QString StateLine() const;

 private:
  void CloseWheel();
  void LayoutRow();
  void ShowError(int32_t result) const;

  std::unique_ptr<CameraCalls> wheel_;  // the opened wheel's calls, or none
  int slotCount_ = 7;
  QTimer* poll_ = nullptr;
};

void RegisterFilterWheelDialog(DialogRegistry& registry);

}  // namespace kestrix::camera
