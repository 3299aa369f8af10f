#pragma once
// The system-call filter of the FITS helper (fits_inflate_main.cpp): once its files are
// open, the helper may only read and write the descriptors it has, manage its memory,
// take the time and end; any other call (opening a file, a socket, starting a program)
// kills it. A decoder taken over by a hostile file can then do no more than end the
// helper.

namespace kestrix {

// Installs the filter on the calling process (with no-new-privileges, which it needs);
// false when the kernel refuses it.
bool RestrictToInflaterCalls();

}  // namespace kestrix
