// Files of the source and build trees, for tests, named from the tree's top.
// Test targets get their folders as calls of these functions (cmake/TestPaths.cmake)
// rather than as absolute strings on the command line: only test_paths.cpp then knows
// where this clone lies, and every other compiled test is the same in any clone.
// Force-included ahead of everything else, so it includes nothing.
#pragma once

namespace ostrel_test {

// "<top>/<from_top>", or "<top>" when from_top is empty. The string lives as long as
// the program and the same argument always gives the same pointer, so callers may keep
// it (in statics, in records handed to other threads). Thread-safe.
const char* SourcePath(const char* from_top);
const char* BuildPath(const char* from_top);

}  // namespace ostrel_test
