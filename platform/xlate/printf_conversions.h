// The argument list a printf format reads, so that a text from a language table is
// only ever formatted with arguments of the kinds it asks for.
//
// Each conversion maps to the kind of value va_arg reads for it: int-sized integers
// (d i o u x X c, with no length or hh/h), 64-bit integers (l, ll, j, z, t, q),
// double (e f g a, any case), a narrow string (s) or a pointer (p); a '*' width or
// precision reads an int. "%%" reads nothing. Forms that a table must never use are
// refused: %n (writes through an argument), positional "%1$s" (reorders reads),
// wide %ls/%lc, long double (L), and anything unfinished or unknown.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace xlate {

enum class ArgKind : unsigned char { Int, Int64, Double, String, Pointer };

using FormatSignature = std::vector<ArgKind>;

// The kinds the format reads, in order; nullopt when the text is not an acceptable
// format (see above).
std::optional<FormatSignature> format_signature(std::string_view text);

}  // namespace xlate
