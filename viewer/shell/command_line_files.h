// The files named on the command line: those the program can open, for the hand-over
// to a running instance and for opening at the end of start-up.
#pragma once

#include <QStringList>

#include "settings_table.h"

class QWidget;

namespace kestrix {

class CMainFrame;

// Whether the image library knows the extension; else "*.tft" in the standard
// edition, "*.ser", "*.fit", "*.fits" in the astronomy edition (without case).
bool PassesCommandLineFileTest(const QString& argument, Edition edition);

// The arguments after the program name that pass the file test, in order.
QStringList CommandLineFiles(const QStringList& arguments, Edition edition);

// A text with a scheme followed by "://".
bool IsUrl(const QString& text);

// The child frame that already shows `path`, compared without case: the frame holding
// a listed view that shows it, or a frame whose own "path" property is that path; or null.
QWidget* FindFrameShowing(const CMainFrame& frame, const QString& path);

// Opens the command line's files at the end of start-up: empty ones skipped, URLs as
// they are, symbolic links by their target; a path already shown activates its frame;
// one that does not exist is reported and skipped; any other gets a new image frame
// (a SER frame for "*.ser") that is sent the path.
void OpenCommandLineFiles(CMainFrame* frame, const QStringList& arguments, Edition edition);

}  // namespace kestrix
