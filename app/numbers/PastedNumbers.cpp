#include "PastedNumbers.h"

#include "NumberColumn.h"

#include "runtime/Gbk.h"

namespace app {

NumberLines PastedNumbers(std::string_view textGbk) {
    return NumbersOfTableText(rt::GbkToUtf8(textGbk), TableText::Copied);
}

} // namespace app
