/*
 * Connects a preferences page that works in Qt strings with a program list that holds UTF-16
 * strings. AddTargetPage registers a factory; when run, it fills a page from the current list and
 * gives it callbacks that read files, write files and apply the edited names.
 */
#include "target_pages.h"
#include "utf16_units.h"

#include <QFile>

#include "main_toolbar.h"

namespace kestrix {

QStringList TargetNamesAsText(const TargetNames& names) {
  QStringList text;
  for (const std::u16string& n : names) text << QStringOfUnits(n);
  return text;
}

TargetNames TargetNamesOfText(const QStringList& names) {
  TargetNames out;
  for (const QString& n : names) out.push_back(n.toStdU16String());
  return out;
}

void ApplyTargetList(TargetList& targets, MainToolbar* toolbar, const TargetNames& names) {
  targets.SetTargetList(names);
  if (toolbar) toolbar->RefillTargetCombo();
}

TargetPageServices ProgramTargetPageServices(TargetList& targets, std::function<MainToolbar*()> toolbar) {
  TargetPageServices s;
  s.readFile = [](const QString& path, QStringList* names) {
    // A local list takes the result, so the page's names stay as they were when reading fails.
    TargetNames read;
    if (!ReadTargetFile(QFile::encodeName(path).toStdString(), &read)) return false;
    *names = TargetNamesAsText(read);
    return true;
  };
  s.writeFile = [](const QString& path, const QStringList& names) {
    return WriteTargetFile(QFile::encodeName(path).toStdString(), TargetNamesOfText(names));
  };
  // targets is held by reference and must outlive the page; the toolbar is looked up anew at each
  // apply, and null skips the refill.
  s.apply = [&targets, toolbar = std::move(toolbar)](const QStringList& names) {
    ApplyTargetList(targets, toolbar ? toolbar() : nullptr, TargetNamesOfText(names));
  };
  return s;
}

void AddTargetPage(PageRegistry& registry, TargetList& targets, std::function<MainToolbar*()> toolbar) {
  registry[PrefsPage::Target] = [&targets, toolbar = std::move(toolbar)](QWidget* parent) {
    // toolbar is copied, not moved, so the factory can build another page later.
    auto* page = new CTargetPage(TargetNamesAsText(targets.names()), ProgramTargetPageServices(targets, toolbar),
                                 parent);
    return HostedPage(page, [page] { return page->OnApply(); });
  };
}

}  // namespace kestrix
