// The Image and Process menus of the image windows: the picture commands the active
// image view answers (view/command_frame.h, view/crop_resolution.h), and the image
// status panes that follow the active view.
#pragma once

#include "imaging/edition.h"

namespace kestrix {

class CMainFrame;

// The menu bar's positions the two popups take in each edition.
inline constexpr int kImagePopupPosition = 5;
inline constexpr int kProcessPopupPositionStandard = 7;
inline constexpr int kProcessPopupPositionAstronomy = 6;
// The standard edition's Edit popup of picture windows.
inline constexpr int kEditPopupPosition = 1;
// The standard edition's Measurements popup: every measurement tool.
inline constexpr int kMeasurePopupPosition = 8;

// Gives the commands their texts and keys, fills the popups (shown while an image
// window is active) and keeps the status panes 149-283 of the active image view.
void AddPictureMenus(CMainFrame* frame, Edition edition);

}  // namespace kestrix
