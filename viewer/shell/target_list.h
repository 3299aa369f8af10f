// The astronomy edition's target list and its ".tgt" file: a format identifier, the
// count of names, each name as a length and UTF-16 units, and the MD5 of count,
// lengths and units. Used on the user-interface thread only.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kestrix {

using TargetNames = std::vector<std::u16string>;

// The list used when the per-user file cannot be read.
TargetNames DefaultTargetNames();

// The names of a complete, verified file; false (names untouched) otherwise. Counts
// and lengths larger than the rest of the file are refused before memory is taken.
bool ParseTargetFile(std::span<const uint8_t> bytes, TargetNames* names);
bool ReadTargetFile(const std::string& path, TargetNames* names);

std::string SerializeTargetFile(const TargetNames& names);
// Writes through a temporary file renamed over the old one; false when nothing was
// written.
bool WriteTargetFile(const std::string& path, const TargetNames& names);

// The application's list and the file it is kept in.
class TargetList {
 public:
  explicit TargetList(std::string path) : path_(std::move(path)), names_(DefaultTargetNames()) {}

  // Replaces the list by the per-user file's names; false (list kept) when the file
  // cannot be read.
  bool LoadTargets();
  // Replaces the list and writes the file, unless `names` equals the list already held
  // (same names, same order); answers whether the list changed.
  bool SetTargetList(const TargetNames& names);
  const TargetNames& names() const { return names_; }

 private:
  std::string path_;
  TargetNames names_;
};

}  // namespace kestrix
