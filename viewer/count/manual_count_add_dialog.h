#pragma once
// The editor of a new manual counting class: its name, colour, mark size and mark
// shape. Size and shape open at the values of the last OK ("CountManual" "size",
// "shape"); the shape list draws the shapes as the marks are drawn.

#include <QComboBox>
#include <QDialog>

#include <optional>

#include "color_button.h"
#include "color_popup_menu_ex.h"
#include "manual_count.h"

class ProfileStore;
class QLineEdit;
class PopupCleanupView;

namespace kestrix {

// The mark shapes as pictures; the item strings are not shown.
class CComboBoxCountManualShape final : public QComboBox {
  Q_OBJECT
 public:
  explicit CComboBoxCountManualShape(QWidget* parent = nullptr);
  // One item: the highlight or window colour behind, the shape `shape` in the window or
  // window-text colour on a square of side (height - 2) / 2, 2 pixels from the left,
  // vertically centred.
  static void DrawItem(QPainter& painter, const QRect& item, int shape, bool selected, const QPalette& palette);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// The editor's colour button: the 20 class colours, the proposed colour as automatic.
class CCountManualColorButton final : public CColorButton {
  Q_OBJECT
 public:
  using CColorButton::CColorButton;
};

class CCountManualAddDlg final : public QDialog {
  Q_OBJECT
 public:
  CCountManualAddDlg(uint32_t defaultColour, ProfileStore* profile, QWidget* parent = nullptr);

  // After OK: the trimmed name, the colour (the proposed one while the automatic entry
  // is chosen), the size 1..7 and the shape 0..6.
  QString name;
  int size = 3;
  int shape = 0;
  uint32_t Colour() const { return colour_->GetColor(); }
  // The class these make, without marks.
  ManualCountClass NewClass() const;

  QLineEdit* NameEdit() const { return nameEdit_; }
  CCountManualColorButton* ColourButton() const { return colour_; }
  QComboBox* SizeList() const { return sizes_; }
  CComboBoxCountManualShape* ShapeList() const { return shapes_; }

  void accept() override;

 private:
  ProfileStore* profile_;
  QLineEdit* nameEdit_;
  CCountManualColorButton* colour_;
  QComboBox* sizes_;
  CComboBoxCountManualShape* shapes_;
};

// The "Add..." command's editor run modally with the view's updates flag cleared; the
// new class on OK.
std::optional<ManualCountClass> AskManualCountClass(QWidget* parent, PopupCleanupView* updates, ProfileStore* profile,
                                                    uint32_t defaultColour);

}  // namespace kestrix
