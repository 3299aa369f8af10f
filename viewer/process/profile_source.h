#pragma once
// Where the line profile window takes its samples: one program-wide callback that
// start-up installs (the image view's sampling) and tests replace with scripted ones.
// The window never reads pixels itself.
#include <cstdint>
#include <functional>
#include <vector>

#include "graph_control.h"

class QWidget;

namespace kestrix {

// Appends the samples along the view's profile line to `samples` and answers the
// value maximum (255, 1023 .. 65535); 0 with a line but no sample, -1 without a line.
// A live source sets `context` (0 otherwise).
using ProfileCallback = std::function<int32_t(QWidget* view, std::vector<COLORREF16>& samples, int64_t* context)>;

// Installs the callback (empty: none, the window samples nothing).
void SetProfileCallback(ProfileCallback callback);
const ProfileCallback& TheProfileCallback();

}  // namespace kestrix
