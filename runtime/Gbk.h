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

// A path from the system (UTF-8) in the runtime's form.
std::string PathFromSystem(std::string_view utf8);
// A runtime path (GBK or GB18030 bytes) as the system takes it (UTF-8).
std::string PathToSystem(std::string_view runtimePath);

} // namespace rt
