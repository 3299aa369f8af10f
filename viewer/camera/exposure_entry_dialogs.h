// The small modal dialogs in which the user types an exposure time or a gain, and
// the two readers of typed whole numbers they share. The caller fills minimum,
// maximum and current value, runs the dialog and reads the result after OK. A
// refused entry keeps the dialog open with a message; nothing is handed back.
#pragma once

#include <QDialog>
#include <QString>

#include <cstdint>
#include <optional>

namespace kestrix::camera {

// printf of one floating-point value (C locale, as every number the dialogs write).
QString FormatDouble(const char* format, double value);

// A typed decimal number: digits with at most one point, a leading minus allowed,
// blanks around; no exponent, no hexadecimal, no infinity or NaN.
std::optional<double> ParseDecimalNumber(const QString& text);

// Field `id` of `dialog` as a 16-bit number in `base` (empty: 0). A sign, other
// characters or a value beyond 65535: the focus goes to the field, "ids_inputv"
// is shown, false.
bool ReadShortField(QWidget& dialog, int id, uint16_t* value, int base);
// Field `id` as an unsigned decimal within lo..hi (empty: 0, unchecked). Other
// characters: "ids_inputv"; a value outside the range (or beyond 32 bits):
// "ids_outofrange"; each moves the focus to the field and answers false.
bool ReadUIntFieldInRange(QWidget& dialog, int id, uint32_t* value, uint32_t lo, uint32_t hi);

// Microseconds typed as milliseconds with three decimals (edit 1039, arrows 1149).
class CExposureTimeDlg : public QDialog {
  Q_OBJECT
 public:
  CExposureTimeDlg(uint32_t min, uint32_t max, uint32_t current, QWidget* parent = nullptr);
  uint32_t value = 0;  // the accepted entry
  void accept() override;

 protected:
  CExposureTimeDlg(int templateId, uint32_t min, uint32_t max, uint32_t current, QWidget* parent);
  uint32_t min_, max_;
};

// For maxima of 10 s and more: seconds (1434), milliseconds (1039) and
// microseconds (1435), each with its arrows.
class CExposureTimeSecDlg : public QDialog {
  Q_OBJECT
 public:
  CExposureTimeSecDlg(uint32_t min, uint32_t max, uint32_t current, QWidget* parent = nullptr);
  uint32_t value = 0;  // the accepted entry
  void accept() override;

 private:
  uint32_t min_, max_;
};

// Whole milliseconds (the range error names them in microseconds).
class CExposureTimeFbsHisDlg : public QDialog {
  Q_OBJECT
 public:
  CExposureTimeFbsHisDlg(uint32_t min, uint32_t max, uint32_t current, QWidget* parent = nullptr);
  uint32_t value = 0;  // the accepted entry
  void accept() override;

 private:
  uint32_t min_, max_;
};

// Microseconds shown as milliseconds without trailing zeros ("1.5", "2").
class CExposureTimeSamDlg : public CExposureTimeDlg {
  Q_OBJECT
 public:
  CExposureTimeSamDlg(uint32_t min, uint32_t max, uint32_t current, QWidget* parent = nullptr);
};
QString SamMilliseconds(uint32_t microseconds);

// A gain in the camera's units.
class CGainDlg : public QDialog {
  Q_OBJECT
 public:
  CGainDlg(uint16_t min, uint16_t max, uint16_t current, QWidget* parent = nullptr);
  uint16_t value = 0;  // the accepted entry
  void accept() override;

 private:
  uint16_t min_, max_;
};

}  // namespace kestrix::camera
