// The processing library's calls the engine makes: the reference frame of the simple
// method and the matcher that aligns each frame to it. The engine reads the table once
// per job; production answers pixwork's functions, and only tests swap them (a matcher
// that refuses every frame, a spy on the reference choice).
#pragma once

#include <cstdint>

struct EdfPixworkCalls {
  // Index of the frame to use as the reference; frames are 24-bit rows.
  int (*entropy)(const uint8_t* const* frames, int count, int width, int height);
  // Aligns `frame` in place to `reference`; negative when it cannot.
  int32_t (*matcher)(uint8_t* frame, const uint8_t* reference, int width, int height);
};

// The table in force: the one a test set, else pixwork's pxop_entropy and pxop_matcher.
EdfPixworkCalls edf_pixwork_calls();
// Tests only: the table the next jobs read (null: pixwork's functions again). The
// table must stay valid until it is replaced.
void edf_set_pixwork_calls(const EdfPixworkCalls* calls);
