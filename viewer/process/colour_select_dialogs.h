#pragma once
// Choosing a channel's colour: from a hue slider over the spectrum strip, from seven
// fixed swatches, or by a dye of the dye list, which also names it. The composite's
// channel dialog adds a "Background" box (a background channel takes no colour).
#include <QDialog>
#include <QString>

#include <array>
#include <cstdint>

#include "hue_strip.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSlider;

class CDialogSelectColor : public QDialog {
 public:
  static constexpr int kTemplateId = 1081;
  // How the colour was last chosen.
  enum Source { kInitial = 0, kHueSlider = 1, kSwatch = 2, kDyeList = 3 };

  // `dyeName` empty for none; `templateId` 1081, or 409 for the background form.
  CDialogSelectColor(HueColour colour, const QString& dyeName, int templateId = kTemplateId,
                     QWidget* parent = nullptr);

  HueColour Colour() const { return colour_; }
  // After OK: the selected dye's name, empty when none is selected.
  const QString& DyeName() const { return dyeName_; }
  int ChoiceSource() const { return source_; }
  int SliderPosition() const { return sliderPosition_; }
  int DyeSelection() const { return dyeSelection_; }

  CExtraColorButton* Swatch(int id) const;
  QSlider* Slider() const { return slider_; }
  QComboBox* DyeBox() const { return dyeBox_; }
  QLineEdit* ColourText(int id) const;

  void accept() override;

 protected:
  // The fixed swatches, the slider and the dye box (the background box disables them).
  void SetChoosingEnabled(bool enabled);
  QWidget* TopRow() const { return topRow_; }

 private:
  void Refresh();
  void SliderMoved(int position);
  void DyeChosen(int index);
  void AddDye(const QString& name, HueColour colour);

  HueColour colour_;
  QString dyeName_;
  int source_ = kInitial;
  int sliderPosition_ = 0;
  int dyeSelection_ = -1;
  HueColour initialColour_;
  bool refreshing_ = false;

  CGradient* gradient_ = nullptr;
  std::array<CExtraColorButton*, 10> swatches_{};
  QSlider* slider_ = nullptr;
  QComboBox* dyeBox_ = nullptr;
  QLineEdit* selectedText_ = nullptr;
  QLineEdit* currentText_ = nullptr;
  QWidget* topRow_ = nullptr;
};

class CDialogAddImage : public CDialogSelectColor {
 public:
  static constexpr int kTemplateId = 409;
  CDialogAddImage(HueColour colour, const QString& dyeName, bool backgroundAllowed, bool background,
                  QWidget* parent = nullptr);

  // With background set the caller takes white in place of the colour.
  bool Background() const { return background_; }
  QCheckBox* BackgroundBox() const { return box_; }

 private:
  void BackgroundChanged();

  bool backgroundAllowed_;
  bool background_;
  QCheckBox* box_ = nullptr;
};

// "Red: 255, Green: 000, Blue: 016" in the interface language.
QString FormatColourComponents(HueColour colour);

// The colour of a channel or a dyeing: the colour chosen on OK, with the selected dye's
// name (empty when none, at most 198 characters) put into `dyeName` when given; -1 on
// Cancel, `dyeName` left as it was.
int64_t SelectDyeColor(QWidget* parent, HueColour initial, QString* dyeName);
