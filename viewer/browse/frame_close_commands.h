// Close and Close All But This of the browsing windows: the browse frame, the strip
// and the comparison frame answer them alike.
#pragma once

#include <QCoreApplication>
#include <QWidget>

#include <cstdint>
#include <optional>

#include "main_frame.h"
#include "tab_group_area.h"

namespace kestrix {

inline constexpr int kCmdCloseFrame = 31101;
inline constexpr int kCmdCloseOtherFrames = 31097;

// Closes `frame` as a child of the main frame's tabs; a frame in none goes later.
inline void CloseChildFrame(CMainFrame* main, QWidget* frame) {
  if (main && main->TabGroups() && main->TabGroups()->FindChild(frame))
    main->TabGroups()->CloseChild(frame);
  else
    frame->deleteLater();
}

// The two commands' states; none for other commands.
inline std::optional<bool> FrameCloseCommandEnabled(const CMainFrame* main, int command) {
  if (command == kCmdCloseFrame) return true;
  if (command == kCmdCloseOtherFrames) return main != nullptr;
  return std::nullopt;
}

// Runs one of the two commands for `frame`; false for other commands.
inline bool RunFrameCloseCommand(CMainFrame* main, QWidget* frame, int command) {
  if (command == kCmdCloseFrame) {
    CloseChildFrame(main, frame);
  } else if (command == kCmdCloseOtherFrames) {
    const auto keep = uint64_t(reinterpret_cast<uintptr_t>(frame));
    if (main) QCoreApplication::postEvent(main, new FrameMessage(kCloseOtherChildren, keep));
  } else {
    return false;
  }
  return true;
}

}  // namespace kestrix
