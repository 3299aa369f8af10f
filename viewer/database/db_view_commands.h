// The image views' and the strip's database hooks on the program's current database:
// the connected state, the insert of their pictures as a record and the write-back of
// an edited picture. User-interface thread only.
#pragma once

#include <QWidget>

namespace kestrix {
struct ViewServices;
}
class DbCommands;

#include <functional>

// The hooks follow whatever database the commands hold at each use (none: off). An
// insert asks for the record's values in the insert dialog, shown over `owner()` with
// the cells' current date format.
void InstallDatabaseViewServices(kestrix::ViewServices& services, DbCommands& commands,
                                 std::function<int()> date_format, std::function<QWidget*()> owner);
