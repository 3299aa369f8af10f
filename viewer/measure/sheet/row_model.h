// The rows of a layer in the measurement sheet: which objects and combinations have
// a row and in which order. The list, its statistic rows and the exports all walk
// this one sequence. Statistic rows follow these rows and are not part of it.
#pragma once

#include <vector>

#include "combination.h"

namespace kestrix {

class CLayer;
class Mobj;

// One row: an object's or a combination's (exactly one pointer is set), with the
// layer position of the object whose visit made it (for a combination row, the last
// of its member list).
struct RowEntry {
  Mobj* object = nullptr;
  CCombination* combination = nullptr;
  int position = -1;
};

// Objects of this record kind can have a row (texts, scale bars and kind 18 cannot).
inline bool KindHasRow(int kind) { return kind != 7 && kind != 15 && kind != 18; }

// "ShowSubobj" of the layer's settings; on when the layer has none.
bool ShowsMemberRows(const CLayer& layer);

// Appends the layer's rows in row order.
void CollectRowEntries(CLayer& layer, std::vector<RowEntry>& out);
// The object of an object row; for a combination row null with a copy of the
// combination in `combination`; for any other row null, `combination` untouched.
Mobj* GetRowObject(CLayer& layer, int row, CCombination* combination);
// The row of the rowed combination that holds the object at `position` (counting
// every object of the layer), -1 when it is in none.
int GetCombinationRow(CLayer& layer, int position);
// Some combination with a user-type key lists the object among its members.
bool IsCombinationMember(const CLayer& layer, const Mobj* object);
// The row the object at `position` itself takes (with "ShowSubobj" off, a member's
// row is its combination's, taken only by the member that closes it); -1 for none.
int GetOwnRow(CLayer& layer, int position);

}  // namespace kestrix
