// The small modal dialogs in which the user types a focus distance (millimetres),
// a focus position (motor steps) or a zoom factor. The caller gives the upper
// bound, the lower bound and the current value, runs the dialog and, after OK,
// sends `value`; a refused entry keeps the dialog open with a message.
#pragma once

#include <QDialog>
#include <QString>

#include <cstdint>
#include <optional>

namespace kestrix::camera {

inline constexpr int kTemplateAfDistance = 1601, kTemplateAfSteps = 1606, kTemplateZoom = 1722;

// A typed decimal times `scale`, truncated, when it is a finite decimal number
// (empty: 0) within lower..upper, both compared before any integer conversion.
enum class ScaledEntry { kAccepted, kNotANumber, kOutOfRange };
ScaledEntry ReadScaledDecimal(const QString& typed, double scale, int32_t lower, int32_t upper, int32_t* value);

// A distance in micrometres typed as millimetres; `text` is the typed text on
// entry and "%.2fmm" of the accepted value after OK.
class CAf1Dlg : public QDialog {
  Q_OBJECT
 public:
  CAf1Dlg(int32_t upper, int32_t lower, int32_t value, const QString& text, QWidget* parent = nullptr);
  void accept() override;

  int32_t upper, lower, value;
  QString text;
};

// A position in motor steps: a whole number of at most four characters.
class CAf2Dlg : public QDialog {
  Q_OBJECT
 public:
  CAf2Dlg(int32_t upper, int32_t lower, int32_t value, QWidget* parent = nullptr);
  void accept() override;

  int32_t upper, lower, value;
};

// A zoom factor in tenths (25 is 2.5X), typed with one decimal.
class CZoomDlg : public QDialog {
  Q_OBJECT
 public:
  CZoomDlg(int32_t upper, int32_t lower, int32_t value, QWidget* parent = nullptr);
  void accept() override;

  int32_t upper, lower, value;
};

}  // namespace kestrix::camera
