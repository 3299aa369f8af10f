/*
 * Builds a table of factories, one for each preference page, and runs the sheet with it. Each
 * factory creates its page under the sheet's parent widget and returns it with the closures that
 * apply it.
 */
#include "preference_pages.h"

#include <algorithm>

#include "imaging/metadata_page.h"

namespace kestrix {

PageRegistry ShellPreferencePages(const PreferenceServices& services, const FormatOptionRoutes& routes) {
  PageRegistry registry;
  // `services` is captured by reference and must outlive the registry; `routes` below is copied.
  registry[PrefsPage::Capture] = [&services](QWidget* parent) {
    auto* page = new CCapturePage(services.profile, services.marker, services.currentVideoFrame, parent);
    return HostedPage{page, [page] { return page->OnApply(); }};
  };
  registry[PrefsPage::Filefmt] = [&services, routes](QWidget* parent) {
    auto* page = new CFilefmtPage(services.edition, services.fileFormats, routes, parent);
    return HostedPage{page, [page] { return page->OnApply(); }};
  };
  registry[PrefsPage::Metadata] = [&services](QWidget* parent) {
    auto* page = new CMetadataPage(services.metadata, services.profile, parent);
    page->OnInitDialog();
    // This page's OnApply gives no verdict to pass on, so applying it always counts as success.
    return HostedPage{page, [page] {
                        page->OnApply();
                        return true;
                      }};
  };
  if (services.misc) {
    registry[PrefsPage::Misc] = [&services](QWidget* parent) {
      auto* page = new CMiscPage(*services.misc, parent);
      return HostedPage{page, [page] { return page->OnApply(); }, [page] { return page->OnKillActive(); }};
    };
  }
  return registry;
}

void RunPreferences(QWidget* parent, const PreferenceServices& services, PrefsPage initialPage,
                    const PageRegistry& morePages) {
  PageRegistry registry =
      ShellPreferencePages(services, ProgramFormatOptionRoutes(services.profile, services.currentRaw));
  // Added last, so a caller's page replaces the shell's factory under the same key.
  for (const auto& [page, factory] : morePages) registry[page] = factory;
  // A negative index, for a page without a place in this edition, becomes 0.
  CPreferencesSheet sheet(parent, services.edition, registry,
                          std::max(0, PreferencesPageIndex(services.edition, initialPage)));
  sheet.exec();
}

}  // namespace kestrix
