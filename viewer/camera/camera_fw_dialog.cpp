#include "camera_fw_dialog.h"

#include <QAbstractButton>
#include <QTimer>

#include <algorithm>
#include <string>
#include <vector>

#include "camera_attach.h"
#include "camera_calls.h"
#include "camera_pane.h"
#include "dialog_registry.h"
#include "dialog_template.h"
#include "dialog_texts.h"
#include "fw_slot_dialog.h"
#include "icam_camera_calls.h"
#include "profile_store.h"
#include "xlate_qt.h"

namespace kestrix::camera {

namespace {

constexpr TemplateControl kFwControls[] = {
    {1092, ControlKind::kButton, "1", 6, 6, 26, 28},
    {1101, ControlKind::kButton, "2", 36, 6, 26, 28},
    {1131, ControlKind::kButton, "3", 66, 6, 26, 28},
    {1063, ControlKind::kButton, "4", 96, 6, 26, 28},
    {1097, ControlKind::kButton, "5", 126, 6, 26, 28},
    {1111, ControlKind::kButton, "6", 156, 6, 26, 28},
    {1095, ControlKind::kButton, "7", 186, 6, 26, 28},
    {1234, ControlKind::kButton, "8", 216, 6, 26, 28},
    {1636, ControlKind::kButton, "9", 246, 6, 26, 28},
    {fw_group::kDefine, ControlKind::kButton, "Define...", 6, 42, 134, 24},
    {fw_group::kCalibrate, ControlKind::kButton, "Calibrate", 148, 42, 134, 24},
    {fw_group::kUnidirectional, ControlKind::kCheck, "Unidirectional", 6, 74, 134, 20},
    {fw_group::kState, ControlKind::kLabel, "", 148, 76, 134, 18},
};
constexpr DialogTemplate kFwTemplate{fw_group::kTemplate, "IDD_FW", 288, 100, kFwControls};

constexpr const char* kFwSection = "Fw";
constexpr int32_t kWheelUnplugged = int32_t(0x8007001Fu);  // the device stopped answering
constexpr int32_t kWheelNotThere = int32_t(0x80070016u);   // the device refuses commands

}  // namespace

int FwAcceptedSlotCount(int count) { return count == 5 || count == 7 || count == 8 ? count : 7; }

bool FwWheelGone(int32_t result) { return result == kWheelUnplugged || result == kWheelNotThere; }

QString FwStateLine(bool wheel, int32_t readResult, int32_t slot) {
  const char* state = !wheel ? "ids_ioctrlnc" : readResult < 0 ? "ids_error" : slot == -1 ? "ids_motion" : "ids_idle";
  return QStringLiteral("%1: %2").arg(xlate_qstring("ids_st"), xlate_qstring(state));
}

CCameraFwDlg::CCameraFwDlg(const CameraPaneState* state) : CCameraBaseDlg(state) {
  AddAnchor(fw_group::kDefine, kAnchorLeftHalf);
  AddAnchor(fw_group::kUnidirectional, kAnchorLeftHalf);
  AddAnchor(fw_group::kCalibrate, kAnchorRightHalf);
  AddAnchor(fw_group::kState, kAnchorRightHalf);
  AddAnchor(kMarkButtonIds[0], kAnchorNone);  // its template place drives the row
}

CCameraFwDlg::~CCameraFwDlg() { CloseWheel(); }

const DialogTemplate* CCameraFwDlg::FindTemplate(int templateId) const {
  return templateId == fw_group::kTemplate ? &kFwTemplate : CCameraBaseDlg::FindTemplate(templateId);
}

void CCameraFwDlg::PrepareControls() {
  // The page is made once its pane is known: the count comes from the profile.
  if (ProfileStore* profile = owner() != nullptr ? owner()->Profile() : nullptr)
    slotCount_ = FwAcceptedSlotCount(profile->GetProfileInt(kFwSection, "Slot", 7));
  poll_ = new QTimer(this);
  poll_->setInterval(fw_group::kPollMs);
  connect(poll_, &QTimer::timeout, this, &CCameraFwDlg::OnPollTimer);
  for (int i = 0; i < kMarkButtonCount; ++i)
    connect(Control<QAbstractButton>(*this, kMarkButtonIds[size_t(i)]), &QAbstractButton::clicked, this,
            [this, i] { MoveToSlot(i); });
  connect(Control<QAbstractButton>(*this, fw_group::kDefine), &QAbstractButton::clicked, this, &CCameraFwDlg::OnDefine);
  connect(Control<QAbstractButton>(*this, fw_group::kCalibrate), &QAbstractButton::clicked, this, &CCameraFwDlg::OnCalibrate);
  connect(Control<QAbstractButton>(*this, fw_group::kUnidirectional), &QAbstractButton::clicked, this,
          &CCameraFwDlg::OnUnidirectional);
}

void CCameraFwDlg::InitControls() {
  ProfileStore* profile = owner() != nullptr ? owner()->Profile() : nullptr;
  Control<QAbstractButton>(*this, fw_group::kUnidirectional)
      ->setChecked(profile == nullptr || profile->GetProfileInt(kFwSection, "Dir", 1) != 0);
  BindMarkButtons(*this);
  LoadSlotNames();
  LoadMarkIcons();
  LayoutRow();
  EnableSlotButtons();
}

void CCameraFwDlg::RelayoutAnchors() {
  CCameraBaseDlg::RelayoutAnchors();
  LayoutRow();
}

void CCameraFwDlg::LayoutRow() {
  LayoutMarkRow(slotCount_, width());
  update();
}

void CCameraFwDlg::LoadSlotNames() {
  ProfileStore* profile = owner() != nullptr ? owner()->Profile() : nullptr;
  for (int i = 0; i < kMarkButtonCount; ++i) {
    const std::string name = profile != nullptr ? profile->GetProfileString(kFwSection, FwSlotNameValue(i), "") : "";
    if (QPushButton* b = MarkButton(i))
      b->setText(name.empty() ? QString::number(i + 1) : QString::fromStdString(name));
  }
}

void CCameraFwDlg::EnableSlotButtons() {
  const bool wheel = WheelOpen();
  for (int i = 0; i < kMarkButtonCount; ++i)
    if (QPushButton* b = MarkButton(i)) b->setEnabled(wheel && i < slotCount_);
  Control<QWidget>(*this, fw_group::kDefine)->setEnabled(wheel);
  Control<QWidget>(*this, fw_group::kCalibrate)->setEnabled(wheel);
}

void CCameraFwDlg::UpdateFromCamera() {
  if (engineHandle() != 0 && kind() == kOstrelCamera) {
    // A wheel already open stays: opening it again would lose its handle.
    if (!WheelOpen()) OpenWheel();
  } else {
    CloseWheel();
  }
  EnableSlotButtons();
  ShowWheelState();
}

void CCameraFwDlg::OpenWheel() {
  if (owner() == nullptr) return;
  const CameraPaneSetup& setup = owner()->Setup();
  if (setup.enumerateDevices == nullptr || setup.openDeviceById == nullptr) return;
  std::vector<CameraDevice> devices(OSTREL_MAX_CAMERAS);
  const unsigned count = std::min<unsigned>(setup.enumerateDevices(devices.data()), OSTREL_MAX_CAMERAS);
  const CameraDevice* found = nullptr;
  for (unsigned i = 0; i < count && found == nullptr; ++i)
    if (devices[i].model != nullptr && (devices[i].model->flag & fw_group::kFlagFilterWheel) != 0) found = &devices[i];
  if (found == nullptr) return;
  void* handle = setup.openDeviceById(found->id);
  if (handle == nullptr) return;
  wheel_ = setup.makeCameraCalls ? setup.makeCameraCalls(handle) : std::make_unique<IcamCameraCalls>(handle);
  if (wheel_->get_Option(fw_group::kOptionOwnCount, nullptr) != S_OK) {
    wheel_->put_Option(fw_group::kOptionSlots, slotCount_);
  } else {
    int32_t kept = slotCount_;
    wheel_->get_Option(fw_group::kOptionSlots, &kept);
    const int previous = slotCount_;
    slotCount_ = FwAcceptedSlotCount(kept);
    if (ProfileStore* profile = owner()->Profile()) profile->WriteProfileInt(kFwSection, "Slot", slotCount_);
    if (slotCount_ != previous) LayoutRow();
  }
  poll_->start();
}

void CCameraFwDlg::CloseWheel() {
  if (poll_ != nullptr) poll_->stop();
  if (wheel_ == nullptr) return;
  wheel_->Close();
  wheel_.reset();
}

bool CCameraFwDlg::CheckWheelLost(int32_t result) {
  if (!FwWheelGone(result) || !WheelOpen()) return false;
  CloseWheel();
  EnableSlotButtons();
  return true;
}

void CCameraFwDlg::ShowError(int32_t result) const {
  if (owner() != nullptr && owner()->Setup().showErrorBox) owner()->Setup().showErrorBox(result, QString());
}

void CCameraFwDlg::MoveToSlot(int index) {
  if (!WheelOpen() || index < 0 || index >= slotCount_) return;
  const bool oneWay = Control<QAbstractButton>(*this, fw_group::kUnidirectional)->isChecked();
  const int32_t result = wheel_->put_Option(fw_group::kOptionPosition, index + (oneWay ? fw_group::kOneDirection : 0));
  CheckWheelLost(result);
  if (result < 0) ShowError(result);
}

void CCameraFwDlg::OnCalibrate() {
  if (!WheelOpen()) return;
  const int32_t result = wheel_->put_Option(fw_group::kOptionPosition, fw_group::kReset);
  CheckWheelLost(result);
  if (result < 0) return ShowError(result);
  ShowWheelState();
}

void CCameraFwDlg::OnDefine() {
  if (owner() == nullptr) return;
  CCameraPane* pane = owner();
  CFwDlg dlg(slotCount_, pane->Profile(), [pane](QDialog& d) { return pane->RunDialog(d); }, this);
  if (!pane->RunDialog(dlg)) return;
  LoadSlotNames();
  const int count = FwAcceptedSlotCount(dlg.slotCount);
  if (count == slotCount_) return;
  slotCount_ = count;
  if (ProfileStore* profile = pane->Profile()) profile->WriteProfileInt(kFwSection, "Slot", slotCount_);
  LayoutRow();
  EnableSlotButtons();
  if (!WheelOpen()) return;
  const int32_t result = wheel_->put_Option(fw_group::kOptionSlots, slotCount_);
  CheckWheelLost(result);
  if (result < 0) ShowError(result);
}

void CCameraFwDlg::OnUnidirectional() {
  if (ProfileStore* profile = owner() != nullptr ? owner()->Profile() : nullptr)
    profile->WriteProfileInt(kFwSection, "Dir", Control<QAbstractButton>(*this, fw_group::kUnidirectional)->isChecked() ? 1 : 0);
}

void CCameraFwDlg::ShowWheelState() {
  int32_t slot = -1, result = S_OK;
  if (WheelOpen()) {
    result = wheel_->get_Option(fw_group::kOptionPosition, &slot);
    // A lost wheel shows the error of the read that found it gone.
    CheckWheelLost(result);
  }
  const bool wheel = WheelOpen() || FwWheelGone(result);
  // A slot the wheel reports beyond the shown buttons marks none.
  if (wheel && result >= 0 && slot >= 0) SetMark(slot, slotCount_);
  SetItemText(Control<QWidget>(*this, fw_group::kState), FwStateLine(wheel, result, slot));
}

bool CCameraFwDlg::Polling() const { return poll_ != nullptr && poll_->isActive(); }

QString CCameraFwDlg::StateLine() const { return ItemText(Control<QWidget>(*this, fw_group::kState)); }

void RegisterFilterWheelDialog(DialogRegistry& registry) {
  registry.Register("CCameraFwDlg", [](const CameraPaneState* s) { return std::make_unique<CCameraFwDlg>(s); });
}

}  // namespace kestrix::camera
