// The path and limits of a new recording (astronomy edition): the record folder and
// sub-folder, a counter or time-stamp name, the rename prompt, and a free name.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace kestrix {

class CaptureProfile;

struct RecordFilePath {
  std::string path;
  int time_limit = 0;   // seconds; 0: none
  int frame_limit = 0;  // 0: none
};

// Offers a name (without its extension) to the user; nullopt when cancelled.
using RecordRenameAsk = std::function<std::optional<std::string>(const std::string& offered)>;

// nullopt only when the user cancels the rename prompt. `ask` is used when the record
// rename flag is set and `allow_rename`.
std::optional<RecordFilePath> BuildRecordFilePath(CaptureProfile& profile, bool allow_rename,
                                                  const RecordRenameAsk& ask);

}  // namespace kestrix
