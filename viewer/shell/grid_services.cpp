/*
 * Connects the grid, ruler and calibration code of the views to the application's state. Presets
 * are held in AppState as names with raw line bytes and are converted to records for the file and
 * the manager dialog. AttachGridServices installs callbacks that read AppState each time they are
 * called, so changed settings take effect without a new registration. The callbacks keep plain
 * pointers to the state, which therefore has to outlive the main frame; when the frame is
 * destroyed, the sources are replaced by empty ones.
 */
#include "grid_services.h"
#include "utf16_units.h"

#include <QCoreApplication>
#include <QMenu>
#include <QStandardPaths>

#include <cstring>

#include "app.h"
#include "app_paths.h"
#include "tab_group_area.h"
#include "calibration_files.h"
#include "app_toolbar_sources.h"
#include "capture/live_calibration.h"
#include "view/calibrate_dialog.h"
#include "view/grid_commands.h"
#include "view/grid_draw.h"
#include "view/grid_manager_dialog.h"
#include "view/grid_page.h"
#include "view/ruler_draw.h"
#include "view/scope_frame.h"
#include "view/scope_ruler.h"
#include "view/scope_view.h"

namespace kestrix {

namespace {

// A line takes 16 bytes, so 32 bytes give two lines; a size that does not fit, such as 20, gives
// none at all.
std::vector<GridLine> LinesOf(const QByteArray& bytes) {
  return GridLinesFromBytes(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), size_t(bytes.size())));
}

QByteArray BytesOf(const std::vector<GridLine>& lines) {
  const std::vector<uint8_t> bytes = GridLinesToBytes(lines);
  // This constructor copies the bytes, which is needed because the vector ends with the function.
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

// The active tab may be the view itself or a frame around it, hence the two lookups. Null when no
// tab is open or the tab holds no such view, so callers have to check.
CScopeView* ActiveView(CMainFrame* frame) {
  QWidget* child = frame->TabGroups()->ActiveChild();
  if (!child) return nullptr;
  if (auto* view = qobject_cast<CScopeView*>(child)) return view;
  return child->findChild<CScopeView*>();
}

// The manager on a copy; true on OK with the edited list in `copy`.
bool RunGridManager(std::vector<GridPreset>& copy, QWidget* parent) {
  CGridManDlg dialog(RecordsFromPresets(copy), parent);
  // On Cancel the function leaves before `copy` is touched.
  if (dialog.exec() != QDialog::Accepted) return false;
  copy = PresetsFromRecords(dialog.Presets());
  return true;
}

// The grid page's Apply: the profile, the values the views draw with, and message
// 1136 to every window of the main frame, so that the frames repaint.
bool ApplyGridPage(AppState* s, const CGridPage& page, Edition edition) {
  const GridPageValues v = page.Values();
  // Without a profile the values still reach the settings and the views, but only for this run.
  if (s->profile) WriteGridPageValues(*s->profile, v, edition);
  s->settings.grid_colour = v.colour;
  s->settings.grid_style = v.style;
  s->settings.grid_pixel = v.pixel;
  // Other editions leave the reticule colour as it was, whatever the page returns for it.
  if (edition == Edition::kAstronomy) s->settings.reticule_colour = v.reticle;
  if (CMainFrame* frame = s->main_frame.get()) {
    for (QWidget* w : frame->findChildren<QWidget*>()) {
      QEvent repaint{QEvent::Type(kRepaintRulersAndViewMessage)};
      QCoreApplication::sendEvent(w, &repaint);
    }
  }
  return true;
}

}  // namespace

// The inverse of RecordsFromPresets: a list taken through both comes back equal, which the load
// and save below depend on.
std::vector<GridPreset> PresetsFromRecords(const GridPresetList& records) {
  std::vector<GridPreset> out;
  out.reserve(records.size());
  for (const GridPresetRecord& r : records) out.push_back({QStringOfUnits(r.name), BytesOf(r.lines)});
  return out;
}

GridPresetList RecordsFromPresets(const std::vector<GridPreset>& presets) {
  GridPresetList out;
  out.reserve(presets.size());
  for (const GridPreset& p : presets) out.push_back({p.name.toStdU16String(), LinesOf(p.lines)});
  return out;
}

QString GridPresetFilePath(const AppState& s) {
  return GetAppDataFilePath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation),
                            s.branding.company, s.branding.product, QStringLiteral("grid"));
}

