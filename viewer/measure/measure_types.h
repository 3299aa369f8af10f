// The measurement types as users see them: display names and the list of object
// types the type and script dialogs offer. Their file names are the settings' table
// (MeasureTypeNames); the numbers agree.
#pragma once

#include <QString>
#include <cstdint>
#include <span>

namespace kestrix {

inline constexpr int kMeasureTypeCount = 46;
inline constexpr int kOfferedTypeCount = 38;

// The display name of `type`; empty for types without one (0, 1, 9, 26, 39, 41, 44, 45
// and numbers outside 0..45).
QString GetMeasureTypeName(int type);
// The 38 offered types in list order.
std::span<const int32_t> OfferedMeasureTypes();

}  // namespace kestrix
