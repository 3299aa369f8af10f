/*
 * Turns the results of the win file-replacement layer into failures with a text for the user, and
 * reads whole files into memory. Both ways of writing, the AtomicFile object and the one-call
 * function, report through FailReplacement, so the same failed step gives the same message.
 */
#include "rastio/atomic_file.h"

#include "win/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace rastio {

namespace {

std::string SystemText(int error) {
  // This is the strerror_r that returns a pointer, which need not point into buf; the returned
  // string copies the text before buf goes away.
  char buf[256];
  return strerror_r(error, buf, sizeof buf);
}

// The text for the user of a failed replacement; `path` is the target.
[[noreturn]] void FailReplacement(const win::ReplaceResult& r, const std::string& path) {
  const std::string why = " (" + SystemText(r.error) + ")";
  // Fail throws, so the cases with a message do not run into the next one; the remaining steps
  // share the text after the switch.
  switch (r.failed) {
    case win::ReplaceStep::kCreate:
      Fail("The file cannot be created in its folder" + why + "; check that the folder exists and is writable.");
    case win::ReplaceStep::kWrite:
      Fail("The file could not be written" + why + "; the previous file, if any, is unchanged.");
    case win::ReplaceStep::kRename:
      Fail("The file could not replace \"" + path + "\"" + why + ".");
    case win::ReplaceStep::kNone:
    case win::ReplaceStep::kSync:
      break;
  }
  Fail("The file could not be written to the disk" + why + ".");
}

}  // namespace

AtomicFile::AtomicFile(const std::string& target) : target_(target), file_(target) {
  if (!file_.status()) FailReplacement(file_.status(), target_);
}

void AtomicFile::Commit() {
  const win::ReplaceResult r = file_.Commit();
  if (!r) FailReplacement(r, target_);
}

void WriteFileAtomically(const std::string& path, ByteView bytes) {
  const win::ReplaceResult r = win::WriteFileAtomically(path, bytes.data(), bytes.size());
  if (!r) FailReplacement(r, path);
}

FileBytes ReadWholeFile(const std::string& path, uint64_t limit) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // Saved first, because building the message may allocate and change errno.
    const int e = errno;
    Fail("The file \"" + path + "\" cannot be opened (" + SystemText(e) + ").");
  }
  // Closes the descriptor on every way out, including the throws below.
  struct Closer {
    int fd;
    ~Closer() { close(fd); }
  } closer{fd};
  struct stat st {};
  // A directory can also be opened read-only, so the type is checked before its size is used.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) Fail("\"" + path + "\" is not a file that can be opened.");
  if (uint64_t(st.st_size) > limit) Fail("The file \"" + path + "\" is too large to open.");
  FileBytes out;
  // The extra byte keeps the allocation above zero for an empty file; it is not counted in size.
  out.data.reset(new uint8_t[size_t(st.st_size) + 1]);  // default-initialised: no fill
  PreferHugePages(out.data.get(), size_t(st.st_size) + 1);
  const size_t want = size_t(st.st_size);
  // One read may deliver less than asked. The goal is fixed beforehand, so bytes appended
  // meanwhile are ignored.
  while (out.size < want) {
    const ssize_t n = read(fd, out.data.get() + out.size, want - out.size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) Fail("The file \"" + path + "\" could not be read (" + SystemText(errno) + ").");
    if (n == 0) break;  // the file shrank meanwhile: take what is there
    out.size += size_t(n);
  }
  return out;
}

}  // namespace rastio
