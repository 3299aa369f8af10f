#pragma once
// The program-wide segmentation settings dialog: scenario, outline style, fill holes,
// clean borders and how labels are drawn. Run modally by the count result pane; on OK
// the one record and the profile section "CountGlobal" hold the new values. With the
// area-fraction scenario (2) the border and label settings do not apply: their
// controls are disabled and OK leaves them as they were.

#include <QDialog>

#include "settings_table.h"

class ProfileStore;
class QCheckBox;
class QComboBox;

namespace kestrix {

inline constexpr int kSceneAreaFractions = 2;

class CCountGlobalDlg : public QDialog {
  Q_OBJECT
 public:
  // `options` is the program's record; `profile` may be null (nothing written).
  CCountGlobalDlg(CountGlobalOptions& options, ProfileStore* profile, QWidget* parent = nullptr);

  // Translates, fills the boxes and shows the record; the first show runs it.
  void OnInitDialog();
  // The label and border controls follow the scenario box.
  void OnSceneChanged();
  // Takes the controls into the record and the profile, then closes with OK.
  void OnOK();

  void accept() override { OnOK(); }

  QComboBox* SceneBox() const { return scene_; }
  QComboBox* OutlineBox() const { return outline_; }
  QComboBox* LabelBox() const { return label_; }
  QComboBox* LabelTypeBox() const { return labelType_; }
  QCheckBox* FillHolesBox() const { return fillHoles_; }
  QCheckBox* CleanBordersBox() const { return cleanBorders_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  CountGlobalOptions& options_;
  ProfileStore* profile_;
  bool initialised_ = false;
  QComboBox* scene_;
  QComboBox* outline_;
  QComboBox* label_;
  QComboBox* labelType_;
  QCheckBox* fillHoles_;
  QCheckBox* cleanBorders_;
};

// The dialog over `parent`, modal; true on OK.
bool RunCountGlobalDlg(QWidget* parent, CountGlobalOptions& options, ProfileStore* profile);

}  // namespace kestrix
