// The trigger sheet's "Advanced" page for the features only some cameras have: the
// software-trigger mix, a UART on two general-purpose lines (its settings take effect
// at once, with test bytes sent and received), the exposure-active output window and
// the low-power time (both on Apply).
#pragma once

#include <QWidget>

#include "capture/trigger_sheet.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace kestrix {

class CIoAdvancedPage : public QWidget, public TriggerSheetPage {
  Q_OBJECT
 public:
  // `context` (with its camera) outlives the page; its `uart` and `io47` say what
  // the camera answered when its source started.
  CIoAdvancedPage(TriggerSheetContext& context, QWidget* parent = nullptr);

  bool OnApply() override;
  void Send();
  void Receive();

  QCheckBox* TriggerMix() const { return mix_; }
  QCheckBox* UartEnable() const { return enable_; }
  QComboBox* BaudRate() const { return baud_; }
  QComboBox* LineMode() const { return line_mode_; }
  QLineEdit* Tx() const { return tx_; }
  QPushButton* SendButton() const { return send_; }
  QLineEdit* Rx() const { return rx_; }
  QPushButton* ReceiveButton() const { return receive_; }
  QComboBox* ExposureMode() const { return mode_; }
  QLineEdit* StartLine() const { return start_; }
  QLineEdit* EndLine() const { return end_; }
  QLabel* LowPowerLabel() const { return low_power_label_; }
  QLineEdit* LowPower() const { return low_power_; }

 signals:
  void Modified();

 private:
  int32_t Io(uint32_t code, int32_t value);
  void EnableLines();
  void EnableUart();
  void StoreBaud();
  void StoreLineMode();

  TriggerSheetContext& context_;
  bool uart_;
  bool exposure_active_;
  bool low_power_supported_;
  QCheckBox* mix_;
  QCheckBox* enable_;
  QComboBox* baud_;
  QComboBox* line_mode_;
  QLineEdit* tx_;
  QPushButton* send_;
  QLineEdit* rx_;
  QPushButton* receive_;
  QComboBox* mode_;
  QLineEdit* start_;
  QSpinBox* start_spin_;
  QLineEdit* end_;
  QSpinBox* end_spin_;
  QLabel* low_power_label_;
  QLineEdit* low_power_;
};

}  // namespace kestrix
