// The database commands in the program: the "&Database" submenu of "&View", message
// 1170 on the main frame, and the dialogs behind the commands.
#pragma once

namespace kestrix {
struct AppState;
}

class DbCommands;

// Installs the commands on the state's main frame (owned by it); null without a frame.
DbCommands* InstallDatabaseCommands(kestrix::AppState& state);
