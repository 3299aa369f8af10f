/*
 * Builds both fonts inside a function-local static, so later calls return the same object without
 * asking the application again.
 */
#include "view/overlay_resources.h"

#include <QApplication>

namespace kestrix {

const OverlayResources& TheOverlayResources() {
  static const OverlayResources resources = [] {
    OverlayResources r;
    r.standardFont = QApplication::font();
    r.secondFont = r.standardFont;
    r.secondFont.setBold(true);
    return r;
  }();
  return resources;
}

}  // namespace kestrix
