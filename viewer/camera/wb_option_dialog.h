// The interval of the continuous white balance, in milliseconds (100 to 600000).
// OK stores a typed value in the caller's interval; a value that is no number or
// lies outside the range is refused with a message, the focus goes back to the edit
// and the caller's interval stays as it was.
#pragma once

#include <QDialog>

#include <cstdint>

namespace kestrix::camera {

inline constexpr uint32_t kWbIntervalMin = 100, kWbIntervalMax = 600000;

class CWbOptionDlg : public QDialog {
  Q_OBJECT
 public:
  CWbOptionDlg(uint32_t* interval, QWidget* parent = nullptr);
  void accept() override;

 private:
  uint32_t* interval_;
};

}  // namespace kestrix::camera
