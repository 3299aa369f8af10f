// The trigger sheet's "IO Control" page for cameras with I/O lines (opto-isolated
// input and output, general-purpose lines): it reads the selected line's settings from
// the camera and writes them back on Apply, all through the camera's I/O control
// operation. Apart from "Reset", nothing reaches the camera before Apply.
#pragma once

#include <QWidget>

#include <cstdint>

#include "capture/trigger_sheet.h"

class ProfileStore;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace kestrix {

class CameraCalls;

// Which groups of the page a line enables: input lines their activation, debouncer
// and delay; output lines their inverter and mode, the strobe group for output modes
// 2 and 5 and the user value for mode 3.
struct IoLineEnabling {
  bool input = false;
  bool output = false;
  bool strobe = false;
  bool user = false;
};
IoLineEnabling IoControlEnabling(bool input_line, int output_mode);

class CIoControlPage : public QWidget, public TriggerSheetPage {
  Q_OBJECT
 public:
  // `camera` and `profile` outlive the page; `io_lines` is the model's count.
  CIoControlPage(CameraCalls& camera, uint32_t io_lines, ProfileStore* profile, QWidget* parent = nullptr);

  bool OnApply() override;

  QComboBox* Line() const { return line_; }
  QComboBox* GpioMode() const { return gpio_; }
  QLineEdit* Format() const { return format_; }
  QComboBox* Activation() const { return activation_; }
  QLineEdit* Debouncer() const { return debouncer_; }
  QLineEdit* TriggerDelay() const { return delay_; }
  QComboBox* CounterSource() const { return counter_source_; }
  QLineEdit* CounterValue() const { return counter_value_; }
  QComboBox* OutputMode() const { return output_mode_; }
  QComboBox* Inverter() const { return inverter_; }
  QComboBox* StrobeMode() const { return strobe_mode_; }
  QLineEdit* StrobeDelay() const { return strobe_delay_; }
  QLineEdit* StrobeDuration() const { return strobe_duration_; }
  QLineEdit* UserValue() const { return user_value_; }
  QPushButton* Reset() const { return reset_; }
  QComboBox* PwmSource() const { return pwm_source_; }

 signals:
  void Modified();

 private:
  bool Read(uint32_t line, uint32_t code, int32_t* value);
  void Write(uint32_t line, uint32_t code, int32_t value);
  void SelectLine(int line);
  // Input line by the line and "GPIO Mode:" as shown.
  bool ShownAsInput() const;
  void Enable(bool input_line);
  // An empty field is skipped (true, nothing written); a refused one false.
  bool WriteNumber(QLineEdit* edit, uint32_t line, uint32_t code, uint32_t minimum, uint32_t maximum);

  CameraCalls& camera_;
  ProfileStore* profile_;
  QComboBox* line_;
  QComboBox* gpio_;
  QLineEdit* format_;
  QComboBox* activation_;
  QLineEdit* debouncer_;
  QSpinBox* debouncer_spin_;
  QLineEdit* delay_;
  QSpinBox* delay_spin_;
  QComboBox* counter_source_;
  QLineEdit* counter_value_;
  QComboBox* output_mode_;
  QComboBox* inverter_;
  QComboBox* strobe_mode_;
  QLineEdit* strobe_delay_;
  QSpinBox* strobe_delay_spin_;
  QLineEdit* strobe_duration_;
  QSpinBox* strobe_duration_spin_;
  QLineEdit* user_value_;
  QSpinBox* user_spin_;
  QPushButton* reset_;
  QComboBox* pwm_source_;
};

}  // namespace kestrix
