#pragma once
// When Save (57603), Save As (57604) and Quick Save (30248) are enabled on a view, and
// running them; the saves themselves are CScopeView's (view_save.cpp).
#include <cstdint>
#include <optional>
#include <string>

#include "imaging/edition.h"

namespace kestrix {

class CScopeView;

inline constexpr int kCmdSave = 57603;
inline constexpr int kCmdSaveAs = 57604;
inline constexpr int kCmdQuickSave = 30248;
// The format number of camera raw files, which this program does not write back.
inline constexpr uint32_t kUnsavableFormat = 17;

// What the enabling rule reads of a view.
struct SaveCommandInputs {
  unsigned kind = 0;
  Edition edition = Edition::kStandard;
  bool picture = false;
  bool pictureModified = false;
  bool measurementsModified = false;  // as the title counts them (standard edition only)
  bool hasFile = false;
  std::string path;
  uint32_t formatNumber = 0;
  uint32_t measurementSize = 0;   // of the block a save would carry
  bool containerHasObject = false;
  bool databaseRecord = false;    // the view shows a record of a connected database
  bool liveHasSource = false;     // live views: the frame's source
  bool liveCanCapture = false;
};

// The enabled state of one of the three commands; none for another command.
std::optional<bool> SaveCommandEnabled(int command, const SaveCommandInputs& in);

SaveCommandInputs SaveCommandInputsOf(const CScopeView& view);
std::optional<bool> SaveCommandEnabled(const CScopeView& view, int command);
// Runs one of the three commands; false for another command.
bool RunSaveCommand(CScopeView& view, int command);

}  // namespace kestrix
