/*
 * Keeps registry-like keys and values in one checksummed text file per hive. A read loads and
 * parses the whole file on each call, without a lock and without a cache. A change goes through
 * ModifyHive, which takes the hive's lock, loads, lets a callback edit the records in memory, then
 * formats and replaces the file. ParseHive and FormatHive are inverse steps joined by
 * HiveContents, and parsing keeps the valid prefix of a damaged file. A RegistryKey holds just a
 * hive and a normalized path, so it can outlive the key it names.
 */
#include "win/registry_store.h"

#include "win/atomic_file.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>

#include "win/debug_output.h"
#include "win/text.h"

namespace win {
namespace {

constexpr std::string_view kHeader = "ostrel-hive 1";
// A hive is configuration, not bulk data: anything larger is treated as damage
// rather than read into memory.
constexpr off_t kMaxHiveBytes = off_t(64) << 20;

// ---------------------------------------------------------------- CRC-32 (IEEE)

constexpr std::array<uint32_t, 256> MakeCrcTable() {
  std::array<uint32_t, 256> t{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    // 0xEDB88320 is the CRC-32 polynomial with its bits reversed, so the register shifts right and
    // the low bit decides whether to fold it in.
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    t[i] = c;
  }
  return t;
}
constexpr std::array<uint32_t, 256> kCrcTable = MakeCrcTable();

uint32_t Crc32(std::string_view bytes) {
  uint32_t c = 0xFFFFFFFFu;
  // The cast to uint8_t matters where char is signed: a byte such as 0xE9 would otherwise
  // sign-extend before the XOR.
  for (char ch : bytes) c = kCrcTable[(c ^ uint8_t(ch)) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// ---------------------------------------------------------------- paths

std::string FoldCase(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = AsciiToLower(c);
  return out;
}

// Splits on '\', dropping empty components, and joins again: "\A\\b\" -> "A\b".
std::string NormalizePath(std::string_view path) {
  std::string out;
  size_t i = 0;
  while (i <= path.size()) {
    // When no separator is left, find gives npos and min turns it into the end of the path, so the
    // last component needs no trailing '\'. An empty result stands for the hive root.
    const size_t end = std::min(path.find('\\', i), path.size());
    if (end > i) {
      if (!out.empty()) out += '\\';
      out.append(path.substr(i, end - i));
    }
    i = end + 1;
  }
  return out;
}

// "a\b\c" gives "a\b" and "a" gives the empty path, the root. The result is a view into the
// argument and must not outlive it.
std::string_view ParentOf(std::string_view path) {
  const size_t slash = path.rfind('\\');
  return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
}

// The pointer refers into h.keys, so adding or erasing keys invalidates it.
HiveKeyRecord* FindKey(HiveContents& h, std::string_view path) {
  for (HiveKeyRecord& k : h.keys) {
    if (EqualsIgnoreAsciiCase(k.path, path)) return &k;
  }
  return nullptr;
}

HiveValueRecord* FindValue(HiveKeyRecord& key, std::string_view name) {
  for (HiveValueRecord& v : key.values) {
    if (EqualsIgnoreAsciiCase(v.name, name)) return &v;
  }
  return nullptr;
}

// Adds `path` and every missing ancestor. Answers true when something was added.
bool AddKeyWithParents(HiveContents& h, std::string_view path) {
  bool added = false;
  for (std::string_view p = path; !p.empty(); p = ParentOf(p)) {
    if (FindKey(h, p)) break;
    h.keys.push_back(HiveKeyRecord{std::string(p), {}});
    added = true;
  }
  return added;
}

// ---------------------------------------------------------------- format

constexpr char kHexDigits[] = "0123456789ABCDEF";

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

void AppendQuoted(std::string& out, std::string_view bytes) {
  out += '"';
  for (char c : bytes) {
    const uint8_t b = uint8_t(c);
    // Escaping '%' and '"' keeps the field unambiguous, and escaping control bytes means a newline
    // in a name cannot end the record: "50%" is written as "50%25" and a newline as "%0A".
    if (b >= 0x20 && b <= 0x7E && c != '"' && c != '%') {
      out += c;
    } else {
      out += '%';
      out += kHexDigits[b >> 4];
      out += kHexDigits[b & 15];
    }
  }
  out += '"';
}

void AppendHex(std::string& out, std::span<const uint8_t> bytes) {
  out += 'x';
  for (uint8_t b : bytes) {
    out += kHexDigits[b >> 4];
    out += kHexDigits[b & 15];
  }
}

// A cursor over one line's fields.
class LineReader {
 public:
  explicit LineReader(std::string_view line) : s_(line) {}
  bool AtEnd() const { return pos_ == s_.size(); }
  size_t Remaining() const { return s_.size() - pos_; }
  bool Space() { return Take(' '); }
  bool Word(std::string_view word) {
    if (s_.substr(pos_, word.size()) != word) return false;
    pos_ += word.size();
    return true;
  }
  // Undoes AppendQuoted, but also takes lower-case hex. A field that does not open with a quote
  // leaves the cursor in place, which lets ParseHive try Hex next. A missing closing quote is a
  // failure.
  bool Quoted(std::string& out) {
    out.clear();
    if (!Take('"')) return false;
    while (pos_ < s_.size()) {
      const char c = s_[pos_++];
      if (c == '"') return true;
      if (c == '%') {
        if (pos_ + 2 > s_.size()) return false;
        const int hi = HexValue(s_[pos_]), lo = HexValue(s_[pos_ + 1]);
        if (hi < 0 || lo < 0) return false;
        // For "%0A", hi is 0 and lo is 10, giving byte 10.
        out += char(hi << 4 | lo);
        pos_ += 2;
      } else if (uint8_t(c) < 0x20 || uint8_t(c) > 0x7E) {
        return false;
      } else {
        out += c;
      }
    }
    return false;
  }
  bool Hex(std::vector<uint8_t>& out) {
    out.clear();
    if (!Take('x')) return false;
    while (pos_ < s_.size() && s_[pos_] != ' ') {
      // Digits must come in pairs: "x123" yields 0x12 and then fails on the lone 3, while "x"
      // alone is valid and empty.
      if (pos_ + 2 > s_.size()) return false;
      const int hi = HexValue(s_[pos_]), lo = HexValue(s_[pos_ + 1]);
      if (hi < 0 || lo < 0) return false;
      out.push_back(uint8_t(hi << 4 | lo));
      pos_ += 2;
    }
    return true;
  }
  template <typename T>
  bool Number(T& out, int base = 10) {
    const char* first = s_.data() + pos_;
    const char* last = s_.data() + s_.size();
    // Signs are refused up front for any T. from_chars then rejects a value that does not fit,
    // such as 4294967296 for a uint32_t, and stops at the first non-digit, so callers must check
    // what follows.
    if (first == last || *first == '+' || *first == '-') return false;
    const auto [ptr, ec] = std::from_chars(first, last, out, base);
    if (ec != std::errc() || ptr == first) return false;
    pos_ += size_t(ptr - first);
    return true;
  }

 private:
  bool Take(char c) {
    if (pos_ < s_.size() && s_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }
  std::string_view s_;
  size_t pos_ = 0;
};

HiveReport Stop(HiveStatus status, size_t line, std::string detail) {
  return HiveReport{status, line, std::move(detail)};
}

// ---------------------------------------------------------------- files

std::string HiveFileName(Hive hive) {
  return hive == Hive::CurrentUser ? "HKCU.hive" : "HKLM.hive";
}

bool MakeDirectories(const std::string& dir) {
  // Starting at 1 skips a leading '/', which would give an empty part. "/a/b" makes "/a" and then
  // "/a/b".
  for (size_t i = 1; i <= dir.size(); ++i) {
    if (i == dir.size() || dir[i] == '/') {
      const std::string part = dir.substr(0, i);
      if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
  }
  struct stat st;
  // EEXIST was accepted above even if the existing entry is a file, so the final path is checked
  // to be a directory.
  return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

struct FileRead {
  HiveStatus status = HiveStatus::kMissing;  // kMissing, kOk (read) or kUnreadable
  std::string bytes;
  std::string detail;
};

FileRead ReadFile(const std::string& path) {
  FileRead r;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // Only ENOENT leaves the status at kMissing, which a writer may treat as an empty hive. Other
    // errors become kUnreadable, so ModifyHive will not replace a file it could not read.
    if (errno != ENOENT) {
      r.status = HiveStatus::kUnreadable;
      r.detail = std::string("open: ") + std::strerror(errno);
    }
    return r;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxHiveBytes) {
    r.status = HiveStatus::kUnreadable;
    r.detail = "not a regular file of at most 64 MiB";
    close(fd);
    return r;
  }
  r.bytes.resize(size_t(st.st_size));
  size_t got = 0;
  for (;;) {
    // Growing a full buffer also keeps the request above zero bytes, so a result of 0 means end of
    // file. For a 100-byte file: read 100, grow to 4196, read 0, trim back to 100.
    if (got == r.bytes.size()) r.bytes.resize(got + 4096);  // file may have grown
    const ssize_t n = read(fd, r.bytes.data() + got, r.bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      r.status = HiveStatus::kUnreadable;
      r.detail = std::string("read: ") + std::strerror(errno);
      close(fd);
      r.bytes.clear();
      return r;
    }
    if (n == 0) break;
    got += size_t(n);
    // The fstat check saw only the size at opening; this one bounds a file that grows while being
    // read.
    if (off_t(got) > kMaxHiveBytes) {
      r.status = HiveStatus::kUnreadable;
      r.detail = "larger than 64 MiB";
      close(fd);
      r.bytes.clear();
      return r;
    }
  }
  r.bytes.resize(got);
  close(fd);
  r.status = HiveStatus::kOk;
  return r;
}

// The hive reaches the disk before it replaces the old one, so after a crash it is the
// old or the new file, never an empty one; the folder is not synced (a crash may keep
// the old file), which halves the cost of a change, like the lazy flush of the Windows
// registry. Owner-only: the hive holds the user's settings.
bool ReplaceFileAtomically(const std::string& path, std::string_view bytes) {
  return bool(WriteFileAtomically(path, bytes.data(), bytes.size(), {.mode = 0600, .sync_folder = false}));
}

// Holds the writers' lock of one hive for its lifetime. flock locks belong to the
// open file description, so two threads of one process, each with its own
// descriptor, exclude each other just as two processes do.
class HiveWriteLock {
 public:
  explicit HiveWriteLock(const std::string& lock_path) {
    fd_ = open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) return;
    while (flock(fd_, LOCK_EX) != 0) {
      if (errno != EINTR) {
        // No locks on this file system: go on unlocked; the rename still keeps
        // readers from seeing a torn file.
        break;
      }
    }
  }
  ~HiveWriteLock() {
    if (fd_ >= 0) close(fd_);  // releases the lock
  }
  bool ok() const { return fd_ >= 0; }
  // A copy would close the same descriptor a second time, possibly after the number had been
  // reused for another file.
  HiveWriteLock(const HiveWriteLock&) = delete;
  HiveWriteLock& operator=(const HiveWriteLock&) = delete;

 private:
  int fd_ = -1;
};

struct LoadedHive {
  HiveContents contents;
  HiveReport report;
  std::string raw;  // the file's bytes, kept to save a damaged file before replacing it
};

LoadedHive LoadHive(Hive hive) {
  LoadedHive h;
  FileRead f = ReadFile(HiveFilePath(hive));
  if (f.status != HiveStatus::kOk) {
    h.report = HiveReport{f.status, 0, std::move(f.detail)};
    return h;
  }
  // Parsing comes before the move because it reads f.bytes. The records own their strings, so
  // moving the bytes away afterwards leaves them intact.
  h.report = ParseHive(f.bytes, h.contents);
  h.raw = std::move(f.bytes);
  return h;
}

// Runs `change` on the hive under the writers' lock and writes the result back when
// it answers true. Answers false when the change refused or the write failed.
template <typename Change>
bool ModifyHive(Hive hive, Change&& change) {
  const std::string dir = RegistryDirectory();
  // The lock file lives in this folder, so the folder must exist before the lock is taken.
  if (dir.empty() || !MakeDirectories(dir)) return false;
  const std::string path = HiveFilePath(hive);
  // The lock is on a separate file because each change renames a new file over the hive; a lock on
  // the hive itself would stay with the replaced file.
  HiveWriteLock lock(path + ".lock");
  if (!lock.ok()) return false;
  // Loading must happen under the lock. If it came earlier, two writers could start from the same
  // contents and the second would erase the first one's change.
  LoadedHive h = LoadHive(hive);
  if (h.report.status == HiveStatus::kUnreadable) return false;  // never overwrite blind
  // A refusal returns before anything is written, so a damaged hive also stays as it is until a
  // change goes ahead.
  if (!change(h.contents)) return false;
  if (h.report.status == HiveStatus::kTruncated || h.report.status == HiveStatus::kCorrupt) {
    ReplaceFileAtomically(path + ".corrupt", h.raw);
    OutputDebugText("registry: " + path + " was damaged (line " + std::to_string(h.report.line) +
                    ": " + h.report.detail + "); rewritten from what was readable, original kept as " +
                    path + ".corrupt\n");
  }
  return ReplaceFileAtomically(path, FormatHive(h.contents));
}

}  // namespace

// ---------------------------------------------------------------- format entry points

std::string FormatHive(const HiveContents& contents) {
  std::vector<const HiveKeyRecord*> keys;
  keys.reserve(contents.keys.size());
  for (const HiveKeyRecord& k : contents.keys) keys.push_back(&k);
  // Folded paths sort parents before children ("a" < "a\b").
  std::sort(keys.begin(), keys.end(), [](const HiveKeyRecord* a, const HiveKeyRecord* b) {
    return FoldCase(a->path) < FoldCase(b->path);
  });

  std::string out(kHeader);
  out += '\n';
  size_t records = 0;
  for (const HiveKeyRecord* k : keys) {
    out += "key ";
    AppendQuoted(out, k->path);
    out += '\n';
    ++records;
    for (const HiveValueRecord& v : k->values) {
      out += "value ";
      AppendQuoted(out, v.name);
      out += ' ';
      out += std::to_string(v.value.type);
      out += ' ';
      // REG_SZ is quoted to stay readable in the file. ParseHive picks the decoder by the field's
      // first character, not by the type.
      if (v.value.type == REG_SZ) {
        AppendQuoted(out, std::string_view(reinterpret_cast<const char*>(v.value.data.data()),
                                           v.value.data.size()));
      } else {
        AppendHex(out, v.value.data);
      }
      out += '\n';
      ++records;
    }
  }
  char crc[9];
  // The sum is taken before the end line is appended, matching the range that ParseHive checks.
  const uint32_t c = Crc32(out);
  // Takes the highest four bits first: shift 28 for i = 0, down to 0 for i = 7. Leading zeros
  // stay, because the parser insists on exactly eight digits.
  for (int i = 0; i < 8; ++i) crc[i] = kHexDigits[(c >> (28 - 4 * i)) & 15];
  crc[8] = 0;
  out += "end " + std::to_string(records) + " " + crc + "\n";
  return out;
}

HiveReport ParseHive(std::string_view text, HiveContents& out) {
  out.keys.clear();
  size_t pos = 0;
  size_t line_number = 0;
  size_t records = 0;
  // Points at the last key in out.keys. Growing the vector may move the records, so it is set
  // again right after each push_back.
  HiveKeyRecord* current = nullptr;
  std::string name, sz;
  std::vector<uint8_t> hex;

  // Missing ancestors of a key that did parse are implied, so Open of a parent works
  // even in a hand-edited file.
  auto finish = [&](HiveReport report) {
    // The count is fixed before the loop because AddKeyWithParents appends to the same vector.
    // Appended keys need no visit, as their ancestors are added in the same walk.
    const size_t n = out.keys.size();
    for (size_t i = 0; i < n; ++i) {
      const std::string path = out.keys[i].path;  // copy: push_back may reallocate
      AddKeyWithParents(out, ParentOf(path));
    }
    return report;
  };

  for (;;) {
    const size_t start = pos;
    const size_t nl = text.find('\n', pos);
    if (nl == std::string_view::npos) {
      const std::string_view rest = text.substr(start);
      // A first line cut short is told apart from a foreign file: "ostrel-h" is a prefix of the
      // header and counts as truncated, while "hello" is corrupt.
      if (line_number == 0 && !kHeader.starts_with(rest)) {
        return finish(Stop(HiveStatus::kCorrupt, 1, "bad header"));
      }
      const char* what = rest.empty() ? "no end line" : "last line incomplete";
      if (text.empty()) what = "empty file";
      return finish(Stop(HiveStatus::kTruncated, line_number + 1, what));
    }
    const std::string_view line = text.substr(start, nl - start);
    pos = nl + 1;
    ++line_number;

    if (line_number == 1) {
      if (line != kHeader) return finish(Stop(HiveStatus::kCorrupt, 1, "bad header"));
      continue;
    }
    LineReader r(line);
    if (r.Word("key ")) {
      if (!r.Quoted(name) || !r.AtEnd()) {
        return finish(Stop(HiveStatus::kCorrupt, line_number, "bad key line"));
      }
      const std::string path = NormalizePath(name);
      // Only the normalized spelling is accepted. "\A" and "A" name the same key, so taking both
      // would let duplicates past FindKey.
      if (path != name) return finish(Stop(HiveStatus::kCorrupt, line_number, "bad key path"));
      if (FindKey(out, path)) {
        return finish(Stop(HiveStatus::kCorrupt, line_number, "duplicate key"));
      }
      out.keys.push_back(HiveKeyRecord{path, {}});
      current = &out.keys.back();
      ++records;
    } else if (r.Word("value ")) {
      uint32_t type = 0;
      RegValue value;
      if (!r.Quoted(name) || !r.Space() || !r.Number(type) || !r.Space()) {
        return finish(Stop(HiveStatus::kCorrupt, line_number, "bad value line"));
      }
      if (r.Quoted(sz)) {
        value.data.assign(sz.begin(), sz.end());
      } else if (!r.Hex(value.data)) {
        return finish(Stop(HiveStatus::kCorrupt, line_number, "bad value data"));
      }
      if (!r.AtEnd()) return finish(Stop(HiveStatus::kCorrupt, line_number, "bad value line"));
      // Checked before FindValue, which dereferences current.
      if (!current) return finish(Stop(HiveStatus::kCorrupt, line_number, "value before any key"));
      if (FindValue(*current, name)) {
        return finish(Stop(HiveStatus::kCorrupt, line_number, "duplicate value"));
      }
      value.type = type;
      current->values.push_back(HiveValueRecord{name, std::move(value)});
      ++records;
    } else if (r.Word("end ")) {
      size_t count = 0;
      uint32_t crc = 0;
      // Exactly eight characters must remain and the number must use them up, so a shorter
      // checksum or one with a stray character is refused.
      if (!r.Number(count) || !r.Space() || r.Remaining() != 8 || !r.Number(crc, 16) ||
          !r.AtEnd()) {
        return finish(Stop(HiveStatus::kCorrupt, line_number, "bad end line"));
      }
      // When the count or the checksum is wrong, the records parsed so far stay in `out`; only the
      // status tells the caller about the damage.
      if (count != records) {
        return finish(Stop(HiveStatus::kCorrupt, line_number, "record count mismatch"));
      }
      // `start` is where the end line begins, so the sum covers the header and the records but not
      // the line that holds it.
      if (crc != Crc32(text.substr(0, start))) {
        return finish(Stop(HiveStatus::kCorrupt, line_number, "checksum mismatch"));
      }
      if (pos != text.size()) {
        return finish(Stop(HiveStatus::kCorrupt, line_number + 1, "bytes after the end line"));
      }
      return finish(HiveReport{HiveStatus::kOk, 0, {}});
    } else {
      return finish(Stop(HiveStatus::kCorrupt, line_number, "unknown line"));
    }
  }
}

// Only reports: a damaged file is not repaired here, and the parsed contents are dropped.
HiveReport CheckHive(Hive hive) { return LoadHive(hive).report; }

// ---------------------------------------------------------------- locations

std::string RegistryDirectory() {
  if (const char* d = std::getenv("OSTREL_REGISTRY_DIR"); d && *d) return d;
  // A relative XDG_CONFIG_HOME is ignored, as it would make the hive's location depend on the
  // working directory.
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x == '/') {
    return std::string(x) + "/ostrel";
  }
  if (const char* home = std::getenv("HOME"); home && *home) {
    return std::string(home) + "/.config/ostrel";
  }
  // No HOME (a service): the account's home folder; getpwuid_r, as other threads
  // may be looking up accounts too.
  passwd pw;
  passwd* found = nullptr;
  std::vector<char> buf(16384);
  // getpwuid_r returns 0 with a null `found` when the account has no entry, so both are tested.
  // pw_dir points into buf and is copied into the result before buf is destroyed.
  if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found &&
      found->pw_dir && *found->pw_dir) {
    return std::string(found->pw_dir) + "/.config/ostrel";
  }
  // An empty result makes ModifyHive refuse the change.
  return {};
}

std::string HiveFilePath(Hive hive) { return RegistryDirectory() + "/" + HiveFileName(hive); }

// ---------------------------------------------------------------- RegistryKey

std::optional<RegistryKey> RegistryKey::Open(Hive hive, std::string_view path) {
  std::string p = NormalizePath(path);
  if (p.empty()) return RegistryKey(hive, std::move(p));  // the hive root always exists
  LoadedHive h = LoadHive(hive);
  // A missing or unreadable file loads as an empty hive, so any path but the root gives nullopt.
  if (!FindKey(h.contents, p)) return std::nullopt;
  return RegistryKey(hive, std::move(p));
}

std::optional<RegistryKey> RegistryKey::Create(Hive hive, std::string_view path) {
  std::string p = NormalizePath(path);
  if (p.empty()) return RegistryKey(hive, std::move(p));
  {
    LoadedHive h = LoadHive(hive);
    // An existing key is returned without taking the lock or writing, so this also works where the
    // hive cannot be written.
    if (FindKey(h.contents, p)) return RegistryKey(hive, std::move(p));
  }
  bool exists = false;
  const bool ok = ModifyHive(hive, [&](HiveContents& c) {
    exists = !AddKeyWithParents(c, p);
    return !exists;  // another writer may have created it meanwhile
  });
  // ModifyHive answers false both when the key turned out to exist and when the write failed;
  // `exists` separates the two.
  if (!ok && !exists) return std::nullopt;
  return RegistryKey(hive, std::move(p));
}

std::optional<RegValue> RegistryKey::Query(std::string_view name) const {
  LoadedHive h = LoadHive(hive_);
  HiveKeyRecord* key = FindKey(h.contents, path_);
  if (!key) return std::nullopt;
  HiveValueRecord* v = FindValue(*key, name);
  if (!v) return std::nullopt;
  return std::move(v->value);
}

std::optional<uint32_t> RegistryKey::QueryDword(std::string_view name) const {
  const std::optional<RegValue> v = Query(name);
  if (!v || v->type != REG_DWORD || v->data.size() != 4) return std::nullopt;
  // The lowest byte comes first: 78 56 34 12 in hex reads as 0x12345678. Widening before the shift
  // keeps a top byte of 0x80 or more out of the sign bit of int.
  return uint32_t(v->data[0]) | uint32_t(v->data[1]) << 8 | uint32_t(v->data[2]) << 16 |
         uint32_t(v->data[3]) << 24;
}

std::optional<std::string> RegistryKey::QueryString(std::string_view name) const {
  const std::optional<RegValue> v = Query(name);
  if (!v || v->type != REG_SZ) return std::nullopt;
  return std::string(v->data.begin(), std::find(v->data.begin(), v->data.end(), uint8_t(0)));
}

std::vector<std::string> RegistryKey::ValueNames() const {
  LoadedHive h = LoadHive(hive_);
  std::vector<std::string> names;
  if (HiveKeyRecord* key = FindKey(h.contents, path_)) {
    for (const HiveValueRecord& v : key->values) names.push_back(v.name);
  }
  return names;
}

std::vector<std::string> RegistryKey::SubKeyNames() const {
  LoadedHive h = LoadHive(hive_);
  std::vector<std::string> names;
  for (const HiveKeyRecord& k : h.contents.keys) {
    // The root record has an empty path whose parent is also empty, so without the first test the
    // root would list itself. For path_ "A", "A\B" gives "B", while "A\B\C" is skipped because its
    // parent is "A\B".
    if (k.path.empty() || !EqualsIgnoreAsciiCase(ParentOf(k.path), path_)) continue;
    const size_t slash = k.path.rfind('\\');
    names.push_back(slash == std::string::npos ? k.path : k.path.substr(slash + 1));
  }
  return names;
}

bool RegistryKey::Set(std::string_view name, uint32_t type, std::span<const uint8_t> data) {
  return ModifyHive(hive_, [&](HiveContents& c) {
    HiveKeyRecord* key = FindKey(c, path_);
    if (!key) {
      // The root always exists; any other key deleted meanwhile stays deleted
      // (Windows answers ERROR_KEY_DELETED to a handle of a deleted key).
      if (!path_.empty()) return false;
      // The root has no record until its first value is set, since AddKeyWithParents stops at the
      // empty path.
      c.keys.push_back(HiveKeyRecord{"", {}});
      key = &c.keys.back();
    }
    RegValue value{type, std::vector<uint8_t>(data.begin(), data.end())};
    if (HiveValueRecord* v = FindValue(*key, name)) {
      // Replaces the type and the data but keeps the stored spelling of the name: setting "COLOR"
      // over "Color" leaves "Color".
      v->value = std::move(value);
    } else {
      key->values.push_back(HiveValueRecord{std::string(name), std::move(value)});
    }
    return true;
  });
}

bool RegistryKey::SetDword(std::string_view name, uint32_t value) {
  // Shifts fix the byte order QueryDword expects, whatever the host's own order.
  const uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16),
                            uint8_t(value >> 24)};
  return Set(name, REG_DWORD, bytes);
}

