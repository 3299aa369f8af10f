// The browser's record and file commands in the program: pictures open in image
// windows bound to their database key, files open through the desktop from a fresh
// temporary folder, the file dialogs, the report submenu, and the main menus' Edit
// commands and Refresh routed to the browser. User-interface thread only.
#pragma once

#include "db_record_commands_ui.h"

namespace kestrix {
class CMainFrame;
}
class CDbFrame;

DbRecordServices MakeDbRecordServices(kestrix::CMainFrame* main);
// Makes the browser answer the main menus' commands it has (Edit's Delete, Select
// None/All, Copy, the report commands, Refresh) while it is the active child.
void RouteDbRecordCommands(CDbFrame* frame);
