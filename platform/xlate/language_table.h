// One language table: a JSON file of our own, `<code>.json`:
//
//   {"code": "de", "name": "German", "native": "Deutsch",
//    "strings": {"ids_key": "text", ...},
//    "dialogs": {"IDD_TEMPLATE": {"caption": "text", "1039": "text", ...}, ...},
//    "menus":   {"57664": "text", ...}}
//
// "code" is required; "name" defaults to the code, "native" to empty; the three maps
// are optional. Control and command ids are JSON object keys (text).
//
// A table file is outside input: it is read only up to kMaxTableBytes, and malformed
// JSON, a value of the wrong type or an unacceptable code refuse the whole table
// with a message that names the fault; nothing is thrown.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>

namespace xlate {

inline constexpr std::size_t kMaxTableBytes = 4u << 20;
inline constexpr std::size_t kMaxCodeLength = 15;

using TextMap = std::unordered_map<std::string, std::string>;

struct LanguageTable {
  std::string code;
  std::string name;
  std::string native;
  TextMap strings;
  std::unordered_map<std::string, TextMap> dialogs;  // template -> control id -> text
  TextMap menus;                                     // command id -> text
};

// A code is 1..15 characters of [A-Za-z0-9_-] (it also names the file).
bool is_valid_code(std::string_view code);

struct TableResult {
  bool ok = false;
  LanguageTable table;  // meaningful only when ok
  std::string error;    // why the table was refused
};

// Parses table bytes.
TableResult parse_table(std::string_view bytes);

// Reads and parses `<path>`; its code must equal the file's stem.
TableResult read_table_file(const std::filesystem::path& path);

}  // namespace xlate
