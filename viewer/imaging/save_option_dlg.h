#pragma once
// What the FITS, SER and raw option dialogs share: the zero-padding list 1046, an
// optional byte-order list 1143, an optional "save as defaults" box 1087, and OK,
// Cancel and Defaults 1019 below whatever the dialog adds in between. Texts come
// from the language tables (template "IDD_IOPT"); tests call the load, defaults and
// store steps without showing the dialog.
#include <QDialog>

class ProfileStore;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QPushButton;

class CSaveOptionDlg : public QDialog {
  Q_OBJECT
 public:
  int exec() override;

  // Fills the lists and selects the stored or given choices.
  virtual void OnInitDialog() = 0;
  virtual void OnDefaults() = 0;
  // Reads the choices, stores what must be stored and closes with OK.
  virtual void OnOK() = 0;

  QComboBox* ZeroPaddingList() const { return zeroPadding_; }
  QComboBox* ByteOrderList() const { return byteOrder_; }
  QCheckBox* DefaultsBox() const { return saveDefaults_; }
  QPushButton* DefaultsButton() const { return defaults_; }

  // 9 to 15 significant bits in a 16-bit word: only then is there padding to choose.
  static bool HasZeroPadding(int bitDepth) { return bitDepth >= 9 && bitDepth <= 15; }

 protected:
  struct Parts {
    bool byteOrder = false;
    bool saveDefaultsBox = false;
    bool firstRowFree = false;  // row 0 left for the dialog's own first control
  };
  CSaveOptionDlg(const QString& caption, Parts parts, ProfileStore& profile, QWidget* parent);

  // Translates, fills the lists that exist; the byte-order and padding choices are
  // clamped to the two entries. With `forceDefaults` the box is checked and fixed.
  void InitCommon(int byteOrder, int zeroPadding, bool forceDefaults);
  // True when OK must store the choices as the program's defaults.
  bool StoresDefaults(bool forceDefaults) const;
  // Rows between the lists and the buttons (each dialog's own controls).
  QGridLayout* Grid() const { return grid_; }
  int NextRow() const { return nextRow_; }

  ProfileStore& profile_;

 private:
  QComboBox* byteOrder_ = nullptr;
  QComboBox* zeroPadding_;
  QCheckBox* saveDefaults_ = nullptr;
  QPushButton* defaults_;
  QGridLayout* grid_;
  int nextRow_ = 0;
};
