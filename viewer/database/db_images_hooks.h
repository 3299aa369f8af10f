// The image database as the image views and the thumbnail strip reach it: the
// connected-state query, the record insert of their pictures and the write-back of an
// edited picture under its key.
#pragma once

#include <functional>

#include "db_images.h"

namespace kestrix {
struct ViewServices;
}

// Sets the views' database hooks. `current` answers the connected database's insert
// context, or null while none is connected; it is asked at each use.
void InstallDatabaseViewHooks(kestrix::ViewServices& services, std::function<const DbInsertContext*()> current);
