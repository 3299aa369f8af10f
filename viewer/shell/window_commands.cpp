#include "window_commands.h"

#include <algorithm>
#include <array>

namespace kestrix {
namespace {

using Take = std::function<bool(QWidget*)>;

// One run of the close loop: returns when done; `answer` is 0 afterwards.
void CloseFrames(ChildFrames& frames, const FramePrompt& prompt, int* answer, const Take& take) {
  for (;;) {
    std::vector<QWidget*> unsaved;
    bool any = false;
    for (QWidget* frame : frames.Frames()) {
      if (!take(frame)) continue;
      any = true;
      if (frames.Unsaved(frame))
        unsaved.push_back(frame);
      else
        frames.Close(frame);
    }
    if (!any || unsaved.empty()) break;
    const bool done = prompt(unsaved, answer);
    if (done && (*answer == kSaveAnswerYes || *answer == kSaveAnswerNo)) {
      frames.Close(unsaved.front());  // its own close saves or discards, then ask again
      continue;
    }
    if (done) {
      for (QWidget* frame : unsaved) frames.Close(frame);
      break;
    }
    if (*answer == kSaveAnswerBatchSave) {
      for (QWidget* frame : unsaved) {
        if (!frames.Unsaved(frame)) frames.Close(frame);
      }
      break;
    }
    if (*answer == kSaveAnswerCancel) break;
  }
  *answer = kSaveAnswerNone;
}

}  // namespace

void CloseAllChildFrames(ChildFrames& frames, const FramePrompt& prompt, int* answer, QWidget* keep) {
  CloseFrames(frames, prompt, answer, [keep](QWidget* frame) { return frame != keep; });
}

void CloseTemporaryImages(ChildFrames& frames, const FramePrompt& prompt, int* answer) {
  CloseFrames(frames, prompt, answer, [&frames](QWidget* frame) { return frames.Temporary(frame); });
}

bool HasTemporaryImages(const ChildFrames& frames) {
  const auto all = frames.Frames();
  return std::any_of(all.begin(), all.end(), [&frames](QWidget* f) { return frames.Temporary(f); });
}

std::vector<int> TabMenuItems(bool image_frame, bool tab_groups, unsigned allowed) {
  std::vector<int> items;
  if (image_frame) items.push_back(kCmdCloseTemporary);
  items.push_back(kCmdCloseAll);
  // An unsaved picture can be given a name (the view's own command).
  if (image_frame) items.push_back(kCmdRenamePicture);
  // The live window is brought forward from any tab (F6 does it too).
  items.push_back(kCmdActivateVideo);
  items.push_back(0);
  struct Group {
    int command;
    unsigned flag;
  };
  constexpr std::array<Group, 4> kGroups{{{kCmdNewHorizontalGroup, kTabAllowHorizontal},
                                          {kCmdNewVerticalGroup, kTabAllowVertical},
                                          {kCmdMoveToNextGroup, kTabAllowNext},
                                          {kCmdMoveToPreviousGroup, kTabAllowPrevious}}};
  if (!tab_groups) {
    items.pop_back();  // the separator before the four
    return items;
  }
  for (const Group& g : kGroups) {
    if (allowed & g.flag) items.push_back(g.command);
  }
  return items;
}

}  // namespace kestrix
