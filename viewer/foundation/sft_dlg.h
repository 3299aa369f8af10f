#pragma once
// The reminder that the chosen format cannot keep the picture's measurements: it lists
// the formats that can and offers Continue (1), Cancel (2) and Reselect (3). "Don't
// remind later." is written to "Settings"/"RemindSaveNotSft" at once.
#include <QDialog>
#include <cstdint>

class ProfileStore;
class QCheckBox;
class QLabel;
class QPushButton;

class CSftDlg : public QDialog {
  Q_OBJECT
 public:
  enum Result { Continue = 1, Cancel = 2, Reselect = 3 };

  CSftDlg(uint32_t measurementSize, ProfileStore& profile, QWidget* parent = nullptr);

  // The explanation followed by one line per format that can hold measurementSize bytes.
  void OnInitDialog();
  void OnRemindClicked();
  void OnReselect();

  int exec() override;

  // JPEG keeps measurements only in its application segments, which hold 65,000 bytes.
  static constexpr uint32_t kJpegMeasurementLimit = 65001;
  // The format lines of the explanation ("\n    JPEG (*.jpg;*.jpeg)" ...).
  static QString SuitableFormats(uint32_t measurementSize);

  Result result = Cancel;
  bool remind;
  QLabel* Text() const { return text_; }
  QCheckBox* RemindCheck() const { return check_; }
  QPushButton* ReselectButton() const { return reselect_; }

 private:
  uint32_t size_;
  ProfileStore& profile_;
  QLabel* text_;
  QCheckBox* check_;
  QPushButton* reselect_;
};