void LoadAppGridPresets(AppState& s) {
  // Cleared before anything can fail, so that no earlier list survives a missing path or an
  // unreadable file.
  s.grid_presets.clear();
  const QString path = GridPresetFilePath(s);
  if (path.isEmpty()) return;
  GridPresetList records;
  // Read into a local list and taken over only on kGridFileOk, so a partly read file adds nothing.
  if (LoadGridPresets(path.toStdString(), records) == kGridFileOk) s.grid_presets = PresetsFromRecords(records);
}

void SaveAppGridPresets(const AppState& s) {
  const QString path = GridPresetFilePath(s);
  if (!path.isEmpty()) WriteGridPresets(path.toStdString(), RecordsFromPresets(s.grid_presets));
}

void SetGridOptionHooks(AppState* s, OptionHooks& hooks) {
  // The hooks point at the list inside the state and do not copy it, so an edit through them
  // changes the list that the views read too.
  hooks.grid_presets = &s->grid_presets;
  hooks.save_grid_presets = [s] { SaveAppGridPresets(*s); };
  hooks.run_grid_manager = &RunGridManager;
  hooks.active_holds_picture = [s] {
    // The main frame may not exist yet or may be gone; the answer is then false.
    const CScopeView* view = s->main_frame ? ActiveView(s->main_frame.get()) : nullptr;
    return view && view->HasContent();
  };
}