bool RegistryKey::SetString(std::string_view name, std::string_view value) {
  // No terminator is added. A NUL inside `value` is stored, but QueryString stops there.
  return Set(name, REG_SZ,
             std::span(reinterpret_cast<const uint8_t*>(value.data()), value.size()));
}

bool RegistryKey::SetBinary(std::string_view name, std::span<const uint8_t> data) {
  return Set(name, REG_BINARY, data);
}

bool RegistryKey::DeleteValue(std::string_view name) {
  return ModifyHive(hive_, [&](HiveContents& c) {
    HiveKeyRecord* key = FindKey(c, path_);
    if (!key) return false;
    const auto it = std::find_if(key->values.begin(), key->values.end(),
                                 [&](const HiveValueRecord& v) {
                                   return EqualsIgnoreAsciiCase(v.name, name);
                                 });
    // Refusing here spares a rewrite of the hive when there is nothing to delete.
    if (it == key->values.end()) return false;
    key->values.erase(it);
    return true;
  });
}

bool RegistryKey::DeleteKey(Hive hive, std::string_view path) {
  const std::string p = NormalizePath(path);
  if (p.empty()) return false;
  // The trailing separator limits the match to real descendants: deleting "A\B" takes "A\B\C" but
  // leaves "A\BC".
  const std::string prefix = FoldCase(p) + '\\';
  return ModifyHive(hive, [&](HiveContents& c) {
    const size_t before = c.keys.size();
    std::erase_if(c.keys, [&](const HiveKeyRecord& k) {
      const std::string f = FoldCase(k.path);
      return f == FoldCase(p) || f.starts_with(prefix);
    });
    // An unchanged count means the key was not there, so ModifyHive writes nothing and the caller
    // gets false.
    return c.keys.size() != before;
  });
}

}  // namespace win
