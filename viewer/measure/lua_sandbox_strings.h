// The string functions of the sandbox whose work the count hook cannot see: the
// pattern functions (find, match, gmatch, gsub) run on a matcher of our own that
// charges every step to the budgets and refuses patterns that nest too deep, the
// functions that walk or build whole strings are charged by the size of what they
// read and write, and the table functions that walk a table (concat, move, insert,
// remove, sort) by its length. Semantics are those of the stock libraries.
#pragma once

struct lua_State;

namespace kestrix {

// Replaces the functions in the `string` and `table` globals of `L`; the sandbox's
// ChargeWork takes the charges.
void InstallChargedStringFunctions(lua_State* L);

}  // namespace kestrix
