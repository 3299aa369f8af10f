// The files named on the command line: those the program can open, for the hand-over
// to a running instance and for opening at the end of start-up.
#pragma once

#include <QStringList>

#include "settings_table.h"

namespace kestrix {

// Whether the image library knows the extension; else "*.tft" in the standard
// edition, "*.ser", "*.fit", "*.fits" in the astronomy edition (without case).
bool PassesCommandLineFileTest(const QString& argument, Edition edition);

// The arguments after the program name that pass the file test, in order.
QStringList CommandLineFiles(const QStringList& arguments, Edition edition);

}  // namespace kestrix
