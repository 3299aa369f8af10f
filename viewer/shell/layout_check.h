// Whether the saved window layout still fits this program: same layout version, no
// reset requested, same interface language. A layout that does not fit is dropped.
#pragma once

#include <string>

class ProfileStore;

namespace kestrix {

inline constexpr int kLayoutVersion = 23;
inline constexpr int kResetLayoutRequest = 0x12345678;

// Reads "Ui" "UiVersion", "ResetLayout" (a request is consumed: written back as 0)
// and "UiLangName" (default: the current language).
bool IsSavedLayoutCurrent(ProfileStore& profile, const std::string& language);

// The start-up check: when the layout is not current, stores the layout version and
// the language so the next start keeps the layout saved from now on. Answers whether
// the saved layout may be restored.
bool CheckSavedLayout(ProfileStore& profile, const std::string& language);

}  // namespace kestrix
