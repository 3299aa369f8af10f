/*
 * Searches a parsed XML tree for feature elements by one shared depth-first walk. The public
 * lookups differ only in the visitor they pass, which decides when to stop, and in whether
 * Category containers are entered. Results are pointers into the caller's tree, so they hold only
 * while that tree lives unchanged.
 */
#include "description/tl_xml_tree.h"

#include <array>

namespace ostrel::tree {
namespace {

// Matching is exact and case-sensitive; a tag missing from this list is treated as a container and
// its children are searched.
constexpr std::array<std::string_view, 9> kNodeTags{
    "StringReg", "String", "Integer", "IntReg", "Float", "FloatReg", "Command", "Enumeration", "Boolean"};

constexpr std::string_view kAttributes = "<xmlattr>";

// The view refers to text stored in the tree. A missing attribute gives an empty view, the same as
// an empty name.
std::string_view NameOf(const Ptree& element) {
  auto attributes = element.get_child_optional(std::string(kAttributes));
  if (!attributes) return {};
  auto name = attributes->get_child_optional("Name");
  return name ? std::string_view(name->data()) : std::string_view();
}

// Depth-first walk; `visit` answers true to stop. Recursion depth is the document's
// nesting, which the XML reader already bounds by its own recursion.
bool Walk(const Ptree& container, bool skip_category,
          const std::function<bool(const std::string&, const Ptree&)>& visit) {
  for (const auto& [tag, child] : container) {
    if (tag == kAttributes || tag == "<xmlcomment>") continue;
    if (IsNodeTag(tag)) {
      if (visit(tag, child)) return true;
    } else if (!(skip_category && tag == "Category")) {
      // A stop has to pass up through every level, or the outer loops would go on to later
      // siblings.
      if (Walk(child, skip_category, visit)) return true;
    }
  }
  return false;
}

}  // namespace

bool IsNodeTag(std::string_view tag) {
  for (std::string_view t : kNodeTags)
    if (t == tag) return true;
  return false;
}

void WalkNodes(const Ptree& container, const std::function<void(const std::string&, const Ptree&)>& visit) {
  Walk(container, true, [&](const std::string& tag, const Ptree& element) {
    visit(tag, element);
    // Never stops, so elements with a repeated name are all visited.
    return false;
  });
}

const Ptree* FindNodeElement(const Ptree& root, std::string_view name) {
  const Ptree* found = nullptr;
  Walk(root, true, [&](const std::string&, const Ptree& element) {
    if (NameOf(element) != name) return false;
    found = &element;
    return true;
  });
  return found;
}

const Ptree* FeatureValue(const Ptree& root, std::string_view name) {
  const Ptree* found = nullptr;
  Walk(root, false, [&](const std::string&, const Ptree& element) {
    if (NameOf(element) != name) return false;
    auto value = element.get_child_optional("Value");
    found = value ? &*value : nullptr;
    // The first element with the name ends the search even when it has no Value; the answer is
    // then null and later namesakes are not tried.
    return true;
  });
  return found;
}

}  // namespace ostrel::tree
