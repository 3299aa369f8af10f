#pragma once
// The fonts the views' overlay labels share: made once, on first use, from the
// application's default font, and never freed by their users.

#include <QFont>

namespace kestrix {

struct OverlayResources {
  // The area and calibration labels.
  QFont standardFont;
  // The autofocus feedback text: the same font in bold.
  QFont secondFont;
};

// Needs the application object; the first call fixes both fonts.
const OverlayResources& TheOverlayResources();

}  // namespace kestrix
