#pragma once
// The stitching options wizard. It only collects values and keeps them in the profile
// section "Stitch"; the callers hand them to the stitching. The options-only sheet
// (the browser and the open-images strip, whose images are chosen already) starts at
// the first option page; the application's command puts the image page first.
// Page ids are the pages' dialog templates; each page sets the wizard buttons when it
// becomes current, as the sheet's button word says.
#include <QWizard>
#include <QWizardPage>
#include <array>
#include <optional>
#include <vector>

#include "image_picking.h"
#include "shell/process_commands.h"

class ProfileStore;
class QComboBox;
class QLabel;
class QSlider;

namespace kestrix {

inline constexpr int kStitchWizardFinish = 12325;  // ID_WIZFINISH
inline constexpr int kStitchWizardCancel = 2;

// The wizard buttons a page asks for.
inline constexpr int kWizardBack = 1, kWizardNext = 2, kWizardFinish = 4;

class CStitchPropertySheet;

// A page of the sheet: the wizard buttons it sets while it is current.
class StitchWizardPage : public QWizardPage {
  Q_OBJECT
 public:
  using QWizardPage::QWizardPage;
  virtual int WizardButtons() const = 0;
};

class CStitchImagePage : public StitchWizardPage {
  Q_OBJECT
 public:
  static constexpr int kTemplate = 466;
  // The lists and buttons of kAvailableSelectedPicking. Entries without a picture or
  // a name are not offered; each shows the file-name part of its name.
  CStitchImagePage(CStitchPropertySheet& sheet, std::vector<ImageListEntry> entries);
  bool isComplete() const override;
  bool validatePage() override;
  int nextId() const override;
  int WizardButtons() const override;
  ImagePicker* Picker() const { return picker_; }

 private:
  CStitchPropertySheet& sheet_;
  ImagePicker* picker_;
};

class CStitchOption1Page : public StitchWizardPage {
  Q_OBJECT
 public:
  static constexpr int kTemplate = 468;
  static constexpr int kDirection = 1143, kWraptype = 1147, kSeamFinder = 1152, kExposure = 1156,
                       kBundleAdjust = 1160, kDefaults = 1092;
  // Mode 0 follows the image page, mode 1 is the first page.
  CStitchOption1Page(CStitchPropertySheet& sheet, int mode);
  void initializePage() override;
  bool validatePage() override;  // Next and Finish
  void cleanupPage() override;   // Back (not on cancel)
  int nextId() const override;
  int WizardButtons() const override {
    return kWizardNext | kWizardFinish | (mode == 0 ? kWizardBack : 0);
  }
  void OnDefaults();
  QComboBox* Combo(int id) const;

  const int mode;
  // Direction, Wraptype, SeamFinder, ExposureCompensation, BundleAdjust, in the order
  // of the page's rows.
  std::array<int, 5> values{};
  const int feature = 0;  // neither shown nor stored; the callers hand it on

 private:
  void Show();
  void Leave();
  CStitchPropertySheet& sheet_;
  bool shown_ = false;
};

class CStitchOption2Page : public StitchWizardPage {
  Q_OBJECT
 public:
  static constexpr int kTemplate = 467;
  static constexpr int kMatchConf = 1421, kConfThresh = 1423, kMatchStrength = 1425,
                       kBlendStrength = 1426, kDefaults = 1092;
  CStitchOption2Page(CStitchPropertySheet& sheet, CStitchOption1Page* options1);
  void initializePage() override;
  bool validatePage() override;  // Finish
  void cleanupPage() override;   // Back (not on cancel)
  int nextId() const override { return -1; }
  int WizardButtons() const override { return kWizardBack | kWizardFinish; }
  void OnDefaults();
  QSlider* Slider(int id) const;
  QLabel* ValueText(int slider) const;

  CStitchOption1Page* const options1;
  // matchconf, confthresh, matchstrength, blendstrength, in the order of the sliders.
  std::array<int, 4> values{};

 private:
  void Show();
  void Leave();
  CStitchPropertySheet& sheet_;
  bool shown_ = false;
};

class CStitchPropertySheet : public QWizard {
  Q_OBJECT
 public:
  // The options-only sheet. The profile must outlive the sheet.
  explicit CStitchPropertySheet(ProfileStore& profile, QWidget* parent = nullptr);
  // The application's sheet: the image page over `entries`, then the option pages.
  CStitchPropertySheet(ProfileStore& profile, std::vector<ImageListEntry> entries,
                       QWidget* parent = nullptr);

  // kStitchWizardFinish when the user finished; the pages' values are then valid.
  int DoModal();
  void done(int result) override;
  // Enables Back, Next and Finish as the word says.
  void SetWizardButtons(int buttons);
  // The two option pages' values as the stitching takes them.
  StitchOptions Options() const;

  ProfileStore& profile() { return profile_; }
  // Set while a cancel unwinds the pages, which then write nothing.
  bool Cancelling() const { return cancelling_; }
  CStitchImagePage* ImagePage() const { return images_; }
  CStitchOption1Page* Option1Page() const { return options1_; }
  CStitchOption2Page* Option2Page() const { return options2_; }

 private:
  void Build(int options1_mode);
  void ApplyPageButtons();

  ProfileStore& profile_;
  CStitchImagePage* images_ = nullptr;
  CStitchOption1Page* options1_ = nullptr;
  CStitchOption2Page* options2_ = nullptr;
  bool cancelling_ = false;
};

// The application's stitching sheet over the open images: on Finish with at least two
// picked, the picked images as indices into `offered` in picking order and the options.
std::optional<StitchChoice> RunStitchSheet(QWidget* owner, ProfileStore& profile,
                                           const std::vector<ImageListEntry>& offered);

}  // namespace kestrix