// The main frame must exist before this call: its pointer is captured for the ruler menu, and its
// destroyed signal carries the clean-up.
void AttachGridServices(AppState* s, OptionCommands* options, Edition edition) {
  CMainFrame* frame = s->main_frame.get();
  SetGridPresetAccess(GridPresetAccess{
      .names =
          [s] {
            std::vector<QString> names;
            for (const GridPreset& p : s->grid_presets) names.push_back(p.name);
            return names;
          },
      .lines =
          [s](int index) {
            // An index of -1 or one past the end gives an empty list, so a stale selection draws
            // no lines.
            return index >= 0 && size_t(index) < s->grid_presets.size() ? LinesOf(s->grid_presets[size_t(index)].lines)
                                                                         : std::vector<GridLine>{};
          },
      .add =
          [s](const QString& name, const std::vector<GridLine>& lines) {
            s->grid_presets.push_back({name, BytesOf(lines)});
            // Saved at once, so an added preset does not wait for the preferences or the program's
            // end.
            SaveAppGridPresets(*s);
          },
  });
  // Returns the address of the live units table, so a change of units is seen without setting the
  // source again.
  SetUnitSettingsSource([s]() -> const UnitSettings* { return &s->measure.units; });
  SetGridPenSource([s] {
    // Widths 0 and 1 are both one pixel.
    return GridPen{s->settings.grid_colour, std::max(1, s->settings.grid_pixel), s->settings.grid_style};
  });
  CScopeRuler::SetContextMenu([frame, options, edition](CScopeRuler* ruler, QPoint global) {
    QMenu menu(ruler);
    if (edition == Edition::kAstronomy) {
      // The astronomy menu has the grid items at its top level and no units.
      QMenu* grids = options->MakeGridMenu(&menu);
      // addActions does not take the actions over; they stay with `grids`, a child of the menu,
      // and so last until exec returns.
      menu.addActions(grids->actions());
    } else {
      menu.addMenu(options->MakeUnitMenu(&menu));
      menu.addAction(frame->Action(kCmdAngleUnit));
      menu.addMenu(options->MakeGridMenu(&menu));
    }
    menu.exec(global);
  });
  s->more_pages[PrefsPage::Grid] = [s, edition](QWidget* parent) {
    const GridPageValues values{s->settings.grid_colour, s->settings.grid_style, s->settings.grid_pixel,
                                s->settings.reticule_colour};
    auto* page = new CGridPage(
        edition, values,
        [s, parent] {
          // The manager edits a copy, so Cancel leaves the application's list alone. OK replaces
          // and saves the list at once, without waiting for the page's Apply.
          std::vector<GridPreset> copy = s->grid_presets;
          if (!RunGridManager(copy, parent)) return;
          s->grid_presets = std::move(copy);
          SaveAppGridPresets(*s);
        },
        parent);
    // The closure reads the page's controls when it runs, so it may be called only while the page
    // exists.
    return HostedPage(page, [s, page, edition] { return ApplyGridPage(s, *page, edition); });
  };
  // The calibration dialogs: the line's moves reach the view's dialog, a stored
  // magnification is written and shown in the main toolbar.
  TheViewServices().calibration.measuredLine = [](CScopeView* view, double x1, double y1, double x2, double y2) {
    // A view without an open calibration dialog ignores the moved line.
    if (CCalibrateDlg* dialog = view->CalibrationDialog()) dialog->SetMeasuredLine({x1, y1, x2, y2});
  };
  SetCalibrationSources(CalibrationSources{
      .table = &s->magnifications,
      .stored =
          [s] {
            if (const std::string path = CalibrationFilePath(s->user_files, "magn"); !path.empty())
              WriteMagnificationFile(s->magnifications, s->magnifications.current, path);
            // Posted, not sent, so the toolbar is updated from the event loop after the dialog's
            // own handling is done. Qt deletes the event. It goes out even when no path was found
            // and nothing was written.
            if (s->main_frame) QCoreApplication::postEvent(s->main_frame.get(), new FrameMessage(kCalibrationChanged, 1));
          },
      .decimals = [s] { return int(s->measure.defaults.Decimal); },
  });
  // Live frames take the current calibration: the nosepiece's objective when one is
  // current, else the magnification.
  SetLiveCalibrationSource(LiveCalibrationSource{
      .pixelScale =
          [s] {
            // Looked up at each call, so turning the nosepiece takes effect at the next query.
            const std::optional<ObjectiveCalibration> objective = CurrentObjectiveCalibration(s->measure.nosepiece);
            double scale = 0;
            // A result of 0 tells the caller that no calibration applies.
            return GetPixelScale(s->magnifications, objective ? &*objective : nullptr, &scale) ? scale : 0.0;
          },
      .pixelScaleForSize =
          [s](int size, int reference) {
            const std::optional<ObjectiveCalibration> objective = CurrentObjectiveCalibration(s->measure.nosepiece);
            return GetPixelScaleForSize(s->magnifications, objective ? &*objective : nullptr, size, reference);
          },
      .name =
          [s] {
            const std::optional<ObjectiveCalibration> objective = CurrentObjectiveCalibration(s->measure.nosepiece);
            std::u16string name;
            if (!GetCalibrationName(s->magnifications, objective ? &*objective : nullptr, &name)) return std::string();
            return QStringOfUnits(name).toStdString();
          },
      .unitBlank = [s] { return s->measure.defaults.DrawSize_Space != 0; },
  });
  // The nosepiece dialogs calibrate an objective on the active view; the table must
  // outlive the calibration dialog (the application's table, or a dialog's copy that
  // waits for it).
  s->measure.open_calibrate_dialog = [s](int objective, NosepieceTable& table) {
    CScopeView* view = s->main_frame ? ActiveView(s->main_frame.get()) : nullptr;
    // Without a view or a valid objective the request ends here, and no dialog opens.
    if (!view || objective < 0 || size_t(objective) >= table.vec.size()) return;
    if (!view->OpenCalibrateDlg(objective, table.vec[size_t(objective)].name)) return;
    // Set only after OpenCalibrateDlg succeeded, so the dialog pointer is valid. The table is
    // captured by address because the result arrives later, when the dialog is accepted.
    view->CalibrationDialog()->objectiveCalibrated = [s, target = &table, objective](double resolution,
                                                                                     const QString& unit) {
      // The index was checked when the dialog opened, so the table must keep its entries until the
      // dialog closes.
      Objective& entry = target->vec[size_t(objective)];
      entry.xy = resolution;
      entry.unit = unit;
      // The current table decides the calibration: the toolbar shows it anew.
      if (s->main_frame) QCoreApplication::postEvent(s->main_frame.get(), new FrameMessage(kCalibrationChanged, 1));
    };
  };
  // Runs while the frame is being destroyed and drops the callbacks that would otherwise still use
  // its pointer.
  QObject::connect(frame, &QObject::destroyed, [s] {
    s->measure.open_calibrate_dialog = {};
    SetCalibrationSources({});
    SetLiveCalibrationSource({});
    SetGridPresetAccess({});
    SetUnitSettingsSource({});
    SetGridPenSource({});
    CScopeRuler::SetContextMenu({});
  });
}

}  // namespace kestrix
