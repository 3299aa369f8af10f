/*
 * Keeps a layer's object list, and the combinations that point into it, in step while objects are
 * added, removed, reordered, selected and named. The delete commands end in RemoveObject, which
 * destroys the object, so they first take it out of the container's selection, which holds plain
 * pointers. The order commands take a block of objects out of the list, put it back elsewhere and
 * finish in OrderChanged. Name numbers follow from the list order; changes to the list clear
 * namesValid_, and the next AutomaticName call counts anew. Rows are not kept but worked out at
 * every request.
 */
#include "layer.h"

#include <algorithm>
#include <charconv>

#include "deletion_log.h"
#include "label_items.h"
#include "layer_container.h"
#include "measurement_module.h"
#include "message_box_sink.h"
#include "mobj.h"
#include "object_names.h"
#include "xlate_qt.h"

namespace kestrix {

namespace {

// Objects of these kinds get no row of their own. While members are hidden, one inside a keyed
// combination still takes that combination's row.
bool KindHasRow(int kind) { return kind != 7 && kind != 15 && kind != 18; }

bool ListsMember(const CCombination& c, const Mobj* object) {
  return std::find(c.members.begin(), c.members.end(), static_cast<const IPropertyObject*>(object)) !=
         c.members.end();
}

}  // namespace

bool HasRow(const CCombination& combination) {
  return combination.HasKey() && combination.bLabel && !combination.members.empty();
}

CLayer::CLayer(CLayerContainer* owner, const QString& text)
    : defaultName(xlate_qstring("ids_noname")), name(text.left(kMaxNameLength)), container(owner) {}

// Combinations hold plain pointers to the objects, so they go before the objects they name.
CLayer::~CLayer() {
  combinations.clear();
  objects.clear();
}

Mobj* CLayer::AddObject(std::unique_ptr<Mobj> object) {
  object->layer = this;
  object->labelMix = MaskLabelFlags(object->labelMix, object->GetKind());
  objects.push_back(std::move(object));
  namesValid_ = false;
  // Told last, when the object is already in the list with its layer set, so a pane that looks at
  // the layer finds it.
  if (container != nullptr) NotifyMeasurementPanes(*container, 10, nullptr);
  // The layer keeps ownership; the pointer is good until the object is removed.
  return objects.back().get();
}

// The selection is not touched here: a caller must deselect the object first, because it is
// destroyed on return.
void CLayer::RemoveObject(Mobj* object) {
  const auto combination = std::find_if(combinations.begin(), combinations.end(),
                                        [object](const CCombination& c) { return ListsMember(c, object); });
  // Only the combination goes; its other members stay in the list as single objects.
  if (combination != combinations.end()) combinations.erase(combination);
  // Every entry of it leaves the list; the last one owns it.
  std::unique_ptr<Mobj> owned;
  for (auto it = objects.begin(); it != objects.end();) {
    if (it->get() == object) {
      owned = std::move(*it);
      it = objects.erase(it);
    } else {
      ++it;
    }
  }
  // Numbers behind the removed object move down: of three objects numbered 1, 2, 3, removing the
  // second turns 3 into 2.
  namesValid_ = false;
}

int CLayer::IndexOf(const Mobj* object) const {
  for (size_t i = 0; i < objects.size(); ++i) {
    if (objects[i].get() == object) return int(i);
  }
  return -1;
}

// The pointer leads into the combinations vector, so adding or erasing a combination makes it
// invalid.
CCombination* CLayer::FindCombinationOf(const Mobj* object) {
  for (CCombination& c : combinations) {
    if (ListsMember(c, object)) return &c;
  }
  return nullptr;
}

// Walks the list once, handing out rows in list order. Take objects A, B, C of kinds with rows and
// a keyed, labelled combination of A and B. With members shown, A is 0, B is 1, the combination 2
// and C 3, so the count is 4. With members hidden, A and B both report the combination's row 0, C
// is 1 and the count is 2.
std::vector<int> CLayer::ComputeRows(int* count) const {
  // Without a container or settings, members count as shown.
  const bool showMembers = container == nullptr || container->services.state == nullptr ||
                           container->services.state->defaults.ShowSubobj != 0;
  std::vector<int> rows(objects.size(), -1);
  std::vector<int> combinationRows(combinations.size(), -1);
  int row = 0;
  for (size_t i = 0; i < objects.size(); ++i) {
    const Mobj* object = objects[i].get();
    if (showMembers) {
      if (KindHasRow(object->GetKind())) rows[i] = row++;
      for (size_t c = 0; c < combinations.size(); ++c) {
        const CCombination& comb = combinations[c];
        // A combination's row comes directly after its last member, so it is given when that
        // object is reached, even if the object's own kind has no row.
        if (HasRow(comb) && comb.members.back() == static_cast<const IPropertyObject*>(object)) {
          combinationRows[c] = row++;
        }
      }
      continue;
    }
    // The first keyed combination holding the object decides.
    size_t owner = combinations.size();
    for (size_t c = 0; c < combinations.size(); ++c) {
      if (combinations[c].HasKey() && ListsMember(combinations[c], object)) {
        owner = c;
        break;
      }
    }
    // An object in no keyed combination is listed by itself. One whose keyed combination has no
    // row, say with its label off, gets none either: combinationRows stays at -1 for it.
    if (owner == combinations.size()) {
      if (KindHasRow(object->GetKind())) rows[i] = row++;
    } else if (HasRow(combinations[owner]) &&
               combinations[owner].members.back() == static_cast<const IPropertyObject*>(object)) {
      combinationRows[owner] = row++;
    }
  }
  // A second pass is needed because the combination's row is known only at its last member, after
  // the earlier members have been passed.
  if (!showMembers) {
    // Members are shown by their combination's row.
    for (size_t i = 0; i < objects.size(); ++i) {
      for (size_t c = 0; c < combinations.size(); ++c) {
        if (combinations[c].HasKey() && ListsMember(combinations[c], objects[i].get())) {
          rows[i] = combinationRows[c];
          break;
        }
      }
    }
  }
  if (count != nullptr) *count = row;
  return rows;
}

// Works out the rows of the whole layer for one answer, so calling it for each object in turn
// costs far more than one ComputeRows.
int CLayer::GetObjectRow(int index) const {
  if (index < 0 || size_t(index) >= objects.size()) return -1;
  return ComputeRows(nullptr)[size_t(index)];
}

int CLayer::GetRowCount() const {
  int count = 0;
  ComputeRows(&count);
  return count;
}

void CLayer::RefreshNameNumbers() const {
  const NamePrefixTable* table =
      container != nullptr && container->services.state != nullptr ? container->services.state->prefixes.get() : nullptr;
  const uint64_t generation = table != nullptr ? table->Generation() : 0;
  // The size check also catches objects put into or taken out of the public list without
  // NamesChanged; the generation catches edited prefixes.
  if (namesValid_ && namedCount_ == objects.size() && generation == prefixGeneration_) return;
  // Slots whose prefixes read alike number together: each counts in its first such slot.
  std::array<int, kNamePrefixSlots + 1> group{};
  for (int slot = 0; slot <= kNamePrefixSlots; ++slot) {
    slotPrefixes_[size_t(slot)] = table != nullptr && slot > 0 ? table->GetNamePrefix(slot) : QString();
    group[size_t(slot)] = slot;
    // Starts at 1 because slot 0 stands for no prefix. If slots 2 and 5 both read "L", group[5]
    // becomes 2, and objects of slots 2, 5, 2 are numbered 1, 2, 3 instead of 1, 1, 2.
    for (int earlier = 1; earlier < slot; ++earlier) {
      if (slotPrefixes_[size_t(earlier)] == slotPrefixes_[size_t(slot)]) {
        group[size_t(slot)] = group[size_t(earlier)];
        break;
      }
    }
  }
  std::array<int, kNamePrefixSlots + 1> counts{};
  const size_t n = objects.size();
  for (size_t i = 0; i < n; ++i) {
    // The objects lie apart in memory: a pass over them waits on every one unless
    // the next ones are fetched ahead.
    if (i + 16 < n) __builtin_prefetch(objects[i + 16].get());
    // Reading the text pointer touches the object itself, which the line above asked for eight
    // rounds earlier; hence the shorter distance here.
    if (i + 8 < n) __builtin_prefetch(objects[i + 8]->nameText.constData());
    Mobj& o = *objects[i];
    const int slot = NamePrefixSlotOfType(o.GetMeasureType());
    const bool named = slot > 0 && slot <= kNamePrefixSlots && !slotPrefixes_[size_t(slot)].isEmpty();
    // Number 0 marks an object without an automatic name; AutomaticName answers it with an empty
    // text.
    o.nameNumber = named ? ++counts[size_t(group[size_t(slot)])] : 0;
    o.nameSlot = uint8_t(named ? slot : 0);
    // The prefix or the number may have changed, so the old text no longer counts. Names not
    // written below are made when AutomaticName first asks for them.
    o.nameTextStale = true;
    // The list asks every automatic name at each repaint: they are made here, while
    // the object is at hand.
    if (named && o.name.isEmpty() && o.Settings().defaults.Auto_Name != 0) WriteNameText(o);
  }
  namesValid_ = true;
  namedCount_ = objects.size();
  prefixGeneration_ = generation;
}

// Needs the number and slot set by RefreshNameNumbers, and the prefixes stored then. Prefix "L"
// and number 12 give a text of 3 characters, "L12".
void CLayer::WriteNameText(const Mobj& object) const {
  // In place when no copy of the old text is held.
  const QString& prefix = slotPrefixes_[object.nameSlot];
  // The counters are ints, so a number has at most ten digits.
  char digits[12];
  const char* end = std::to_chars(digits, digits + sizeof digits, object.nameNumber).ptr;
  const qsizetype n = end - digits;
  QString& out = object.nameText;
  const qsizetype size = prefix.size() + n;
  // A text shared with an earlier caller is detached, so the copy that caller holds keeps its old
  // wording.
  if (out.size() != size || !out.isDetached()) out.resize(size);
  QChar* at = out.data();
  for (const QChar c : prefix) *at++ = c;  // a few units: no library copy
  for (qsizetype i = 0; i < n; ++i) at[i] = QLatin1Char(digits[i]);
  object.nameTextStale = false;
}

// The object must belong to this layer, since only objects in its list are numbered. Numbers are
// refreshed first, as that can change both the number and the stale mark read below.
QString CLayer::AutomaticName(const Mobj& object) const {
  RefreshNameNumbers();
  if (object.nameNumber <= 0) return {};
  if (object.nameTextStale) WriteNameText(object);
  return object.nameText;
}

}  // namespace kestrix

