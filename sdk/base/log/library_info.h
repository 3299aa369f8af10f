#pragma once

#include <string>

namespace ostrel {

inline constexpr const char* kExportPrefix = "Ostrel";
inline constexpr const char* kVersionText = "57.27893.20250304";
inline constexpr const char* kMakerName = "Halvane";

// The application name stored by DllAppName; empty when none is stored.
std::string AppName();

}  // namespace ostrel
