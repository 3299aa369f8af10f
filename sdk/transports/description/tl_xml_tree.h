// Walks over the XML tree of a description: containers, node elements and the
// lookups by feature name that node building needs.
#pragma once

#include <boost/property_tree/ptree.hpp>

#include <functional>
#include <string>
#include <string_view>

namespace ostrel::tree {

using Ptree = boost::property_tree::ptree;

// True for the nine tags that describe a feature; every other element is a container.
bool IsNodeTag(std::string_view tag);

// Visits every node element under `container` in document order, skipping the
// attribute block and "Category" children; node elements are not searched further.
void WalkNodes(const Ptree& container, const std::function<void(const std::string&, const Ptree&)>& visit);

// The first node element (walk order) whose "Name" attribute is `name`, or null.
const Ptree* FindNodeElement(const Ptree& root, std::string_view name);

// The "Value" child of the node element named `name`, searching every container
// (Category included), or null.
const Ptree* FeatureValue(const Ptree& root, std::string_view name);

}  // namespace ostrel::tree