// ---- Editing the layer.

namespace kestrix {

namespace {

QWidget* ViewOf(const CLayer& layer) { return layer.container != nullptr ? layer.container->view : nullptr; }

bool AskRemoveItems(const CLayer& layer, bool shiftHeld) {
  if (shiftHeld || (layer.container != nullptr && layer.container->services.deletionLog)) return true;
  return AskYesNoBox(ViewOf(layer), xlate_qstring("ids_removeitem"), MessageIcon::Question);
}

}  // namespace

void CLayer::Invalidate() {
  if (container != nullptr) container->Redraw();
}

void CLayer::DeleteObject(Mobj* object) {
  if (object == nullptr) return;
  // Must come before RemoveObject, or the selection would keep a pointer to a destroyed object.
  if (container != nullptr) container->selection.Deselect(object);
  RemoveObject(object);
  Invalidate();
  if (container != nullptr) NotifyMeasurementPanes(*container, kObjectsDeletedEvent, nullptr);
}

bool CLayer::DeleteObjectsByIndex(const std::vector<int32_t>& positions, bool shiftHeld) {
  // Positions become pointers before anything is removed, because each removal shifts those behind
  // it: deleting 0 and then 1 from A, B, C would otherwise hit A and C. Repeated positions are
  // dropped so that no object is removed twice.
  std::vector<Mobj*> doomed;
  for (const int32_t at : positions) {
    if (at < 0 || size_t(at) >= objects.size()) continue;
    Mobj* o = objects[size_t(at)].get();
    if (std::find(doomed.begin(), doomed.end(), o) == doomed.end()) doomed.push_back(o);
  }
  if (doomed.empty()) return false;
  // A refusal also returns true: the result says that the positions named an object, not that one
  // was deleted.
  if (!AskRemoveItems(*this, shiftHeld)) return true;
  if (container != nullptr) container->CallChanged();
  for (Mobj* o : doomed) {
    if (container != nullptr) container->selection.Deselect(o);
    RemoveObject(o);
  }
  Invalidate();
  if (container != nullptr) NotifyMeasurementPanes(*container, kObjectsDeletedEvent, nullptr);
  return true;
}

void CLayer::DeleteSelection(bool cut, bool ask, bool shiftHeld) {
  if (container == nullptr || container->selection.selected.empty()) return;
  if (!cut && ask && !AskRemoveItems(*this, shiftHeld)) return;
  container->CallChanged();
  CSelection& selection = container->selection;
  // Copied while the objects and their combinations still exist; the removal below ends both.
  if (cut) CopyToClipboard(selection.selected);
  // The objects' places in the view are marked while they can still be asked for them.
  for (Mobj* o : selection.selected) {
    if (bVisible != 0) o->InvalidateView();
  }
  std::vector<int32_t> positions;
  // Positions are taken before the removal, in selection order, with -1 for an object that is not
  // in this layer. The payload only points at this vector, which must therefore live until the
  // notification at the end.
  for (const Mobj* o : selection.selected) positions.push_back(IndexOf(o));
  const ObjectSetEvent payload{0, int32_t(positions.size()), container->GetLayerIndex(this), 0, positions.data()};
  // A copy, because the selection is emptied before the objects are destroyed and the loop still
  // needs them.
  const std::vector<Mobj*> doomed = selection.selected;
  if (!cut && container->services.deletionLog) AppendToDeletionLog(container->services, doomed);
  selection.selected.clear();
  for (Mobj* o : doomed) RemoveObject(o);
  Invalidate();
  NotifyMeasurementPanes(*container, kObjectsDeletedEvent, &payload);
}

void CLayer::SelectAll() {
  if (container == nullptr) return;
  CSelection& selection = container->selection;
  std::vector<Mobj*> all;
  for (const auto& o : objects) all.push_back(o.get());
  std::vector<Mobj*> a = all, b = selection.selected;
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  b.erase(std::unique(b.begin(), b.end()), b.end());
  // The selection takes list order even when the set is unchanged: C, A, B becomes A, B, C without
  // any event. The comparison ignores order and repeats in the old selection.
  selection.selected = all;
  if (a == b) return;
  NotifyMeasurementPanes(*container, kSelectionChangedEvent, container->view);
  if (!objects.empty()) NotifyMeasurementPanes(*container, kSelectionNotEmptyEvent, nullptr);
  Invalidate();
}

void CLayer::SelectInRect(const RectI& view, bool wholeCombination) {
  if (container == nullptr) return;
  const ViewMapping m = container->Mapping();
  const QPoint a = m.ToImage(QPoint(view.left, view.top));
  const QPoint b = m.ToImage(QPoint(view.right, view.bottom));
  // The mapping may swap the corners, so they are sorted: (40, 10) and (5, 30) give left 5, top
  // 10, right 40, bottom 30.
  const RectI image{std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::max(a.x(), b.x()), std::max(a.y(), b.y())};
  CSelection& selection = container->selection;
  const size_t before = selection.selected.size();
  for (const auto& o : objects) {
    // Membership is asked anew for each object, because an earlier Select may have brought in more
    // than one.
    if (!selection.Contains(o.get()) && o->IsInsideRect(image)) selection.Select(o.get(), false, true, wholeCombination);
  }
  // Objects are only added here, so an equal size means that nothing changed and nobody is told.
  if (selection.selected.size() == before) return;
  NotifyMeasurementPanes(*container, kSelectionChangedEvent, container->view);
  NotifyMeasurementPanes(*container, kSelectionNotEmptyEvent, nullptr);
}

Mobj* CLayer::HitTestObjectLabel(QPoint view, int* labelIndex) const {
  if (bVisible == 0) return nullptr;
  // Later objects are drawn over earlier ones, so the search runs backwards.
  for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
    if ((*it)->ShowsLabel() && (*it)->HitTestLabel(view, labelIndex)) return it->get();
  }
  return nullptr;
}

