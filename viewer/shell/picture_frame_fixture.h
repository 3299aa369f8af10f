// For tests: what a new image frame keeps of the picture message 1141 it is sent.
#pragma once

#include <QEvent>

#include <utility>

#include "open_documents.h"

namespace kestrix {

struct PictureKeeper {
  Dib picture;
  bool captured = false;
  double pixel_scale = 0;

  // Takes the picture out of a 1141 message; false for any other event.
  bool TakePicture(QEvent* e) {
    if (int(e->type()) != kPictureMessage) return false;
    auto* p = static_cast<NewFramePictureEvent*>(e);
    picture = std::move(p->dib);
    captured = p->captured;
    pixel_scale = p->pixel_scale;
    return true;
  }
};

}  // namespace kestrix
