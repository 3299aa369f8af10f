#include "maintenance_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "error_boxes.h"
#include "library_binding.h"
#include "maintenance_fields.h"
#include "message_box_sink.h"
#include "pixwork/pixwork.h"
#include "profile_store.h"
#include "vgrab/vgrab.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

bool g_factory_mode_off = true;

template <class T>
T* Named(T* widget, int id) {
  widget->setObjectName(QString::number(id));
  return widget;
}

QDialogButtonBox* OkCancel(QDialog* dialog, const QString& ok_text) {
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
  buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("1"));
  buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("2"));
  if (!ok_text.isEmpty()) buttons->button(QDialogButtonBox::Ok)->setText(ok_text);
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  return buttons;
}

void Refuse(QWidget* parent, QLineEdit* field, const char* key) {
  field->setFocus();
  ShowMessageBox(parent, xlate_qstring(key), MessageIcon::Information);
}

template <class Fn>
std::function<Fn> Entry(void* address) {
  if (!address) return {};
  return reinterpret_cast<Fn*>(address);
}

}  // namespace

MaintenanceLibraries BoundMaintenanceLibraries(const OstrelBinding* ostrel, const VarnixBinding* varnix) {
  MaintenanceLibraries libs;
  libs.get_ipp = [] { return pxop_get_ipp(); };
  libs.set_ipp = [](bool on) { pxop_set_ipp(on); };
  libs.factory_mode = [](int on) { vgrab_factorymode(on); };
  libs.get_framerate = [] { return vgrab_get_framerate(); };
  libs.set_framerate = [](uint32_t percent) { vgrab_set_framerate(percent); };
  if (varnix) libs.varnix_private_flag = Entry<uint32_t(uint32_t, uint32_t)>(varnix->Entry("PriFlag"));
  if (ostrel) {
    libs.get_private_flag = Entry<uint32_t()>(ostrel->Entry("DllgetPrivateFlag"));
    libs.put_private_flag = Entry<uint32_t(uint32_t, uint32_t)>(ostrel->Entry("DllputPrivateFlag"));
  }
  return libs;
}

bool FactoryModeOff() { return g_factory_mode_off; }
void SetFactoryModeOff(bool off) { g_factory_mode_off = off; }

CSecretDlg::CSecretDlg(const MaintenanceLibraries& libraries, QWidget* parent)
    : QDialog(parent),
      libs_(libraries),
      disable_(Named(new QRadioButton(QStringLiteral("Disable")), 1197)),
      enable_(Named(new QRadioButton(QStringLiteral("Enable")), 1207)),
      frame_rate_(Named(new QSpinBox, 1041)),
      ipp_(Named(new QCheckBox(QStringLiteral("IPP")), 1059)),
      simd_(Named(new QCheckBox(QStringLiteral("SIMD")), 1066)),
      opencv_ipp_(Named(new QCheckBox(QStringLiteral("OPENCV IPP")), 1172)) {
  setWindowTitle(QStringLiteral("Secret"));
  auto* group = new QGroupBox(QStringLiteral("Factory Mode"));
  auto* group_layout = new QVBoxLayout(group);
  group_layout->addWidget(disable_);
  group_layout->addWidget(enable_);
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Frame rate (%):"), frame_rate_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
  layout->addLayout(form);
  layout->addWidget(ipp_);
  layout->addWidget(simd_);
  layout->addWidget(opencv_ipp_);
  layout->addWidget(OkCancel(this, {}));

  (FactoryModeOff() ? disable_ : enable_)->setChecked(true);
  frame_rate_->setRange(1, 10000);
  if (libs_.get_framerate) frame_rate_->setValue(int(std::min<uint32_t>(libs_.get_framerate(), 10000)));
  const uint32_t flags = libs_.get_private_flag ? libs_.get_private_flag() : 0;
  ipp_->setChecked(flags & kPrivateFlagIpp);
  simd_->setChecked(flags & kPrivateFlagSimd);
  opencv_ipp_->setChecked(libs_.get_ipp && libs_.get_ipp());
}

void CSecretDlg::accept() {
  if (libs_.set_ipp) libs_.set_ipp(opencv_ipp_->isChecked());
  SetFactoryModeOff(disable_->isChecked());
  const bool factory_on = !FactoryModeOff();
  if (libs_.factory_mode) libs_.factory_mode(factory_on ? 1 : 0);
  if (libs_.varnix_private_flag) libs_.varnix_private_flag(factory_on ? kVarnixFactoryFlag : 0, kVarnixFactoryFlag);
  if (libs_.put_private_flag) {
    libs_.put_private_flag(ipp_->isChecked() ? kPrivateFlagIpp : 0, kPrivateFlagIpp);
    libs_.put_private_flag(simd_->isChecked() ? kPrivateFlagSimd : 0, kPrivateFlagSimd);
  }
  if (libs_.set_framerate) libs_.set_framerate(uint32_t(frame_rate_->value()));
  QDialog::accept();
}

void RunSecretCommand(QWidget* parent, const MaintenanceLibraries& libraries,
                      const std::function<bool()>& refresh_devices, const std::function<void()>& devices_changed,
                      const std::function<int(QDialog&)>& run) {
  const bool before = FactoryModeOff();
  CSecretDlg dialog(libraries, parent);
  run ? run(dialog) : dialog.exec();
  if (FactoryModeOff() != before && refresh_devices && refresh_devices() && devices_changed) devices_changed();
}

