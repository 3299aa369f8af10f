#pragma once
// A look at an extension's header before cfitsio opens it. cfitsio turns a
// tile-compressed image's keywords into tile counts as it moves to the extension and
// divides by the tile sizes unchecked, so a file claiming a tile size of 0 would stop
// the program, it allocates and reads whatever the tile descriptors claim, and its Rice
// decoder reads past a tile whose bits run out; such files are refused here first.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace kestrix {

// Reads `n` bytes at `offset`; false when they are not all there.
using HeaderBytesReader = std::function<bool(uint64_t offset, uint8_t* out, size_t n)>;

// True when the header starting at `offset` is not a compressed image, or is one whose
// ZNAXIS is 2 or 3 and whose ZNAXISn and ZTILEn are whole numbers of at least 1 (the same
// in every card of a key given twice) and, when the compressed bytes are its first
// column, whose tile descriptors all lie within the table's heap and whose Rice-coded
// tiles decode without reading past their bytes. False for a header that cannot be read
// up to its END within a few hundred cards.
bool CompressedImageHeaderIsSound(const HeaderBytesReader& read, uint64_t offset);

enum class FitsExtension { kImage, kBinaryTable, kOther };
// What the XTENSION card of the header at `offset` names; kOther when unreadable.
FitsExtension ExtensionAt(const HeaderBytesReader& read, uint64_t offset);

// A card's value field (as cfitsio's fits_read_keyword gives it) as a number: an integer
// or a real ('D' exponents too), blanks around it and quotes allowed, as cfitsio reads
// them. cfitsio's own conversion to an integer writes past its message buffer on some
// texts, so values from outside are converted here.
std::optional<double> FitsNumberValue(std::string_view value);

}  // namespace kestrix
