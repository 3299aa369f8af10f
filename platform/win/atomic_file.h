// Replacing a file so that readers, a second writer and a crash see the old file or
// the new one, never a part: the bytes go to a temporary file of a unique name beside
// the target, reach the disk, are renamed over the target, and the folder's new entry
// reaches the disk too.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>

namespace win {

struct ReplaceOptions {
  // The new file's mode; unset: the target's, or 0666 less the umask for a new file.
  std::optional<mode_t> mode;
  // false: a crash right after may keep the old file (the new one is complete either
  // way); for stores written often, where the old state is acceptable.
  bool sync_folder = true;
};

enum class ReplaceStep { kNone, kCreate, kWrite, kSync, kRename };

// Where a replacement failed and errno's value there; true when it did not.
struct ReplaceResult {
  ReplaceStep failed = ReplaceStep::kNone;
  int error = 0;
  explicit operator bool() const { return failed == ReplaceStep::kNone; }
};

// A replacement written in pieces: the temporary file is made at construction (check
// status()), takes Write's bytes, and Commit moves it over the target; dropped without
// a successful Commit, it is removed and the target keeps its bytes.
class FileReplacement {
 public:
  explicit FileReplacement(std::string target);
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // The first failure so far (kCreate after construction, kWrite after a Write).
  const ReplaceResult& status() const { return status_; }
  // Every byte, across short writes; false (status() and errno say why) otherwise.
  bool Write(const void* data, size_t size);
  ReplaceResult Commit(const ReplaceOptions& options = {});

 private:
  std::string target_;
  std::string temp_;
  int fd_ = -1;
  ReplaceResult status_;
};

// Writes `size` bytes as the new content of `path`. On failure the temporary file is
// gone and an existing `path` keeps its bytes.
ReplaceResult WriteFileAtomically(const std::string& path, const void* data, size_t size,
                                  const ReplaceOptions& options = {});

// For writers that create the file by name themselves (cfitsio): a unique temporary
// name beside `target`, reserved by an empty file that the writer removes and makes
// again. Empty when no file can be made there (`*error` says why).
std::string ReserveReplacementName(const std::string& target, int* error);
// Moves the finished file `temp` over `target` as WriteFileAtomically does; `temp` is
// removed when this fails.
ReplaceResult CommitReplacement(const std::string& temp, const std::string& target,
                                const ReplaceOptions& options = {});

}  // namespace win
