#pragma once
// Editing the dye list: the dyes by name with their wavelengths and colour; every
// change that reaches the records is written to the per-user copy at once.
#include <QDialog>
#include <QString>

#include <functional>
#include <string>
#include <vector>

#include "dye_list.h"
#include "hue_strip.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QSlider;

// A new dye's name; OK only with a name.
class CDialogNewDye : public QDialog {
 public:
  static constexpr int kTemplateId = 133;
  explicit CDialogNewDye(const QString& name, QWidget* parent = nullptr);
  QString Name() const;
  QLineEdit* Edit() const { return edit_; }
  QPushButton* OkButton() const { return ok_; }

 private:
  QLineEdit* edit_;
  QPushButton* ok_;
};

class CDialogDyeList : public QDialog {
 public:
  static constexpr int kTemplateId = 132;
  enum class Answer { kYes, kNo, kCancel };

  explicit CDialogDyeList(QWidget* parent = nullptr);

  // What the user is asked; replaceable so the dialog can be driven without a modal loop.
  // The name of a new dye (the proposal in, false on Cancel).
  std::function<bool(QString& name)> askNewName;
  // Save the changed dye before switching: Yes, No or Cancel.
  std::function<Answer(const QString& text)> askSaveSwitch;

  // Reads the installed copy only, or the user copy and else the installed one; a
  // message and false when none opens.
  bool ReadDyeList(bool installedOnly);
  void WriteDyeList();

  const std::vector<DyeRecord>& Records() const { return records_; }
  bool Modified() const { return modified_; }
  int Selection() const { return selection_; }
  int ShownExcitation() const { return excitation_; }
  int ShownEmission() const { return emission_; }
  HueColour ShownColour() const { return colour_; }
  QComboBox* NameBox() const { return nameBox_; }
  QLineEdit* Field(int id) const;
  QSlider* Slider() const { return slider_; }
  QPushButton* Button(int id) const;
  CExtraColorButton* ColourButton() const { return colourButton_; }
  // The next "New Dye %d" number: counts on for the program's run.
  static int NextProposal();

  // One step of an up-down control (1008 or 1013).
  void StepWavelength(int upDownId, int delta);
  void accept() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowDye();
  bool UpdateData();
  void PutValues();
  bool ValidRecord(int selection) const;
  int RecordOf(int selection) const;
  void StoreShownInto(int selection);
  void ShowRecordOf(int selection);
  void SelectionChanged();
  void LeftField(QLineEdit* field);
  void SliderMoved(int position);
  void ChooseColour();
  void NewDye();
  void DeleteDye();
  void SaveDye();
  void ResetDye();
  void ReloadAll();
  void EnableSaveReset(bool enabled);
  int AddName(const QString& name, int recordIndex);

  std::string header_;
  std::vector<DyeRecord> records_;
  bool modified_ = false;
  bool initialised_ = false;
  bool refreshing_ = false;
  int selection_ = -1;
  int excitation_ = 546;
  int emission_ = 647;
  HueColour colour_ = 0x0000FF;
  int sliderPosition_ = 0;

  QComboBox* nameBox_;
  QLineEdit* excitationEdit_;
  QLineEdit* emissionEdit_;
  CGradient* gradient_;
  QSlider* slider_;
  CExtraColorButton* colourButton_;
  QLineEdit* colourText_;
  std::vector<QPushButton*> buttons_;
};

// Runs the dye list dialog modally (the main frame's "Edit Dye List" command).
void RunDyeListDialog(QWidget* parent);
