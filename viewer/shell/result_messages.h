// What the user is told about a focus-stacking run that ended with an error code.
#pragma once
#include <QString>
#include <optional>

#include "message_box_sink.h"

namespace kestrix {

inline constexpr int kMaxFocusStackImages = 512;

struct OutcomeBox {
  QString text;
  std::optional<MessageIcon> icon;  // none: a plain box with OK only
};

// The box for a negative outcome code, or nothing for 0 and above. `file` is the
// file name some codes carry.
std::optional<OutcomeBox> FocusStackingOutcomeBox(int code, const QString& file);

}  // namespace kestrix