CCombination* CLayer::HitTestCombinationLabel(QPoint view) {
  if (bVisible == 0) return nullptr;
  for (CCombination& c : combinations) {
    if (c.HasLabel() && !c.labelRect.isEmpty() && c.labelRect.contains(view)) return &c;
  }
  return nullptr;
}

namespace {

// The target's block: the target, or its combination's members in member order.
std::vector<Mobj*> BlockOf(CLayer& layer, Mobj* target) {
  // Member order can differ from list order, and the members need not be adjacent in the list.
  const CCombination* c = layer.FindCombinationOf(target);
  if (c == nullptr || c->members.empty()) return {target};
  std::vector<Mobj*> block;
  for (IPropertyObject* m : c->members) block.push_back(static_cast<Mobj*>(m));
  return block;
}

}  // namespace

// Takes the block out of the list, keeping the owners in block order.
static std::vector<std::unique_ptr<Mobj>> TakeBlock(std::vector<std::unique_ptr<Mobj>>& objects,
                                                   const std::vector<Mobj*>& block) {
  // Each owner goes to its place in the block: list A, B, C with block C, A leaves B and returns
  // C, A. Putting the block back therefore also gathers scattered members and sets them in member
  // order.
  std::vector<std::unique_ptr<Mobj>> taken(block.size());
  for (auto it = objects.begin(); it != objects.end();) {
    const auto at = std::find(block.begin(), block.end(), it->get());
    if (at == block.end()) {
      ++it;
      continue;
    }
    taken[size_t(at - block.begin())] = std::move(*it);
    it = objects.erase(it);
  }
  // Block entries that were not in the list left a null place, which must not get into the layer.
  std::erase(taken, nullptr);
  return taken;
}

