// The image views' and the strip's database hooks on the program's current database:
// the connected state, the insert of their pictures as a record and the write-back of
// an edited picture. User-interface thread only.
#pragma once

namespace kestrix {
struct ViewServices;
}
class DbCommands;

// The hooks follow whatever database the commands hold at each use (none: off).
void InstallDatabaseViewServices(kestrix::ViewServices& services, DbCommands& commands);
