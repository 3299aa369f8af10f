// The row of up to nine buttons of which one carries a mark: the slot a filter
// wheel stands at, the objective in a nosepiece's light path. The mark is the
// button's image (a normal and a disabled drawing); the row is laid out in one line
// across the page with the template's left offset of the first button as the gap.
#pragma once

#include <QIcon>
#include <QPushButton>
#include <QRect>

#include <array>

namespace kestrix::camera {

// A push button whose image is the mark; no behaviour of its own. The row also takes
// the plain push buttons a dialog template builds.
class CMarkButton : public QPushButton {
  Q_OBJECT
 public:
  using QPushButton::QPushButton;
};

inline constexpr int kMarkButtonCount = 9;
// The buttons' control ids in slot order.
inline constexpr std::array<int, kMarkButtonCount> kMarkButtonIds = {1092, 1101, 1131, 1063, 1097,
                                                                     1111, 1095, 1234, 1636};
// The drawings of the mark and its disabled form.
inline constexpr int kMarkIcon = 328;
inline constexpr int kMarkDisabledIcon = 329;

// Places of buttons 0..shown-1 in a row of `dialogWidth`: with the gap g = the first
// button's template left, each is (dialogWidth - (shown + 1) g) / shown wide and
// button k starts at (k + 1) g + k width, at the template's top and height. Buttons
// from `shown` on get an empty rectangle; `shown` is taken within 1..9.
std::array<QRect, kMarkButtonCount> MarkRowPlaces(int shown, int dialogWidth, const QRect& firstTemplate);

class ImplMarkButton {
 public:
  // Takes the nine buttons of `page` by their ids (buttons it lacks stay absent) and
  // records the first one's template place, which drives the row.
  void BindMarkButtons(QWidget& page);
  // The mark at 8 pixels at 96 DPI scaled by the screen DPI by the first button's
  // height less 4.
  void LoadMarkIcons();
  // Shows buttons 0..shown-1 in one row across `dialogWidth`, hides the others.
  void LayoutMarkRow(int shown, int dialogWidth);
  // Button `index` gets the mark unless it has it, every other marked one loses it;
  // an index outside 0..limit-1 changes nothing. Only changed buttons are repainted;
  // the answer has bit k set for each button k that changed.
  unsigned SetMark(int index, int limit);
  // Takes the mark off every button.
  void ClearMarks();

  bool Marked(int index) const { return index >= 0 && index < kMarkButtonCount && marked_[size_t(index)]; }
  QPushButton* MarkButton(int index) const {
    return index >= 0 && index < kMarkButtonCount ? buttons_[size_t(index)] : nullptr;
  }
  const QIcon& MarkIcon() const { return icon_; }
  const QRect& FirstButtonTemplate() const { return firstTemplate_; }

 private:
  void ShowMark(int index, bool on);

  std::array<QPushButton*, kMarkButtonCount> buttons_{};
  std::array<bool, kMarkButtonCount> marked_{};
  QIcon icon_;
  QRect firstTemplate_;
};

}  // namespace kestrix::camera
