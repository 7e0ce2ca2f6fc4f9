#pragma once

// Conversions at the edges: runtime texts are GBK (code page 936); file names,
// widget texts and source literals are UTF-8. Characters that GBK cannot hold
// become "?", as the platform's own conversion does.

#include <string>
#include <string_view>

namespace rt {

std::string Utf8ToGbk(std::string_view utf8);
std::string GbkToUtf8(std::string_view gbk);

// Source literals are UTF-8; the runtime speaks GBK.
inline std::string Gbk(std::string_view utf8Literal) { return Utf8ToGbk(utf8Literal); }

} // namespace rt
