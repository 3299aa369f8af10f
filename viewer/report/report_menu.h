// The "Re&port" submenu: one entry per report template, the documents first, named by
// the file name with each '&' doubled (no mnemonic is taken from a name), or a single
// disabled "None" when the folder holds no template. Entries count up from 30650;
// only the first 32 (to 30681) are report commands.
#pragma once

#include <QStringList>

#include <functional>

class QMenu;

namespace kestrix {

// Rebuilds `popup` from `templates` (names or paths, in list order); each entry is
// named by its command id, enabled with `enable`, and runs `run` with its id.
void UpdateReportMenu(QMenu& popup, const QStringList& templates, bool enable, const std::function<void(int)>& run);

}  // namespace kestrix
