#pragma once

// Conversions at the edges: runtime texts are GBK (code page 936); file names,
// widget texts and source literals are UTF-8. Characters that GBK cannot hold
// become "?", as the platform's own conversion does.
//
// Paths are the exception: a path the system hands over must reach the file
// system again unchanged, so paths cross the edge as GB18030. It equals GBK for
// every character GBK holds and encodes every other one too, so a path stays an
// ordinary runtime text (lengths, searches, joins with GBK texts) and loses nothing.

#include <string>
#include <string_view>

namespace rt {

std::string Utf8ToGbk(std::string_view utf8);
std::string GbkToUtf8(std::string_view gbk);

// Source literals are UTF-8; the runtime speaks GBK.
inline std::string Gbk(std::string_view utf8Literal) { return Utf8ToGbk(utf8Literal); }

// Whether GBK holds the bytes exactly: they decode without a stand-in and encode back to
// the same bytes, and hold no NUL (GBK text cannot carry one).
bool IsExactGbk(std::string_view bytes);

// Text that names no encoding (no byte-order mark, no declared character set: a numbers
// file, pasted text, standard input) is GBK, the designed format, unless it is plainly
// UTF-8. Many GBK texts are valid UTF-8 too (录 is C2 BC in GBK, and ¼ in UTF-8), so each
// line that is not plain ASCII votes:
//   for UTF-8  when it is well-formed UTF-8 and holds a sequence of three or more bytes,
//              or GBK cannot hold it exactly;
//   for GBK    when it is not UTF-8 and GBK holds it exactly;
//   not at all when it is two-byte UTF-8 that is also GBK (it reads both ways), or neither.
// The text is UTF-8 only when the UTF-8 votes outnumber the GBK ones: a text whose only
// non-ASCII lines read both ways is GBK. Lines end at CR, LF or CR LF.
bool UnmarkedTextIsUtf8(std::string_view text);
// Unmarked text as the runtime's GBK, by the rule above; characters GBK cannot hold become "?".
std::string UnmarkedTextToGbk(std::string_view text);

// A path from the system (UTF-8) in the runtime's form.
std::string PathFromSystem(std::string_view utf8);
// A runtime path (GBK or GB18030 bytes) as the system takes it (UTF-8).
std::string PathToSystem(std::string_view runtimePath);

} // namespace rt
