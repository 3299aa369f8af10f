/*
 * Turns engine, branding and document data into what the main frame and the views show. The
 * functions keep no state between calls; the caller owns the device list, the menu and the profile
 * they change. The device source is a pair of callables passed in, so a test can supply its own
 * array. Menu items carry their command number as decimal text in the object name, with units
 * numbered upwards from kFirstUnitCmd.
 */
#include "app_services.h"

#include <QDir>
#include <QMenu>

#include "message_box_sink.h"
#include "profile_store.h"
#include "vgrab/vgrab.h"
#include "xlate_qt.h"

namespace kestrix {

namespace {

constexpr int kDeviceKindCaptureDevice = 3;

// Qt menus take a single "&" as a mnemonic mark and hide it, while "&&" shows as one "&". The text
// is a copy, so the caller's name stays as it was.
QString DoubleAmpersands(QString text) { return text.replace(QLatin1Char('&'), QStringLiteral("&&")); }

QAction* AddUnit(QMenu& menu, const QString& text, int index, int current) {
  QAction* a = menu.addAction(text);
  a->setObjectName(QString::number(kFirstUnitCmd + index));
  a->setCheckable(true);
  a->setChecked(index == current);
  return a;
}

}  // namespace

DeviceSource EngineDeviceSource() { return {vgrab_enum_device, vgrab_free_dsvi}; }

bool RefreshDeviceList(std::vector<CaptureDeviceEntry>& devices,
                       const std::vector<std::pair<QString, QString>>& branding_names, const DeviceSource& source) {
  std::vector<CaptureDeviceEntry> fresh;
  VgrabDevice* list = source.enumerate ? source.enumerate() : nullptr;
  // The array has no count: a null id ends it, and a null list skips the loop and leaves the new
  // list empty.
  for (const VgrabDevice* d = list; d && d->id; ++d) {
    CaptureDeviceEntry e;
    e.id = QString::fromUtf8(d->id);
    e.display_name = QString::fromUtf8(d->displayname ? d->displayname : "");
    if (d->kind == kDeviceKindCaptureDevice) {
      for (const auto& [key, name] : branding_names) {
        // An empty name is passed over even when its key matches, and the search goes on to later
        // pairs.
        if (!name.isEmpty() && e.id.contains(key)) {
          e.display_name = name;
          break;
        }
      }
    }
    e.kind = d->kind;
    e.sub_kind = d->subkind;
    e.value = d->value;
    fresh.push_back(std::move(e));
  }
  // The strings were copied into QStrings above, so nothing points into the array any more. A null
  // list is not released.
  if (list && source.release) source.release(list);
  // The sizes must be compared first, because this form of std::equal reads as many elements from
  // devices as fresh has.
  const bool changed = fresh.size() != devices.size() ||
                       !std::equal(fresh.begin(), fresh.end(), devices.begin(), [](const auto& a, const auto& b) {
                         // Kind, sub-kind and value are not compared: a change in them alone is
                         // stored but answers false.
                         return a.id == b.id && a.display_name == b.display_name;
                       });
  devices = std::move(fresh);
  return changed;
}

void BuildUnitMenu(QMenu& menu, const std::vector<UnitEntry>& units, int current) {
  menu.clear();
  if (!units.empty()) AddUnit(menu, DoubleAmpersands(units[0].name), 0, current);
  menu.addSeparator();
  // Ends at the first unit not in use, so a used unit behind a gap is not listed.
  for (int i = 1; i < int(units.size()) && i < kUnitCount && units[size_t(i)].inUse; ++i) {
    const UnitEntry& u = units[size_t(i)];
    AddUnit(menu, DoubleAmpersands(u.name + QStringLiteral(" (") + u.abbreviation + QLatin1Char(')')), i, current);
  }
  menu.addSeparator();
  menu.addAction(xlate_qstring("ids_toolbarcustomize"))->setObjectName(QString::number(kCustomizeToolbarCmd));
  menu.addSeparator();
  menu.addAction(xlate_qstring("ids_angleunitmenu"))->setObjectName(QString::number(kAngleUnitCmd));
}

std::vector<CompareEntry> CollectCompareCandidates(const CompareEntry& reference,
                                                   const std::vector<CompareEntry>& open_views,
                                                   const CompareEntry* live_view, bool live_pane_in_use) {
  std::vector<CompareEntry> out;
  if (reference.width <= 0 || reference.height <= 0) return out;
  const auto same_size = [&](const CompareEntry& e) { return e.width == reference.width && e.height == reference.height; };
  if (live_view && !live_pane_in_use && live_view->view != reference.view && same_size(*live_view))
    out.push_back(*live_view);
  for (const CompareEntry& e : open_views)
    if (e.view != reference.view && same_size(e)) out.push_back(e);
  return out;
}

QString HelpDocumentPath(const QString& program_path, const std::vector<HelpDocument>& documents, int index) {
  if (program_path.isEmpty() || index < 0 || size_t(index) >= documents.size()) return {};
  const QString& x64_path = documents[size_t(index)].x64_path;
  const QString& x86_path = documents[size_t(index)].x86_path;
  // The program lives in <install>/bin; the documents' paths are relative to <install>.
  const QDir dir(QFileInfo(QFileInfo(program_path).absolutePath()).absolutePath());
  const QString document = x64_path.isEmpty() ? x86_path : x64_path;
  if (document.isEmpty()) return {};
  // For /opt/kestrix/bin/kestrix the base is /opt/kestrix, so doc/x64.pdf gives
  // /opt/kestrix/doc/x64.pdf. Whether the file exists is not checked.
  return QDir::cleanPath(dir.filePath(document));
}

bool OnResetLayout(QWidget* parent, ProfileStore& profile) {
  // False can mean a refused question, which writes nothing, or a failed write.
  if (!AskYesNoBox(parent, xlate_qstring("ids_resetlayout"), MessageIcon::Information)) return false;
  return profile.WriteProfileInt("Ui", "ResetLayout", kResetLayoutValue);
}

}  // namespace kestrix
