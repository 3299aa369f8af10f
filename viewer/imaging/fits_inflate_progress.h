#pragma once
// The program's wait for the FITS helper (fits_inflate.h): on the user-interface thread
// the windows keep answering while the helper works, and a helper that takes more than a
// moment shows a progress window whose Cancel ends it. Elsewhere it just waits.

#include "imaging/fits_inflate.h"

namespace kestrix {

// The progress window's object name (for tests and the translation tables).
inline constexpr char kFitsHelperProgressName[] = "FitsHelperProgress";

bool WaitForFitsHelperWithProgress(const FitsHelperPoll& poll);
// Makes it the helper's waiter (at start-up).
void InstallFitsHelperProgress();

}  // namespace kestrix
