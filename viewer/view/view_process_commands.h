#pragma once
// The Process menu's denoise, sharpen, colour-toning and correction commands on the
// active image view: which picture forms each accepts (the others ignored or refused
// with a message), the preview dialog or processing routine it runs, and its step.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "rastio/dib_layout.h"

namespace kestrix {

class CScopeView;

// What a command does with a picture form.
enum class ProcessAcceptance : unsigned char {
  kA,  // deep, 24, 32, grey 8; refuses 1, 4 and colour-palette 8
  kB,  // 24, grey 8; ignores deep; refuses the rest
  kC,  // grey 8; ignores 1, 4 and colour-palette 8; refuses deep, 24, 32
  kD,  // deep, 24; ignores the rest
  kE,  // 24; ignores the rest
};
enum class ProcessVerdict : unsigned char { kRun, kIgnore, kRefuse };

// When a command is enabled (on top of the editable test).
enum class ProcessUpdate : unsigned char {
  kU1,  // deep, 8 bits (any palette) or 24
  kU2,  // 24 or 8 bits (any palette)
  kU3,  // deep, more than 8 bits, or grey 8
  kU4,  // deep or 24
  kU5,  // 24
};

enum class ProcessOperation : unsigned char {
  kDialog,        // a preview dialog applies it
  kInPlace,       // a processing routine changes the picture
  kDecolor,       // a new 8-bit picture replaces it
  kWhiteBalance,  // the camera library over the selection
};

// The processing routines the in-place commands call; tests answer them here.
enum class ProcessRoutine : unsigned char { kNone, kAwf, kLaplacian, kAmsr, kDeinterlace };
struct ProcessRoutines {
  std::function<int32_t(BITMAPINFOHEADER*)> awf, laplacian, amsr, deinterlace;
  std::function<BITMAPINFOHEADER*(const BITMAPINFOHEADER*, int32_t* code)> decolor;
};
ProcessRoutines& TheProcessRoutines();

struct ProcessCommandRow {
  int id;
  const char* menuText;
  ProcessUpdate update;
  ProcessAcceptance accepts;
  ProcessOperation operation;
  int dialog;  // template id; 0: none
  ProcessRoutine routine;
  bool waitCursor;
  const char* stepName;  // an xlate key, unless `literal`
  bool literal;
};

std::span<const ProcessCommandRow> ProcessCommandRows();
ProcessVerdict Accept(ProcessAcceptance accepts, int bitCount, bool greyPalette);

std::optional<bool> ProcessCommandEnabled(const CScopeView& view, int command);
// Runs a command of the table; false for other commands.
bool RunProcessCommand(CScopeView& view, int command);

}  // namespace kestrix
