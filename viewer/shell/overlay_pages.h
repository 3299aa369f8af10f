// The video overlay pages in the program: the sheet that command 30236 runs over the
// main frame, and the text page among the preferences; both tell the current live
// window of a change.
#pragma once

#include "preferences_sheet.h"
#include "view/marker_pages.h"

class QWidget;

namespace kestrix {

class CMainFrame;

// The live commands' current live window, or null.
QWidget* CurrentLiveWindow(CMainFrame* frame);
// Posts message 1926 with the change to the live commands' current live window.
MarkerChangedNotice LiveMarkerNotice(CMainFrame* frame);
// Runs the sheet modally over `parent`.
void RunVideoOverlaySheet(Edition edition, CMainFrame* frame, QWidget* parent);
// Adds the text page to the preferences' registry.
void AddMarkerTxtPage(PageRegistry& registry, Edition edition, CMainFrame* frame);

}  // namespace kestrix
