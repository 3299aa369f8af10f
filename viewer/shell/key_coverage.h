// Checks that the English language table covers what the viewer's code uses, and
// that every other table only translates what English has:
// - every "ids_..." and "IDD_..." string literal in the sources (tests excluded:
//   their keys are not shown to users) has a non-empty English text, a template
//   an English entry whose texts are all non-empty;
// - a literal that composes keys ("ids_zoom%u") is expanded with the values of the
//   composed-key table, and each expansion needs an English text; a composing
//   literal missing from that table is a fault of its own;
// - every command id of the command table (files named command_table*, rows
//   written with ".id = <number>") has a non-empty English menu text;
// - every key, template control and command id of another table exists in English,
//   and each translated string has the English string's conversion specifiers.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kestrix {

struct ComposedKey {
  const char* pattern;               // the literal as the code writes it
  std::vector<std::string> values;   // what the code fills in; empty: texts optional
};

// The composed keys the viewer uses and the values it composes them with.
const std::vector<ComposedKey>& composed_keys();

// Every fault found, one line each; empty when the tables cover the sources.
std::vector<std::string> check_key_coverage(const std::filesystem::path& source_root,
                                            const std::filesystem::path& table_folder,
                                            const std::vector<ComposedKey>& composed);

}  // namespace kestrix
