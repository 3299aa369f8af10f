#pragma once
// The focus-stacking options wizard: the method, its pyramid parameters or the
// automatic reference, and the alignment. It only collects values and keeps them in
// the profile (sections "EDF", "EdfPyd", "EdfAlign"); the progress dialog hands them
// to the engine. Mode 1 (the open image windows) starts with the image selection
// page; modes 0 (browser files) and 2 (the open-images strip) start at the method.
// Page ids are the pages' dialog templates in the sheet's mode, so each page's Next
// answers the template of its target.
#include <QWizard>
#include <QWizardPage>

#include <vector>

#include "edf_engine.h"
#include "image_picking.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSlider;
class ProfileStore;

namespace kestrix {

inline constexpr int kEdfWizardFinish = 12325;  // ID_WIZFINISH
inline constexpr int kEdfWizardCancel = 2;

// The maximum rotation (tenths of a degree, 1..100) of an alignment slider position:
// the first half of 1..201 covers 0.1 to 1.0 degree, the second 1.0 to 10.0. Out of
// range positions and results give 10.
int EdfAngleOfPosition(int position);
// The same formula without the range checks (the value text while dragging).
int EdfAngleOfPositionUnchecked(int position);
// The slider position of a maximum rotation.
int EdfPositionOfAngle(int angle);

class CEdfPropertySheet;

class CEDFSelectPage : public QWizardPage {
  Q_OBJECT
 public:
  static constexpr int kTemplate = 1248;
  static constexpr int kAvailable = 1244, kSelected = 1239, kAdd = 1249, kAddAll = 1253, kDelete = 1256,
                       kClear = 1259;
  CEDFSelectPage(CEdfPropertySheet& sheet, std::vector<ImageListEntry> entries);
  bool isComplete() const override;
  bool validatePage() override;
  int nextId() const override;
  ImagePicker* Picker() const { return picker_; }

 private:
  CEdfPropertySheet& sheet_;
  ImagePicker* picker_;
};

class CEdfMethodPage : public QWizardPage {
  Q_OBJECT
 public:
  static constexpr int kCombo = 1143, kDescription = 1141;
  explicit CEdfMethodPage(CEdfPropertySheet& sheet);
  int nextId() const override;
  bool validatePage() override;
  void cleanupPage() override;  // Back: the method is kept as on Next
  QComboBox* Combo() const { return combo_; }

 private:
  void Leave();
  CEdfPropertySheet& sheet_;
  QComboBox* combo_;
};

class CEdfPydPage : public QWizardPage {
  Q_OBJECT
 public:
  static constexpr int kDetail = 1421, kTotal = 1423, kBackground = 1425, kDefaults = 1092, kDescription = 1145;
  explicit CEdfPydPage(CEdfPropertySheet& sheet);
  void initializePage() override;
  int nextId() const override;
  bool validatePage() override;
  void cleanupPage() override;
  void OnDefaults();
  QSlider* Slider(int id) const;
  QLabel* ValueText(int slider) const;

 private:
  void Set(int detail, int total, int background);
  void Leave();
  CEdfPropertySheet& sheet_;
  int loaded_method_ = -1;
};

class CEdfAlignPage : public QWizardPage {
  Q_OBJECT
 public:
  static constexpr int kNone = 1197, kShiftScale = 1207, kRotate = 1206, kSlider = 1421, kAngleText = 1177,
                       kValue = 1141, kDescription = 1145;
  explicit CEdfAlignPage(CEdfPropertySheet& sheet);
  void initializePage() override;
  int nextId() const override { return -1; }
  bool validatePage() override;  // Finish
  QSlider* Slider() const { return slider_; }
  QRadioButton* Radio(int id) const;
  QLabel* Value() const { return value_; }

 private:
  void Enable();
  void ShowAngle(int tenths);
  CEdfPropertySheet& sheet_;
  QSlider* slider_;
  QLabel* value_;
  QLabel* angle_text_;
  bool shown_ = false;
};

class CEdfFmPage : public QWizardPage {
  Q_OBJECT
 public:
  static constexpr int kAutoRef = 1059;
  explicit CEdfFmPage(CEdfPropertySheet& sheet);
  void initializePage() override;
  int nextId() const override { return -1; }
  bool validatePage() override;  // Finish
  QCheckBox* AutoRef() const { return check_; }

 private:
  CEdfPropertySheet& sheet_;
  QCheckBox* check_;
  bool shown_ = false;
};

class CEdfPropertySheet : public QWizard {
  Q_OBJECT
 public:
  // `entries`: the images offered by the selection page (mode 1 only). The profile
  // must outlive the sheet.
  CEdfPropertySheet(int mode, ProfileStore& profile, std::vector<ImageListEntry> entries = {},
                    QWidget* parent = nullptr);

  // kEdfWizardFinish when the user finished; the fields are then valid.
  int DoModal();
  void done(int result) override;
  // Set while a cancel unwinds the pages, which then write nothing.
  bool Cancelling() const { return cancelling_; }

  // The template of each page in this mode.
  int SelectId() const { return CEDFSelectPage::kTemplate; }
  int MethodId() const { return mode == 1 ? 1319 : 1328; }
  int PydId() const { return mode == 1 ? 1318 : 496; }
  int AlignId() const { return mode == 1 ? 1338 : 1332; }
  int FmId() const { return mode == 1 ? 1322 : 1325; }

  ProfileStore& profile() { return profile_; }

  int mode;
  int method = 0;
  EdfOptions options{};
  int alignment = 0;
  std::vector<const Dib*> selected;  // mode 1: the selection page's pictures, in order

  CEDFSelectPage* SelectPage() const { return select_; }
  CEdfMethodPage* MethodPage() const { return method_page_; }
  CEdfPydPage* PydPage() const { return pyd_; }
  CEdfAlignPage* AlignPage() const { return align_; }
  CEdfFmPage* FmPage() const { return fm_; }

 private:
  ProfileStore& profile_;
  CEDFSelectPage* select_ = nullptr;
  CEdfMethodPage* method_page_;
  CEdfPydPage* pyd_;
  CEdfAlignPage* align_;
  CEdfFmPage* fm_;
  bool cancelling_ = false;
};

}  // namespace kestrix
