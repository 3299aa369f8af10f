// The main File menu's report commands: "Current &Report..." (31516) and the "Re&port"
// submenu of the report templates (30650 to 30681). Both go to the active view's own
// report commands, the road the toolbar's 31516 takes, and follow its update rule.
// User-interface thread only.
#pragma once

#include <QStringList>

#include <functional>

namespace kestrix {

class CMainFrame;

// Adds both entries to the File menu after its first group (with Batch Save and the
// other commands over pictures). `templates` lists the report templates in the order
// the views number them from 30650.
void AttachFileReportCommands(CMainFrame* frame, std::function<QStringList()> templates);

}  // namespace kestrix
