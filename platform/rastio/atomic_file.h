// Replaces a file atomically: the bytes go to a temporary file in the target's folder,
// are flushed to the disk and renamed over the target. On any failure the temporary file
// is removed and an existing target keeps its bytes.
#pragma once

#include "rastio/dib_block.h"
#include "win/atomic_file.h"

#include <memory>
#include <string>

namespace rastio {

// A file written in place of `target`: the bytes go to a temporary file in the
// target's folder, and Commit puts it on the disk and renames it over the target.
// Dropped without Commit, the temporary file is removed and the target keeps its
// bytes. The constructor and Commit throw (Fail) with a text for the user.
class AtomicFile {
 public:
  explicit AtomicFile(const std::string& target);
  // Every byte, across short writes; false (errno set) when the disk refuses them.
  bool Write(const void* data, size_t n) { return file_.Write(data, n); }
  void Commit();

 private:
  std::string target_;
  win::FileReplacement file_;
};

void WriteFileAtomically(const std::string& path, ByteView bytes);

// The bytes of a whole file, in a buffer that is not zero-filled first (pictures are
// large; every byte is overwritten by the read).
struct FileBytes {
  std::unique_ptr<uint8_t[]> data;
  size_t size = 0;
  ByteView view() const { return ByteView(data.get(), size); }
};
// The whole file, refused above `limit` bytes.
FileBytes ReadWholeFile(const std::string& path, uint64_t limit);

}  // namespace rastio
