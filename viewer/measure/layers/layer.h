// One named, showable list of measurement objects of a container, with the
// combinations made of them (first form: what the objects use). The list order is
// the drawing order. Owns its objects; combinations are held by value.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "combination.h"
#include "draw_helpers.h"
#include "name_prefixes.h"

class QPainter;
class QWidget;

namespace kestrix {

class CLayerContainer;
class Mobj;
class RecordReader;
class RecordWriter;
struct MeasurementState;
struct UserMeasureType;

class CLayer {
 public:
  // The name is cut to its first 63 characters.
  CLayer(CLayerContainer* container, const QString& name);
  ~CLayer();
  CLayer(const CLayer&) = delete;
  CLayer& operator=(const CLayer&) = delete;

  QString defaultName;  // "ids_noname", shown while the name is empty
  std::vector<std::unique_ptr<Mobj>> objects;
  std::vector<CCombination> combinations;
  QString name;
  uint32_t bVisible = 1;
  CLayerContainer* container;  // not owned

  // Every object and combination deleted.
  void DeleteAll();
  // The view shows the layer anew, the labels are laid out again.
  void Invalidate();
  // Deselects, removes and deletes the object (11); null is ignored.
  void DeleteObject(Mobj* object);
  // The objects at these positions (others skipped); asks "ids_removeitem" unless the
  // deletion log is on or Shift is held. False when no position names an object.
  bool DeleteObjectsByIndex(const std::vector<int32_t>& positions, bool shiftHeld);
  // The selection deleted (asking as above unless cutting) or cut to the clipboard.
  void DeleteSelection(bool cut, bool ask, bool shiftHeld);
  void SelectAll();
  // Every object wholly inside the view rectangle that is not selected yet.
  void SelectInRect(const RectI& view, bool wholeCombination);
  // From the top: the object whose shown label holds the view point.
  Mobj* HitTestObjectLabel(QPoint view, int* labelIndex) const;
  CCombination* HitTestCombinationLabel(QPoint view);
  // The drawing order of the first selected object, with its combination as a block.
  void BringSelectionToTop();
  void SendSelectionToBottom();
  void MoveSelectionUp();
  void MoveSelectionDown();
  // Combine: a combination of the selected objects in selection order, its label on
  // and no preset key, appended. Uncombine: every combination whose first member is
  // selected is deleted. Nothing is redrawn or told.
  void CombineSelection(bool combine);
  // The selection is exactly the members of the first selected object's combination,
  // which has no preset key.
  bool CanUncombine() const;
  // The objects of the clipboard appended and selected; foreign or damaged data
  // changes nothing. False when nothing was pasted.
  bool PasteFromClipboard();
  bool PasteClipboardImage(std::span<const uint8_t> data);
  // One layer block of a measurement image of `version`; false (the layer emptied,
  // "ids_errorfile") when an object record yields no object.
  bool ReadLayerBlock(RecordReader& in, uint8_t version);

  QString DisplayName() const { return name.isEmpty() ? defaultName : name; }
  // Takes the object: sets its layer, keeps only the label items its kind allows,
  // appends it and notifies (event 10).
  Mobj* AddObject(std::unique_ptr<Mobj> object);
  // Deletes the first combination holding the object, then the object.
  void RemoveObject(Mobj* object);
  // The object's position in the list, -1 when absent.
  int IndexOf(const Mobj* object) const;
  // The first combination in list order whose members hold the object, or null.
  CCombination* FindCombinationOf(const Mobj* object);

  // A user measurement type's run: the object joins the open combination (a new one,
  // with the type's key and label items, after a completed one); the open one is
  // discarded with its members (11).
  void AddToPresetCombination(Mobj* object, const UserMeasureType& preset);
  void DiscardOpenCombination();

  // The measurement-list row of the object at `index`, -1 when it has none; and the
  // number of object and combination rows.
  int GetObjectRow(int index) const;
  int GetRowCount() const;

  // A combination's label: its name and its script values; the point it sits at
  // (the members' mean reference point plus the offset, in view pixels); drawing with
  // its box at that point, framed when every member is selected.
  bool BuildCombinationLabel(QString& text, const CCombination& combination) const;
  bool BuildCombinationValueText(QString& text, const CCombination& combination) const;
  bool GetCombinationLabelPoint(QPoint* out, const CCombination& combination) const;
  void DrawCombinationLabel(CCombination& combination, QPainter& painter, const QString& text,
                            int noSelectionFrame) const;

  // The automatic name of an object of this layer: its type's name prefix and its
  // running number among the earlier objects with the same prefix text (1 for the
  // first); empty when its type has no prefix. Numbers are kept until the list, a
  // name or a prefix changes.
  QString AutomaticName(const Mobj& object) const;
  // Objects call it when a name or the order changed.
  void NamesChanged() { namesValid_ = false; }

 private:
  // After a drawing order command: told (9), redrawn, the target redrawn.
  void OrderChanged(Mobj* target);
  // Row of each object (-1: none), and the row count.
  std::vector<int> ComputeRows(int* count) const;
  void RefreshNameNumbers() const;
  // The automatic name's text from the object's number and slot.
  void WriteNameText(const Mobj& object) const;

  mutable bool namesValid_ = false;
  mutable size_t namedCount_ = 0;
  mutable uint64_t prefixGeneration_ = 0;
  mutable std::array<QString, kNamePrefixSlots + 1> slotPrefixes_;  // as numbered
};

// A combination with a row: a user-type key, its label on and at least one member.
bool HasRow(const CCombination& combination);

// ---- The combination record, in the image and on the clipboard.
// Member indices are positions in `objects` (-1 for a member not there). Texts and
// lists longer than their length byte are cut to 255.
uint32_t CombinationRecordSize(const CCombination& combination);
void WriteCombinationRecord(RecordWriter& out, const CCombination& combination, const std::vector<Mobj*>& objects);
// Reads the whole record; false when a member index names no object. The preset key
// is kept when the settings' presets hold it; of the label keys only "name" and the
// preset's script columns.
bool ReadCombinationRecord(RecordReader& in, CCombination& combination, const std::vector<Mobj*>& objects,
                           uint8_t version, const MeasurementState& settings);

// The clipboard image of `objects` (their records, then the combinations whose first
// member is among them); CopyToClipboard puts it under the private format.
std::vector<uint8_t> ClipboardImage(const std::vector<Mobj*>& objects);
bool CopyToClipboard(const std::vector<Mobj*>& objects);
// The format text the clipboard image starts with, its NUL included.
inline constexpr char kClipboardFormatText[] = "{B939DD61-0BE0-45aa-8801-4B731FD1F92C}";
inline constexpr size_t kClipboardFormatBytes = sizeof kClipboardFormatText;  // 39

}  // namespace kestrix
