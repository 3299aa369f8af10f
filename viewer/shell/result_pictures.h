// The pictures background work hands to the main frame: the focus-stacking result
// (message 2028) and the colour-composite result (message 1146), and the refresh of
// the comparison views. The image views take part through ResultView, which they
// implement; the frame finds them among its child frames' widgets.
#pragma once

#include <QWidget>

#include <vector>

#include "result_events.h"

namespace kestrix {

class CMainFrame;

// The image views among the frame's child frames, in tab order.
std::vector<QWidget*> OpenResultViews(const CMainFrame* frame);
// The child frame holding a view (the view itself when it is one), or null.
QWidget* FrameOfView(const CMainFrame* frame, const QWidget* view);

// 2028: a new activated image frame with the picture, its captured flag and scale.
// False when no frame could be made (the picture is freed).
bool OpenStackingResult(CMainFrame* frame, StackingResultEvent& result);
// 1146: acts on the record by `action`; -1 for a new result without a picture, else 0.
int HandleCompositeResult(CMainFrame* frame, CompositeRecord& record, int64_t action);
// Every other open view with a comparison view tells it to refresh.
void RefreshOtherCompareViews(const CMainFrame* frame, const QWidget* view);

// Handles 2028 and 1146 for the frame. Owned by the frame.
void HandleResultMessages(CMainFrame* frame);

}  // namespace kestrix
