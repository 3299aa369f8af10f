// The capture engine's dialogs (Qt Widgets), registered with the engine core at
// start-up. The dialog classes are public so that tests drive them without running a
// modal loop; the engine reaches them only through the registered table.
//
// Threads: everything here runs on the user-interface thread, except the registered
// warning, which any thread may raise (the box is shown by the user-interface
// thread). A dialog reads the engine handle it is given and writes to it only when
// the user changes a value (device controls, watermark) or accepts; it never keeps
// the handle past its own life.
#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "record_settings.h"
#include "vgrab.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QSlider;
class QSpinBox;

// Fills the engine's dialog table with this library's dialogs and registers it.
void vgrab_qt_register();

namespace vgrab::qt {

// One adjustable control of a device, as its description gives it.
struct DeviceControl {
  enum class Widget : uint8_t { kSlider, kCheck, kList };
  enum class Via : uint8_t { kVideoProcAmp, kCameraControl, kFbs, kHis, kSam, kV4l2 };
  Via via = Via::kVideoProcAmp;
  int32_t property = 0;  // the interface's property, the family's id, or the V4L2 control id
  Widget widget = Widget::kSlider;
  QString label;
  int32_t minimum = 0, maximum = 0, step = 1, def = 0;
  int32_t value = 0;
  bool can_auto = false;  // the device can set it itself
  bool automatic = false;
  bool read_only = false;
  std::vector<std::pair<int32_t, QString>> items;  // a list's entries, when the device names them
};

// The controls the handle's device has: the video amplifier's and camera control's
// properties through the control interfaces (which sit on the V4L2 controls), then
// the family's properties of FBS, HIS and SAM devices, or for other devices their
// further V4L2 controls as they describe them. Empty without a device.
std::vector<DeviceControl> ListDeviceControls(HVgrab h);
// Writes one control to the device; the device's HRESULT.
int32_t WriteDeviceControl(HVgrab h, const DeviceControl& control, int32_t value, bool automatic);

// Sliders, check boxes and lists built from ListDeviceControls; every change goes to
// the device at once, "Defaults" writes each control's default.
class DeviceControlsDlg : public QDialog {
  Q_OBJECT
 public:
  DeviceControlsDlg(HVgrab h, QWidget* parent = nullptr);
  const std::vector<DeviceControl>& Controls() const { return controls_; }
  // The editing widget of control `index` (QSlider, QCheckBox or QComboBox).
  QWidget* Editor(size_t index) const { return editors_[index]; }
  void RestoreDefaults();

 private:
  void Apply(size_t index, int32_t value);
  HVgrab h_;
  std::vector<DeviceControl> controls_;
  std::vector<QWidget*> editors_;
  std::vector<QCheckBox*> autos_;
};

// Pixel format, size and frame rate from the handle's capabilities; OK sets the
// format (PutCodec) and the size (PutEsize).
class StreamFormatDlg : public QDialog {
  Q_OBJECT
 public:
  StreamFormatDlg(HVgrab h, QWidget* parent = nullptr);
  void accept() override;
  QComboBox* Formats() const { return formats_; }
  QComboBox* Sizes() const { return sizes_; }
  int32_t Result() const { return result_; }

 private:
  void FillSizes();
  HVgrab h_;
  std::vector<VgrabCapability> caps_;
  QComboBox* formats_;
  QComboBox* sizes_;
  QLabel* rate_;
  uint32_t initial_fourcc_ = 0;
  int32_t result_ = 0;
};

// Codec, MJPEG quality and H.264 bit-rate scale for the next recording, and the
// broadcast server's address and port; OK stores them in the engine's settings.
class RecordOptionsDlg : public QDialog {
  Q_OBJECT
 public:
  explicit RecordOptionsDlg(QWidget* parent = nullptr);
  void accept() override;
  QComboBox* Codec() const { return codec_; }
  QSpinBox* Quality() const { return quality_; }
  QSpinBox* BitrateScale() const { return bitrate_; }
  QLineEdit* Address() const { return address_; }
  QSpinBox* Port() const { return port_; }

