#include "base/config/config_tree.h"

#include <boost/property_tree/ini_parser.hpp>
#include <boost/property_tree/json_parser.hpp>
#include <fstream>
#include <sstream>

#include "base/log/trace_log.h"

namespace ostrel {
namespace {

// The JSON reader recurses once per nesting level; a hostile file could exhaust the
// stack long before any real configuration nests this deep.
constexpr int kMaxJsonNesting = 64;

// A configuration file is a few kilobytes; anything this large is not one, and the
// whole file would be held in memory.
constexpr std::streamoff kMaxFileLength = 64 << 20;

bool JsonNestingWithin(std::string_view text, int limit) {
  int depth = 0;
  bool in_string = false;
  bool escaped = false;
  for (const char c : text) {
    if (in_string) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '{' || c == '[') {
      if (++depth > limit) return false;
    } else if (c == '}' || c == ']') {
      --depth;
    }
  }
  return true;
}

std::string WithBlanksForControls(std::string_view text) {
  std::string shown(text);
  for (char& c : shown) {
    if (c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r') c = ' ';
  }
  return shown;
}

void Visit(const CfgTree& node, const std::string& path,
           const std::function<void(const std::string&, const std::string&)>& visit) {
  for (const auto& [name, child] : node) {
    if (name.empty()) continue;  // array elements have no dotted key
    const std::string child_path = path.empty() ? name : path + '.' + name;
    if (!child.data().empty()) visit(child_path, child.data());
    Visit(child, child_path, visit);
  }
}

}  // namespace

bool CfgStr(std::string_view text, char kind, CfgTree& tree) {
  if (LogNormal()) TraceLog("%s: %s", "CfgStr", WithBlanksForControls(text).c_str());
  try {
    std::istringstream stream{std::string(text)};
    if (kind == 'j') {
      if (!JsonNestingWithin(text, kMaxJsonNesting)) {
        throw boost::property_tree::json_parser_error("nesting too deep", "", 0);
      }
      boost::property_tree::read_json(stream, tree);
    } else {
      boost::property_tree::read_ini(stream, tree);
    }
    OSTREL_TRACE("%s: ok", "CfgStr");
    return true;
  } catch (const std::exception& e) {
    OSTREL_TRACE("%s: ex = %s", "CfgStr", e.what());
  } catch (...) {
    OSTREL_TRACE("%s: ex = %s", "CfgStr", "unknown");
  }
  tree.clear();
  tree.data().clear();
  return false;
}

bool CfgFile(const std::string& path, char kind, CfgTree& tree) {
  std::string text;
  try {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    file.seekg(0, std::ios::end);
    const std::streamoff length = file.tellg();
    if (length < 0 || length > kMaxFileLength) {
      OSTREL_TRACE_ERROR("%s: bad file length, %s", "CfgFile", path.c_str());
      return false;
    }
    file.seekg(0, std::ios::beg);
    text.resize(size_t(length));
    if (!file.read(text.data(), length)) return false;
  } catch (...) {
    return false;
  }
  return CfgStr(text, kind, tree);
}

std::string RenderIni(const CfgTree& tree) {
  std::ostringstream stream;
  boost::property_tree::write_ini(stream, tree);
  return std::move(stream).str();
}

std::string RenderJson(const CfgTree& tree) {
  std::ostringstream stream;
  boost::property_tree::write_json(stream, tree);
  return std::move(stream).str();
}

void ForEachStoredValue(const CfgTree& tree,
                        const std::function<void(const std::string&, const std::string&)>& visit) {
  Visit(tree, std::string(), visit);
}

bool WriteWholeFile(const std::string& path, std::string_view text) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) return false;
  file.write(text.data(), std::streamsize(text.size()));
  file.close();
  return !file.fail();
}

}  // namespace ostrel
