#pragma once
// The image resolution: a typed value in a chosen unit, or a magnification
// preset's resolution. Units, decimals and presets come from their owners
// through small providers.
#include <QDialog>
#include <QString>
#include <vector>

class ProfileStore;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

struct ResolutionUnit {
  QString name;
  QString abbreviation;
  double ratio = 1;  // base-unit length of one of this unit
  bool inUse = true;
};

struct MagnificationPreset {
  QString name;
  double resolution = 0;
};

class ResolutionProviders {
 public:
  virtual ~ResolutionProviders() = default;
  // The units table; entry 0 is the pixel.
  virtual std::vector<ResolutionUnit> Units() const = 0;
  // The program's number of decimals, 0..6.
  virtual int DecimalsIndex() const = 0;
  virtual std::vector<MagnificationPreset> Magnifications() const = 0;
};

class CResDlg : public QDialog {
  Q_OBJECT
 public:
  CResDlg(double resolution, const ResolutionProviders& providers, ProfileStore& profile, QWidget* parent = nullptr);

  void OnInitDialog();
  void OnUnitChange();
  void OnPresetChange();
  void OnEditChange();
  // Checks and takes the value; refuses with a message and keeps the dialog open.
  void OnOK();

  double Resolution() const { return resolution_; }
  int PresetIndex() const { return preset_; }
  QComboBox* Units() const { return units_; }
  QComboBox* Presets() const { return presets_; }
  QLineEdit* Edit() const { return edit_; }
  QPushButton* OkButton() const { return ok_; }
  int exec() override;

  // The whole text as one finite decimal number; false for anything else.
  static bool ParseDecimal(const QString& text, double& value);

 private:
  double resolution_;
  int preset_ = -1;
  const ResolutionProviders& providers_;
  ProfileStore& profile_;
  std::vector<ResolutionUnit> unitRows_;  // the listed units, in list order
  std::vector<MagnificationPreset> presetRows_;
  QComboBox* presets_;
  QLineEdit* edit_;
  QLabel* perPixel_;
  QComboBox* units_;
  QPushButton* ok_;
  bool filling_ = false;
};
