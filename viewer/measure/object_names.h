// Automatic object names: the name prefix of the object's measurement type followed
// by its running number among the earlier objects of its layer with that prefix.
#pragma once

#include <QString>
#include <vector>

namespace kestrix {

class CLayerContainer;
class Mobj;

// The prefix text of the object's measurement type; empty when the type has none.
QString NamePrefixOf(const Mobj& object);

}  // namespace kestrix
