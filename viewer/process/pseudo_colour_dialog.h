#pragma once
// Pseudo colour: every colour of a picture replaced through its grey value by the
// entry of a colour table, the two-colour gradient or one of the 26 colour maps that
// libostrel colours camera frames with. The dialog previews on the view's picture
// from a copy it keeps and remembers its choice in the application profile.
#include <QDialog>
#include <functional>

#include "colorref.h"
#include "imaging/dib.h"

class CColorButton;
class CPddllGradient;
class ImageSettings;
class QComboBox;

inline constexpr char kPseudoColorSection[] = "PseudoColorDlg";
inline constexpr COLORREF kPseudoStartDefault = 255;      // red
inline constexpr COLORREF kPseudoEndDefault = 4227327;    // RGB 255, 128, 64

struct PseudoColorChoice {
  COLORREF start = kPseudoStartDefault;
  COLORREF end = kPseudoEndDefault;
  int table = 0;  // 0 the gradient, 1..26 a colour map
};
// What the profile holds; colours of 0x1000000 and above read as their defaults, the
// table is clamped to 0..26.
PseudoColorChoice LoadPseudoColorChoice(const ImageSettings& settings);
void StorePseudoColorChoice(ImageSettings& settings, const PseudoColorChoice& choice);

// Maps `picture` in place through the table of `colorMap` (-1 the gradient from
// `start` to `end`, 1..26 a map): palette pictures through their entries (reserved
// bytes cleared), 24- and 32-bit pictures pixel by pixel (the fourth byte kept),
// pictures of three 16-bit samples through a table of 2^(bits / 3) entries. False
// (nothing changed) for another bit count or a table that cannot be built.
bool ApplyPseudoColor(kestrix::Dib& picture, int colorMap, COLORREF start, COLORREF end);

class CPseudoColorDlg : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kTemplateId = 507;
  static constexpr int kStripId = 1333, kStartId = 1349, kEndId = 1397, kTableId = 1143;
  using Refresh = std::function<void(void* context)>;

  // Keeps a copy of the picture in `slot` (`size` bytes of its block) and shows its
  // pseudo-coloured form at once.
  CPseudoColorDlg(ImageSettings& settings, kestrix::Dib& slot, size_t size, Refresh refresh, void* context,
                  QWidget* parent = nullptr);

  CPddllGradient* Strip() const { return strip_; }
  CColorButton* StartButton() const { return start_; }
  CColorButton* EndButton() const { return end_; }
  QComboBox* TableBox() const { return table_; }

  // The picture anew from the saved copy when `restore`, then the current table over
  // it and a refresh.
  void ApplyPseudoColor(bool restore);
  void accept() override;
  void reject() override;

 private:
  void OnTable(int index);
  void OnColour();

  ImageSettings& settings_;
  kestrix::Dib& slot_;
  kestrix::Dib saved_;
  Refresh refresh_;
  void* context_;
  CPddllGradient* strip_ = nullptr;
  CColorButton* start_ = nullptr;
  CColorButton* end_ = nullptr;
  QComboBox* table_ = nullptr;
};
