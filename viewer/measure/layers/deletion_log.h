// The deletion log: while it is on, every object the user deletes is first appended
// to a CSV file of their choice as one row of its values (no header; the row-number
// and name columns left out). The file keeps the encoding it started with: UTF-8
// after a byte-order mark, else the ANSI code page (CP1252); a new file starts with
// the mark when the profile asks for UTF-8 ("Settings" "CSVUTF8").
#pragma once

#include <QString>
#include <span>

#include "column_layout.h"
#include "csv_writer.h"
#include "object_rows.h"

class QIODevice;

namespace kestrix {

class Mobj;
struct LayerServices;

// Appends one row per object, in order, to the log file; nothing (true) while the
// path is empty. A file that cannot be opened or written shows the system's error
// with the path and answers false.
bool AppendToDeletionLog(const LayerServices& services, std::span<Mobj* const> objects);

}  // namespace kestrix