 private:
  QComboBox* codec_;
  QSpinBox* quality_;
  QSpinBox* bitrate_;
  QLineEdit* address_;
  QSpinBox* port_;
};

// Prefix and time-stamp style of the engine's names, with a sample.
class RecordFileOptionsDlg : public QDialog {
  Q_OBJECT
 public:
  explicit RecordFileOptionsDlg(QWidget* parent = nullptr);
  void accept() override;
  QLineEdit* Prefix() const { return prefix_; }
  QComboBox* Style() const { return style_; }
  QString Sample() const;

 private:
  QLineEdit* prefix_;
  QComboBox* style_;
  QLabel* sample_;
};

// The recordings' folder.
class RecordDirOptionsDlg : public QDialog {
  Q_OBJECT
 public:
  explicit RecordDirOptionsDlg(QWidget* parent = nullptr);
  void accept() override;
  QLineEdit* Folder() const { return folder_; }

 private:
  QLineEdit* folder_;
};

// Before a recording: container, codec, quality, time and frame limits, and "Show
// the rename dialog" (the caller's flag). Accepting stores the choices.
class RecordWizardDlg : public QDialog {
  Q_OBJECT
 public:
  RecordWizardDlg(bool show_rename, QWidget* parent = nullptr);
  void accept() override;
  bool ShowRename() const;
  QComboBox* Container() const { return container_; }
  QComboBox* Codec() const { return codec_; }
  QSpinBox* Quality() const { return quality_; }
  QCheckBox* TimeLimitOn() const { return time_on_; }
  QSpinBox* TimeLimit() const { return time_; }
  QCheckBox* FrameLimitOn() const { return frame_on_; }
  QSpinBox* FrameLimit() const { return frames_; }
  QCheckBox* Rename() const { return rename_; }

 private:
  void UpdateEnabled();
  QComboBox* container_;
  QComboBox* codec_;
  QSpinBox* quality_;
  QCheckBox* time_on_;
  QSpinBox* time_;
  QCheckBox* frame_on_;
  QSpinBox* frames_;
  QCheckBox* rename_;
};

// Moves the watermark while the values change (the video shows it); Cancel puts it
// back where it was.
class WaterMoveDlg : public QDialog {
  Q_OBJECT
 public:
  WaterMoveDlg(HVgrab h, QWidget* parent = nullptr);
  void reject() override;
  QSpinBox* Left() const { return x_; }
  QSpinBox* Top() const { return y_; }

 private:
  void MoveTo();
  HVgrab h_;
  int32_t start_x_ = 0, start_y_ = 0, x_now_ = 0, y_now_ = 0;
  QSpinBox* x_;
  QSpinBox* y_;
};

// Turns the watermark (degrees, three decimals) while the value changes; Cancel
// turns it back.
class WaterRotateDlg : public QDialog {
  Q_OBJECT
 public:
  WaterRotateDlg(HVgrab h, QWidget* parent = nullptr);
  void reject() override;
  QDoubleSpinBox* Angle() const { return angle_; }

 private:
  void TurnTo(int32_t thousandths);
  HVgrab h_;
  int32_t start_ = 0, now_ = 0;
  QDoubleSpinBox* angle_;
};

// The rows of the diagnosis: (label's control id, value). Without a handle one row
// says there is no live source.
struct DiagnoseRow {
  int control = 0;
  QString value;
};
std::vector<DiagnoseRow> DiagnoseRows(HVgrab h);

class DiagnoseDlg : public QDialog {
  Q_OBJECT
 public:
  DiagnoseDlg(HVgrab h, QWidget* parent = nullptr);
  // Every text the dialog shows, one line each ("label value").
  QString Text() const;
};

// Asks for a stream address; the broadcast server's own address is offered.
class OpenBroadcastDlg : public QDialog {
  Q_OBJECT
 public:
  explicit OpenBroadcastDlg(QWidget* parent = nullptr);
  void accept() override;
  QLineEdit* Edit() const { return edit_; }
  QString url;

 private:
  QLineEdit* edit_;
};

}  // namespace vgrab::qt
