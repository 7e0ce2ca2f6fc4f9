#pragma once

// Text that names no encoding (no byte-order mark, no declared character set: a numbers
// file, pasted text, standard input) is GBK, the runtime's own encoding, unless it is
// plainly UTF-8. Many GBK texts are valid UTF-8 too (录 is C2 BC in GBK, and ¼ in UTF-8),
// so each line that is not plain ASCII votes:
//   for UTF-8  when it is well-formed UTF-8 and holds a sequence of three or more bytes,
//              or GBK cannot hold it exactly;
//   for GBK    when it is not UTF-8 and GBK holds it exactly;
//   not at all when it is two-byte UTF-8 that is also GBK (it reads both ways), or neither.
// The text is UTF-8 only when the UTF-8 votes outnumber the GBK ones: a text whose only
// non-ASCII lines read both ways is GBK. Lines end at CR, LF or CR LF.

#include <string>
#include <string_view>

namespace rt {

// Whether GBK holds the bytes exactly: they decode without a stand-in and encode back to
// the same bytes, and hold no NUL (GBK text cannot carry one).
bool IsExactGbk(std::string_view bytes);
// Whether unmarked text is UTF-8 rather than GBK, by the votes above.
bool UnmarkedTextIsUtf8(std::string_view text);
// Unmarked text as the runtime's GBK; characters GBK cannot hold become "?".
std::string UnmarkedTextToGbk(std::string_view text);

} // namespace rt
