// The property tree of a camera's configuration and its text forms: INI (a key in a
// section is "section.key") and JSON (nested objects nest the same way). Values are
// texts; keys are paths with '.' as separator.
#pragma once

#include <boost/property_tree/ptree.hpp>
#include <functional>
#include <string>
#include <string_view>

namespace ostrel {

using CfgTree = boost::property_tree::ptree;

// Parses `text` into `tree`, replacing its content: JSON when `kind` is 'j', INI for
// any other kind. On a parse failure the tree is left empty and false is answered.
bool CfgStr(std::string_view text, char kind, CfgTree& tree);

// Reads the whole file named by `path` and hands its text to CfgStr. A file that
// cannot be opened or read whole is skipped (false, tree unchanged).
bool CfgFile(const std::string& path, char kind, CfgTree& tree);

// Text forms of a tree. Throw boost::property_tree errors (or std::bad_alloc) when
// the tree has no such form (an INI text holds at most sections of plain values).
std::string RenderIni(const CfgTree& tree);
std::string RenderJson(const CfgTree& tree);

// Calls `visit` with the full dotted key and the value of every node that holds a
// non-empty value and whose path has no empty name, parents before children.
void ForEachStoredValue(const CfgTree& tree,
                        const std::function<void(const std::string&, const std::string&)>& visit);

// Writes `text` as the whole content of the file `path`; false when the file cannot
// be opened or written completely.
bool WriteWholeFile(const std::string& path, std::string_view text);

}  // namespace ostrel
