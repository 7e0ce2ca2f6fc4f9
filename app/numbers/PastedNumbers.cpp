#include "PastedNumbers.h"

#include "NumberColumn.h"

#include "runtime/Gbk.h"

namespace app {

NumberLines PastedNumbers(std::string_view textGbk) {
    // A paste with a cell too long to be a number gives nothing, as an empty paste does.
    auto numbers = NumbersOfTableText(rt::GbkToUtf8(textGbk), TableText::Copied);
    return numbers ? std::move(*numbers) : NumberLines();
}

} // namespace app