void CLayer::BringSelectionToTop() {
  if (container == nullptr || container->selection.selected.empty()) return;
  // Only the first selected object, with its combination, is moved; the rest of the selection
  // stays where it is.
  Mobj* target = container->selection.selected.front();
  auto taken = TakeBlock(objects, BlockOf(*this, target));
  for (auto& o : taken) objects.push_back(std::move(o));
  OrderChanged(target);
}

void CLayer::SendSelectionToBottom() {
  if (container == nullptr || container->selection.selected.empty()) return;
  Mobj* target = container->selection.selected.front();
  auto taken = TakeBlock(objects, BlockOf(*this, target));
  objects.insert(objects.begin(), std::make_move_iterator(taken.begin()), std::make_move_iterator(taken.end()));
  OrderChanged(target);
}

void CLayer::MoveSelectionUp() {
  if (container == nullptr || container->selection.selected.empty()) return;
  Mobj* target = container->selection.selected.front();
  const std::vector<Mobj*> block = BlockOf(*this, target);
  const int last = IndexOf(block.back());
  // A block already at the top stays put, yet OrderChanged still runs.
  if (last >= 0 && size_t(last) + 1 < objects.size()) {
    // The next item, widened to the end of its combination.
    Mobj* next = objects[size_t(last) + 1].get();
    const std::vector<Mobj*> nextBlock = BlockOf(*this, next);
    Mobj* after = nextBlock.back();
    auto taken = TakeBlock(objects, block);
    // Looked up after the block is out, since that shifts positions. Moving B up in A, B, C, D
    // leaves A, C, D, finds C at 1 and inserts at 2, giving A, C, B, D.
    const int at = IndexOf(after);
    objects.insert(objects.begin() + at + 1, std::make_move_iterator(taken.begin()),
                   std::make_move_iterator(taken.end()));
  }
  OrderChanged(target);
}

void CLayer::MoveSelectionDown() {
  if (container == nullptr || container->selection.selected.empty()) return;
  Mobj* target = container->selection.selected.front();
  const std::vector<Mobj*> block = BlockOf(*this, target);
  const int first = IndexOf(block.front());
  if (first > 0) {
    Mobj* previous = objects[size_t(first) - 1].get();
    // The front of the previous item's block, so that the moved block lands below that whole
    // combination instead of splitting it.
    Mobj* before = BlockOf(*this, previous).front();
    auto taken = TakeBlock(objects, block);
    const int at = IndexOf(before);
    objects.insert(objects.begin() + at, std::make_move_iterator(taken.begin()), std::make_move_iterator(taken.end()));
  }
  OrderChanged(target);
}

// Uses the container without a check: callers have already returned when it is null. Numbers
// depend on the order, so they are dropped before the panes are told.
void CLayer::OrderChanged(Mobj* target) {
  namesValid_ = false;
  int32_t index = container->GetLayerIndex(this);
  NotifyMeasurementPanes(*container, kDrawingOrderEvent, &index);
  Invalidate();
  target->Invalidate();
}

}  // namespace kestrix
