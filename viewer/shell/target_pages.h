// The program's target list behind the target page of the preferences: the page's
// list applied to the program's list and the main toolbar's target box, and the
// target files read and written by the shell's own reader and writer.
#pragma once

#include "preferences_sheet.h"
#include "target_list.h"
#include "view/target_page.h"

namespace kestrix {

class MainToolbar;

// The program's list takes `names` when they differ (and saves them); then the
// toolbar's target box is filled again.
void ApplyTargetList(TargetList& targets, MainToolbar* toolbar, const TargetNames& names);

// The page's services over the program's list and the toolbar of `frame` (read when
// the page applies: the toolbar may come later).
TargetPageServices ProgramTargetPageServices(TargetList& targets, std::function<MainToolbar*()> toolbar);
void AddTargetPage(PageRegistry& registry, TargetList& targets, std::function<MainToolbar*()> toolbar);

QStringList TargetNamesAsText(const TargetNames& names);
TargetNames TargetNamesOfText(const QStringList& names);

}  // namespace kestrix
