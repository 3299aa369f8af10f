#pragma once
// Tile-compressed FITS images from outside are decompressed by cfitsio in a helper
// process (`kestrix-fits-inflate`). cfitsio's decoders trust the compressed bytes and
// the header's values, so a hostile file can stop the process reading it; in the helper
// that costs the one file, not the program and the pictures open in it. The helper
// writes the image as a plain FITS file into a memory file, which the caller reads.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace kestrix {

// The helper program's file. Empty (the default): beside the running program, then in
// the installed helper folder.
void SetFitsInflaterPath(std::string path);
// The helper for a program in `programDir`: beside it (the build tree), else in the
// installed helper folder relative to it; empty when neither is an executable file.
std::string FindFitsInflater(const std::filesystem::path& programDir);
// The CPU seconds the helper may use before the system stops it (0: the default, 60).
void SetFitsInflaterCpuSeconds(int seconds);
// The seconds of the program's clock the helper may run before it is killed (0: the
// default, 120).
void SetFitsInflaterWallSeconds(int seconds);

// How an open waits for the helper. `poll(ms)` waits at most `ms` milliseconds for the
// helper to end and answers true once it has ended or its wall-clock limit has passed;
// the waiter answers false when the user gave up, and the helper is then killed and the
// file refused. Without a waiter (the default) the calling thread just waits. The
// program installs one that keeps its windows answering and offers Cancel
// (fits_inflate_progress.h).
using FitsHelperPoll = std::function<bool(uint32_t ms)>;
using FitsHelperWaiter = std::function<bool(const FitsHelperPoll& poll)>;
void SetFitsHelperWaiter(FitsHelperWaiter waiter);

// The helper runs with a minimal environment. A descriptor (close-on-exec, the caller's to
// close) of a memory file, sealed against any change, holding the first
// extension of the FITS file open at `fd` as a plain FITS file, or -1 when the helper is
// missing, refuses the file (not a compressed image of 8- or 16-bit samples in 2 or 3
// axes, or more than `budget` bytes of samples), fails, is stopped, overruns the
// wall-clock limit or is cancelled by the user.
int InflateCompressedFits(int fd, uint64_t budget);

}  // namespace kestrix
