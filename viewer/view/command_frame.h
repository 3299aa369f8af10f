#pragma once
// The Image and Process menus' picture commands that share one frame: the editable
// test, the silent refusal of deep-colour pictures, the opened picture kept in the
// first undo step before the first change, the operation (a toolkit routine or a
// dialog), the named undo step and the refresh. The commands are rows of one table.

#include <optional>
#include <span>
#include <string>
#include <utility>

#include "imaging/dib.h"

namespace kestrix {

class CScopeView;

// When a row's command is enabled (each on top of the editable test).
enum class ImageUpdateRule : unsigned char {
  kEditable,
  kNotDeep,        // the picture is not deep colour
  kColourPicture,  // a colour picture (Gray Scale)
  kPseudoColour,   // 1-8, 24, 30, 32, 33, 36, 42 or 48 bits
  kFilterSheet,    // 8 or 24 bits
};

enum class ImageOperation : unsigned char {
  kByDialog,  // the dialog changes the picture
  kFilterColour,
  kExtractColour,
  kInvert,
  kFlipHorizontal,
  kFlipVertical,
  kGreyScale,
  kQuarterTurn,  // by the row's angle
  kAutoLevel,
  kAutoContrast,
};

// How the undo step's name is made.
enum class StepName : unsigned char {
  kKey,          // the text of the row's key
  kColour,       // "%s: %s" of the key and the chosen colour's text
  kGamma,        // "%s: %.1f" of the key and the dialog's value in tenths / 10
  kQuarterTurn,  // "%s: <angle>%s" of the key and the degree sign
  kRecorded,     // the dialog records its own step
  kNone,         // nothing is recorded by the view (the filter sheet's pages record theirs)
};

// The filter sheet has no template of its own: the dialog hook knows it by this id.
inline constexpr int kFilterSheetDialog = 30905;
inline constexpr int kColourChoiceDialog = 529;
inline constexpr int kRotateDialog = 525;

struct ImageCommandRow {
  int id;
  const char* menuText;
  ImageUpdateRule update;
  bool refusesDeep;
  int dialog;        // template id; 0: none
  int dialogValue;   // what the dialog starts from (channel, tenths, ...)
  ImageOperation operation;
  StepName name;
  const char* stepKey;
  bool relayout;     // the picture's size may change: the layout follows first
  int angle;         // quarter turns
};

std::span<const ImageCommandRow> ImageCommandRows();
const ImageCommandRow* FindImageCommand(int id);

// The command's update state in `view`; nothing for other commands.
std::optional<bool> ImageCommandEnabled(const CScopeView& view, int command);
// Runs a command of the table (silently nothing when it cannot run); false for
// other commands.
bool RunImageCommand(CScopeView& view, int command);

// The frame's steps that other commands share.
// Fills the opening step with the picture before its first change (through the
// application's undo store; nothing without one).
void EnsureOriginalSnapshot(CScopeView& view);
// Records `name` with the view's picture; false when nothing was recorded.
bool PushViewUndoStep(CScopeView& view, const std::string& name);
// The repaint callback a preview dialog calls after each change of its preview.
void PreviewRepaint(CScopeView* view);
// The fractions Auto Level (low_level, high_level) or Auto Contrast read from
// "Adjust": a stored integer in hundredths of a percent, else 50.
std::pair<double, double> AdjustFractions(const CScopeView& view, bool contrast);

}  // namespace kestrix
