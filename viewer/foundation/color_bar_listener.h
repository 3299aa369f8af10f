#pragma once
// What the creator of a stand-alone colour pop-up learns from its bar.
#include "colorref.h"

class IColorBarListener {
 public:
  // A colour was chosen on the bar.
  virtual void OnColorChosen(COLORREF colour) = 0;
  // The bar is being destroyed (the pop-up closed).
  virtual void OnColorBarDestroyed() = 0;
  // True just before a colour dialog opens from the bar, false after it closed.
  virtual void OnColorDialog(bool open) = 0;

 protected:
  ~IColorBarListener() = default;
};
