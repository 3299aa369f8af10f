// The pages the shell and the imaging library give the preferences sheet, and the
// one call the program's three callers use to open it.
#pragma once

#include <functional>
#include <vector>

#include "capture_page.h"
#include "file_format_page.h"
#include "misc_page.h"
#include "preferences_sheet.h"

class ProfileStore;
class QObject;

namespace kestrix {

class MetadataStore;
struct RawSaveOptions;

// What the pages edit; all owned by the program and outliving the sheet.
struct PreferenceServices {
  Edition edition;
  ProfileStore& profile;
  MetadataStore& metadata;
  std::vector<FileFormat>& fileFormats;
  RawSaveOptions& currentRaw;
  MarkerSwitch marker;
  std::function<QObject*()> currentVideoFrame;
  MiscPageServices* misc = nullptr;  // null: the page shows its title only
};

// The registry with the capture (standard edition), file-format, metadata and
// miscellaneous pages;
// other subsystems add theirs to it before the sheet is made.
PageRegistry ShellPreferencePages(const PreferenceServices& services, const FormatOptionRoutes& routes);

// Runs the sheet modally on `initialPage` (the application's command: page 0; the
// main frame's settings command: the grid page; the camera panel: the misc page).
void RunPreferences(QWidget* parent, const PreferenceServices& services, PrefsPage initialPage,
                    const PageRegistry& morePages = {});

}  // namespace kestrix
