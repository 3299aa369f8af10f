// The report engine in the program: the image views' and the strip's report commands,
// the preferences sheet's Report page and the start-up seeding of the templates, over
// the started program's state.
#pragma once

#include <vector>

#include "report/generate_report.h"

namespace kestrix {

struct AppState;
class CScopeView;
struct ViewServices;

// The report's services over the program: the user's template folder, the shipped
// templates beside `program_dir`, the settings, the units, the column layout and a
// fresh folder below this instance's temporary folder.
ReportServices ProgramReportServices(AppState& state, const QString& program_dir);

// The sheets of the views, one per view in order: the rows of all its layers (none for
// a view without measurements) and its calibrated flag.
std::vector<ReportSheet> CollectReportSheets(AppState& state, const std::vector<CScopeView*>& views);

// Sets the views' report hooks and registers the Report page.
void InstallReportHooks(AppState& state, ViewServices& hooks, const QString& program_dir);

}  // namespace kestrix
