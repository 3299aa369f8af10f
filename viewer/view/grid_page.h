#pragma once
// The grid page of the preferences: the grid lines' colour, style and width and, in
// the astronomy edition, the reticle colour (section "Ruler"), and the button that
// opens the grid preset manager.

#include <QWidget>

#include <cstdint>
#include <functional>

#include "imaging/edition.h"

class ProfileStore;
class QComboBox;
class QPushButton;
class CColorButton;

namespace kestrix {

struct GridPageValues {
  uint32_t colour = 255;   // "clrGrid"
  int style = 0;           // "GridStyle" 0..3
  int pixel = 0;           // "GridPixel" 0..3: 0 and 1 are one pixel
  uint32_t reticle = 255;  // "clrReticule"
  bool operator==(const GridPageValues&) const = default;
};
GridPageValues ReadGridPageValues(const ProfileStore& profile);
// Writes the values; the reticle colour in the astronomy edition only.
void WriteGridPageValues(ProfileStore& profile, const GridPageValues& values, Edition edition);

// The width list's entry for a "GridPixel" value, and back.
int GridWidthEntry(int pixel);
int GridPixelOfEntry(int entry);

class CGridPage : public QWidget {
  Q_OBJECT
 public:
  CGridPage(Edition edition, const GridPageValues& values, std::function<void()> runManager, QWidget* parent = nullptr);

  GridPageValues Values() const;
  QComboBox* Style() const { return style_; }
  QComboBox* Width() const { return width_; }
  CColorButton* GridColour() const { return colour_; }
  CColorButton* ReticleColour() const { return reticle_; }

 signals:
  void Modified();

 private:
  QComboBox* style_;
  QComboBox* width_;
  CColorButton* colour_;
  CColorButton* reticle_;
};

}  // namespace kestrix
