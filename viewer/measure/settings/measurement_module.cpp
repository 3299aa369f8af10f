/*
 * Brings the measurement settings from the profile store and the per-user files into one
 * MeasurementState, keeps them consistent while the program runs, and writes them back at exit.
 * Start-up reads in a fixed order, since calculations resolve against lists read before them and
 * label lists are bound to the calculations afterwards. Two flags set during the start gate the
 * exit: store_open for the defaults and column layout, started for the units file. Changes of
 * view, unit or nosepiece update the state first and then tell the panes and hooks, which may be
 * null.
 */
#include "measurement_module.h"

#include <algorithm>

#include "profile_store.h"
#include "screen_dpi.h"

namespace kestrix {

namespace {

bool Names(const std::vector<LabelItem>& items, const std::string& guid) {
  return std::ranges::any_of(items, [&guid](const LabelItem& i) { return i.guid == guid; });
}

bool Contains(const std::vector<int32_t>& types, int32_t t) { return std::ranges::find(types, t) != types.end(); }

// A stored statistic counts as switched on when it is nonzero. The loop runs over the size of the
// result, so d.statistics must have at least that many entries.
StatisticOptions StatisticsOf(const MeasureTypeDefaults& d) {
  StatisticOptions options{};
  for (size_t i = 0; i < options.size(); ++i) options[i] = d.statistics[i] != 0;
  return options;
}

// The "layerdll" values can be written: the budget value, written at exit anyway, is
// written back as it is read.
bool ProbeStore(ProfileStore& store) {
  const int memory = store.GetProfileInt(kMeasureSection, "LuaMemoryBudget", MeasureTypeDefaults{}.LuaMemoryBudget);
  return store.WriteProfileInt(kMeasureSection, "LuaMemoryBudget", memory);
}

}  // namespace

QString MeasurementFiles::PathOf(const char* extension) const {
  return GetAppDataFilePath(place.data_home, place.company, place.product, QString::fromLatin1(extension));
}

void MeasurementState::Raise(int event, QWidget* view) const {
  if (event_hook && !PaneSuspended) event_hook(event, view, nullptr);
}

void ResetMeasurementDrawDefaults(MeasurementState& state, const QFont& menu_font, int dpi_x, int dpi_y) {
  ResetMeasureTypeDefaults(state.defaults, menu_font, dpi_y);
  ResetMeasureListLayout(state.layout, dpi_x);
}

void LoadMeasurementDrawDefaults(MeasurementState& state, const ProfileStore& store, int dpi_y) {
  LoadMeasureTypeDefaults(store, state.defaults);
  state.label_font = MakeLabelFont(state.defaults.Label_FontSize, dpi_y, QFont().family());
}

void BindTypeLabelGroups(MeasurementPresets& presets) {
  auto& groups = presets.TypeLabelDefaultsList;
  if (!groups) groups.emplace();
  for (const TypeGroupRow& row : TypeGroupRows()) {
    auto it = std::ranges::find_if(*groups, [&row](const TypeLabelDefaults& r) { return r.type == row.group; });
    // The insert can move the records, so the iterator is taken from its result. A record whose
    // group name has no row stays in the list but gains no types here.
    if (it == groups->end()) it = groups->insert(groups->end(), TypeLabelDefaults{row.group, {}, {}});
    if (!Contains(it->types, row.type)) it->types.push_back(row.type);
  }
}

void BindCalculationLabels(MeasurementPresets& presets) {
  static const std::vector<CustomCalculation> kNone;
  const std::vector<CustomCalculation>& calcs = presets.CustomCalculationList ? *presets.CustomCalculationList : kNone;
  if (presets.TypeLabelDefaultsList) {
    for (TypeLabelDefaults& group : *presets.TypeLabelDefaultsList) {
      // Drops items whose calculation is gone or has an object type outside the group. A group
      // with no types loses its whole list here, which is why BindTypeLabelGroups has to run
      // first. Surviving items keep their order and their on or off flag.
      std::erase_if(group.label, [&](const LabelItem& item) {
        return std::ranges::none_of(
            calcs, [&](const CustomCalculation& c) { return c.guid == item.guid && Contains(group.types, c.objectType); });
      });
      for (const CustomCalculation& c : calcs) {
        // Object type 0 never joins a group. New items go to the end, switched on, and the guid
        // check lets a repeated binding add no duplicates.
        if (c.objectType != 0 && Contains(group.types, c.objectType) && !Names(group.label, c.guid))
          group.label.push_back({c.guid, true});
      }
    }
  }
  if (presets.UserMeasureTypeList) {
    for (UserMeasureType& type : *presets.UserMeasureTypeList) {
      // An item stays when its calculation exists and fills a column; userType is compared just
      // for the additions below. The name item is exempt, as it stands for no calculation.
      std::erase_if(type.label, [&](const LabelItem& item) {
        return item.guid != kNameLabelItem &&
               std::ranges::none_of(calcs, [&](const CustomCalculation& c) { return c.guid == item.guid && c.FillsColumn(); });
      });
      if (!Names(type.label, kNameLabelItem)) type.label.push_back({kNameLabelItem, true});
      for (const CustomCalculation& c : calcs) {
        if (c.FillsColumn() && c.userType == type.guid && !Names(type.label, c.guid)) type.label.push_back({c.guid, true});
      }
    }
    if (presets.UserMeasureTypeList->empty()) presets.UserMeasureTypeList.reset();
  }
}

void BindLabelLists(MeasurementPresets& presets) {
  BindTypeLabelGroups(presets);
  BindCalculationLabels(presets);
}

void InitMeasurementModule(MeasurementState& state, ProfileStore& store, const UserFilePlace& place,
                           const QFont& menu_font, int dpi_x, int dpi_y) {
  if (state.astronomy) return;
  state.store = &store;
  state.files.place = place;
  // At 144 dpi the tolerance is 3.2 * 144 / 96 = 4.8, while the whole-number handle size, 4.5, is
  // rounded by MulDiv to 5.
  state.hit_tolerance = 3.2 * dpi_x / 96;
  state.handle_half_size = MulDiv(3, dpi_x, 96);
  state.angle_marker_distance = 13.0 * dpi_x / 96;
  for (int bit = 0; bit < kLabelFlagCount; ++bit) LabelFlagCaption(bit);
  ResetMeasurementDrawDefaults(state, menu_font, dpi_x, dpi_y);
  // Made here as well, so that an unwritable store, which ends the start below, still leaves a
  // font matching the factory size.
  state.label_font = MakeLabelFont(state.defaults.Label_FontSize, dpi_y, QFont().family());
  state.prefixes = std::make_unique<NamePrefixTable>(store);
  state.store_open = ProbeStore(store);
  if (!state.store_open) return;

  LoadMeasurementDrawDefaults(state, store, dpi_y);
  SettingsFileReport* report = &state.file_report;
  LoadUnitsFile(state.units, state.files.PathOf("unit"), report);
  MeasurementPresets& p = state.presets;
  LoadTypeLabelDefaultsFile(p.TypeLabelDefaultsList, state.files.PathOf(kLabelDefaultsFile.extension), report);
  LoadUserMeasureTypeFile(p.UserMeasureTypeList, state.files.PathOf(kUserTypesFile.extension), report);
  LoadCustomColumnFile(p.CustomColumnList, state.files.PathOf(kCustomColumnsFile.extension), report);
  // The statistics come from the defaults, so the stored defaults must have been loaded by now.
  LoadCustomRowFile(p.CustomRowList, StatisticsOf(state.defaults), state.files.PathOf(kCustomRowsFile.extension),
                    report);
  LoadLuaScriptFile(p.CustomCalculationList, {p.UserMeasureTypeList, p.CustomColumnList, p.CustomRowList},
                    state.files.PathOf(kCalculationsFile.extension), report);
  LoadColumnPresetFile(p.ColumnPresetList, state.files.PathOf(kColumnPresetsFile.extension), report);
  BindLabelLists(p);

  // Custom columns enter the layout before the stored layout is applied to it, and titles are
  // resolved last, when the column order is settled.
  AppendShownCustomColumns(state.layout, p.CustomColumnList, dpi_x);
  LoadMeasureListLayout(store, state.layout, p.CustomColumnList, dpi_x);
  ResolveMeasureListTitles(state.layout, p.CustomColumnList);

  state.handle_cursors = HandleCursorTable();
  state.measuring_cursor = MeasuringCursor(uint32_t(state.defaults.Cursor));
  state.move_cursor = MoveCursor();
  state.started = true;
}

bool SaveUnitsFile(MeasurementState& state) {
  // A file that was never read is not replaced by the defaults.
  if (!state.started) return true;
  return SaveUnitsFile(state.units, state.files.PathOf("unit"), &state.file_report);
}

bool SaveMeasurementDrawDefaults(MeasurementState& state) {
  if (!state.store_open || !state.store) return true;
  bool ok = SaveMeasureTypeDefaults(*state.store, state.defaults);
  // The call stands before && so that the layout is written even when the defaults failed.
  ok = SaveMeasureListLayout(*state.store, state.layout, state.presets.CustomColumnList) && ok;
  return ok;
}

void ActivateViewMeasurements(MeasurementState& state, const QWidget* view) {
  // A view without a container is not remembered, so it is looked up again on its next activation.
  // A null view passes this test and makes the current container null.
  if (view && view == state.last_view) return;
  CLayerContainer* container = view && state.containers ? state.containers->FindContainerOfView(view) : nullptr;
  state.last_view = container ? view : nullptr;
  if (container == state.last_container) return;
  state.last_container = container;
  if (state.containers) state.containers->SetCurrentContainer(container);
  if (state.astronomy || !state.panes) return;
  state.panes->ResetLayerRows();
  state.panes->ResetMeasureRows();
  state.panes->ShowSelectedObject();
  if (state.panes->PropertyPaneVisible()) state.panes->ShowSelection();
}

bool SetCurrentUnit(MeasurementState& state, int index) {
  // The units in use are the leading entries of the table.
  int inUse = 0;
  while (inUse < 24 && inUse < kUnitCount && state.units.table[size_t(inUse)].inUse != 0) ++inUse;
  if (index < 0 || index >= inUse || index == state.units.CurrentUnit) return false;
  state.units.CurrentUnit = index;
  // The unit has already changed, so the result is true although nobody is told.
  if (state.PaneSuspended || state.astronomy) return true;
  if (state.panes) state.panes->RefreshAfterUnitChange();
  state.Raise(kCurrentUnitChangedEvent);
  return true;
}

void LoadNosepieceFile(MeasurementState& state, const ProfileStore& profile) {
  LoadNosepieceFile(state.nosepiece, state.files.PathOf(kNosepieceFile.extension), profile, &state.file_report);
}

bool SaveNosepieceFile(MeasurementState& state) {
  if (!state.nosepiece.table) return false;
  return SaveNosepieceFile(*state.nosepiece.table, state.files.PathOf(kNosepieceFile.extension), &state.file_report);
}

bool ApplyNosepieceTable(MeasurementState& state, NosepieceTable& edited) {
  if (!state.nosepiece.table) state.nosepiece.table.emplace();
  NosepieceTable& live = *state.nosepiece.table;
  if (edited.com == live.com && edited.vendor == live.vendor && edited.electric == live.electric &&
      !ObjectivesDiffer(edited.vec, live.vec))
    return true;
  const bool was_active = live.IsActive();
  // From here edited holds the old contents and live the new ones, so the comparison below is old
  // against new and the family is looked up for the new vendor.
  SwapNosepieceTables(edited, live);
  state.nosepiece.family = FindNoseProtocolFamily(live.vendor);
  if (was_active != live.IsActive()) {
    if (state.rebuild_camera_pages) state.rebuild_camera_pages();
    if (state.post_calibration_changed) state.post_calibration_changed(1, 0);
  } else if (ObjectivesDiffer(edited.vec, live.vec) && state.post_calibration_changed) {
    state.post_calibration_changed(1, 0);
  }
  // A failed write does not undo the swap: the port still gets the new table, and the caller
  // learns of the failure from the result.
  const bool saved = SaveNosepieceFile(state);
  if (state.nose_port) state.nose_port(live);
  return saved;
}

void SaveCurrentObjective(const MeasurementState& state, ProfileStore& profile) {
  if (state.nosepiece.table) profile.WriteProfileInt(kCurNoseSection, kCurNoseValue, state.nosepiece.CurrentObjective);
}

QStringList UserMeasureTypeNames(const MeasurementState& state) {
  QStringList names;
  if (state.presets.UserMeasureTypeList) {
    for (const UserMeasureType& t : *state.presets.UserMeasureTypeList) names << Caption(t);
  }
  return names;
}

}  // namespace kestrix
