#include "CompletionCaption.h"

#include "runtime/Gbk.h"

namespace app {

std::string CompletionCaption(int32_t count, int32_t startTick, int32_t endTick, int32_t failed, int32_t changed) {
    // The tick count is a 32-bit millisecond counter; a modular difference stays right
    // across its wrap-around.
    uint32_t elapsedMs = static_cast<uint32_t>(endTick) - static_cast<uint32_t>(startTick);
    auto seconds = static_cast<int32_t>(static_cast<double>(elapsedMs) / 1000.0);
    std::string caption = rt::Gbk("查询完毕 一共查询【") + std::to_string(count) + rt::Gbk("】个单号   耗时：");
    if (seconds >= 60)
        caption += std::to_string(static_cast<int32_t>(seconds / 60.0)) + "min";
    else
        caption += std::to_string(seconds) + "s";
    if (failed > 0)
        caption += rt::Gbk(" 失败【") + std::to_string(failed) + rt::Gbk("】");
    if (changed > 0)
        caption += rt::Gbk(" 更新【") + std::to_string(changed) + rt::Gbk("】");
    return caption;
}

} // namespace app
