#pragma once
// Base of every camera dialog: its background and texts take the theme colours,
// and ThemeChildControl gives its children the themed look. Open dialogs are
// re-themed when the style changes (SelectUIStyle).
#include <QComboBox>
#include <QDialog>

class QAbstractButton;

class CVisualManagerDialog : public QDialog {
  Q_OBJECT
 public:
  explicit CVisualManagerDialog(QWidget* parent = nullptr);
  ~CVisualManagerDialog() override;

  // By widget type: push buttons take the scheme's face and text colours (the
  // system ones under the other looks); check boxes that are not tristate, radio
  // buttons, group boxes, spin boxes and list headers are marked for the themed
  // painting; a slider is repainted when `repaintTrackbars` is set.
  static void ThemeChildControl(QWidget* child, bool repaintTrackbars);

  // The background and text colours from the theme, then every child themed.
  void ApplyTheme(bool repaintTrackbars);

  static void ReThemeOpenDialogs();
};

// A combo box painted in the theme colours under the dark style.
class CVisualManagerComboBox : public QComboBox {
  Q_OBJECT
 public:
  explicit CVisualManagerComboBox(QWidget* parent = nullptr);
  // Selects the first entry whose item data is `value` and answers `value`; with no
  // such entry the first entry is selected and 0 answered. Any combo box of a
  // dialog may be given, themed or not.
  static int SelectByItemData(QComboBox& combo, int value);
  int SelectByItemData(int value) { return SelectByItemData(*this, value); }
};

// Sets a check box's or radio button's width to its caption's width + its glyph
// width + 4 pixels at 96 DPI, scaled; height and position stay.
void FitButtonToText(QAbstractButton* button);