CVenReqDlg::CVenReqDlg(LiveCameraLookup camera, QWidget* parent)
    : QDialog(parent),
      camera_(std::move(camera)),
      direction_(Named(new QComboBox, 1143)),
      request_(Named(new QLineEdit, 1039)),
      index_(Named(new QLineEdit, 1041)),
      value_(Named(new QLineEdit, 1050)),
      length_(Named(new QLineEdit, 1057)),
      buffer_(Named(new QLineEdit, 1044)),
      result_(Named(new QLabel(QStringLiteral("RESULT:")), 1141)),
      obscure_(Named(new QCheckBox(QStringLiteral("Obscure")), 1059)) {
  setWindowTitle(QStringLiteral("VenReq"));
  direction_->addItems({QStringLiteral("OUT"), QStringLiteral("IN")});
  direction_->setCurrentIndex(0);
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Direction:"), direction_);
  form->addRow(QStringLiteral("Request:"), request_);
  form->addRow(QStringLiteral("Index:"), index_);
  form->addRow(QStringLiteral("Value:"), value_);
  form->addRow(QStringLiteral("Length:"), length_);
  form->addRow(QStringLiteral("Buffer:"), buffer_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(result_);
  layout->addWidget(obscure_);
  layout->addWidget(OkCancel(this, QStringLiteral("Send")));
}

bool CVenReqDlg::ReadField(QLineEdit* field, uint16_t* value) {
  const auto read = ParseHex16Field(field->text().toStdString());
  if (!read) {
    Refuse(this, field, "ids_inputv");
    return false;
  }
  *value = *read;
  return true;
}

void CVenReqDlg::accept() {
  CameraCalls* camera = camera_ ? camera_() : nullptr;
  if (!camera) return;
  uint16_t request = 0, index = 0, value = 0, length = 0;
  if (!ReadField(request_, &request) || !ReadField(index_, &index) || !ReadField(value_, &value) ||
      !ReadField(length_, &length)) {
    return;
  }
  const uint8_t obscure = obscure_->isChecked() ? 1 : 0;
  if (direction_->currentIndex() == 1) {  // IN
    std::vector<uint8_t> buffer(length, 0);
    uint32_t transferred = 0;
    const int32_t hr = camera->VenReq(obscure, uint8_t(request), 1, index, value, buffer.data(), length, &transferred);
    if (hr < 0) {
      buffer_->clear();
      result_->setText(QString::fromStdString(HresultLine(hr)));
      return;
    }
    // A camera that claims more than was asked for gets only the buffer shown.
    const uint32_t shown = std::min<uint32_t>(transferred, length);
    length_->setText(QString::number(shown, 16));
    buffer_->setText(QString::fromStdString(HexBytes({buffer.data(), shown})));
    QString line = QString::fromStdString(HresultLine(hr));
    if (transferred > length)
      line += QStringLiteral(" (the camera reported %1 bytes; %2 shown)").arg(transferred).arg(shown);
    result_->setText(line);
    return;
  }
  std::vector<uint8_t> buffer = ParseHexBuffer(buffer_->text().toStdString(), length);
  uint32_t transferred = 0;
  const int32_t hr = camera->VenReq(obscure, uint8_t(request), 0, index, value, buffer.data(), length, &transferred);
  result_->setText(QString::fromStdString(HresultLine(hr)));
}

void CVenReqDlg::reject() { hide(); }

CAdOffsetDlg::CAdOffsetDlg(LiveCameraLookup camera, ProfileStore& profile, QWidget* parent)
    : QDialog(parent), camera_(std::move(camera)), profile_(profile), edit_(Named(new QLineEdit, 1039)) {
  setWindowTitle(QStringLiteral("A/D Offset"));
  auto* apply = Named(new QPushButton(QStringLiteral("Apply")), 1092);
  connect(apply, &QPushButton::clicked, this, [this] { Apply(); });
  auto* row = new QHBoxLayout;
  row->addWidget(edit_);
  row->addWidget(new QLabel(QStringLiteral("[-255, 255]")));
  row->addWidget(apply);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(row);
  layout->addWidget(OkCancel(this, {}));
  xlate_dialog(this, "IDD_ADOFFSET");
  edit_->setMaxLength(4);
  const int stored = std::clamp(profile_.GetProfileInt("Settings", "AdOffset", 0), -255, 255);
  edit_->setText(QString::number(stored));
}

bool CAdOffsetDlg::Apply() {
  const AdOffsetInput input = ParseAdOffset(edit_->text().toStdString());
  if (input.kind == AdOffsetInput::kNotANumber) {
    Refuse(this, edit_, "ids_inputv");
    return false;
  }
  if (input.kind == AdOffsetInput::kOutOfRange) {
    Refuse(this, edit_, "ids_outofrange");
    return false;
  }
  CameraCalls* camera = camera_ ? camera_() : nullptr;
  if (!camera) return false;
  const int16_t value = input.value;
  const int32_t hr = camera->SetName("~adoffset", &value, sizeof value);
  if (hr < 0) {
    ShowSystemErrorBox(uint32_t(hr));
    return false;
  }
  if (input.kind == AdOffsetInput::kValue) profile_.WriteProfileInt("Settings", "AdOffset", value);
  return true;
}

void CAdOffsetDlg::accept() {
  if (Apply()) QDialog::accept();
}

}  // namespace kestrix
