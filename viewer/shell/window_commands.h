// Closing groups of child windows with one save question for all unsaved images,
// and the tab context menu's items. The frames and their views belong to the image
// view part of the program; Close All reads them through ChildFrames.
#pragma once
#include <QWidget>
#include <functional>
#include <vector>

namespace kestrix {

// The application-wide answer of the "Save Files" question.
enum MultiSaveAnswer : int {
  kSaveAnswerNone = 0,
  kSaveAnswerYes = 1,
  kSaveAnswerNo = 2,
  kSaveAnswerCancel = 3,
  kSaveAnswerYesToAll = 4,
  kSaveAnswerNoToAll = 5,
  kSaveAnswerBatchSave = 6,
};

class ChildFrames {
 public:
  virtual ~ChildFrames() = default;
  // The child frames, in window order.
  virtual std::vector<QWidget*> Frames() const = 0;
  // A frame whose view exists and has unsaved changes (picture or measurements).
  virtual bool Unsaved(QWidget* frame) const = 0;
  // A captured view that was neither renamed nor saved.
  virtual bool Temporary(QWidget* frame) const = 0;
  // Asks the frame to close (its own close saves or discards by the answer).
  virtual void Close(QWidget* frame) = 0;
};

// Asks "Save Files" for the unsaved frames; sets the answer; true for a completed
// question.
using FramePrompt = std::function<bool(const std::vector<QWidget*>& unsaved, int* answer)>;

// Closes every child frame but `keep`; one question for the unsaved ones. The answer
// is 0 again on every way out.
void CloseAllChildFrames(ChildFrames& frames, const FramePrompt& prompt, int* answer, QWidget* keep);
// The same over the temporary images only.
void CloseTemporaryImages(ChildFrames& frames, const FramePrompt& prompt, int* answer);
bool HasTemporaryImages(const ChildFrames& frames);

// Tab context menu: allowed-items flags of the tab area.
inline constexpr unsigned kTabAllowVertical = 0x1;
inline constexpr unsigned kTabAllowHorizontal = 0x2;
inline constexpr unsigned kTabAllowPrevious = 0x4;
inline constexpr unsigned kTabAllowNext = 0x8;
inline constexpr int kCmdCloseAll = 30208;
inline constexpr int kCmdCloseTemporary = 30432;
inline constexpr int kCmdRenamePicture = 31662;
inline constexpr int kCmdActivateVideo = 31477;
inline constexpr int kCmdNewHorizontalGroup = 31435;
inline constexpr int kCmdNewVerticalGroup = 31436;
inline constexpr int kCmdMoveToNextGroup = 31437;
inline constexpr int kCmdMoveToPreviousGroup = 31438;

// The items (command ids, 0 a separator) of the menu for the active child: menu 314
// for an image frame, 315 for others, without the group items the flags do not
// allow; without tab groups all four go, and the separator before them.
std::vector<int> TabMenuItems(bool image_frame, bool tab_groups, unsigned allowed);

}  // namespace kestrix
