// The help page that the window's link opens keeps up with the tool: every status, every
// setting, every way numbers come in and out, and how to install.

#include "app/query/QuerySettings.h"
#include "app/rows/RowStatus.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace app_testing {
namespace {

// The page's text without its markup.
std::string PageText() {
    std::ifstream in(PARCEL_HELP_PAGE, std::ios::binary);
    std::stringstream page;
    page << in.rdbuf();
    std::string text;
    bool inTag = false;
    for (char c : page.str()) {
        if (c == '<')
            inTag = true;
        else if (c == '>')
            inTag = false;
        else if (!inTag)
            text += c;
    }
    return text;
}

TEST(HelpPage, NamesEveryStatusSettingAndCommandAndHowToInstall) {
    const std::string text = PageText();
    ASSERT_FALSE(text.empty()) << PARCEL_HELP_PAGE;
    std::vector<std::string> wanted;
    for (int32_t s = 1; s < app::kRowStatusCount; ++s)
        wanted.emplace_back(app::StatusName(static_cast<app::RowStatus>(s)));
    for (const app::LimitSetting& setting : app::LimitSettings())
        wanted.emplace_back(setting.label);
    for (const char* watch : {"停滞提醒天数", "自动刷新间隔（分钟）"})
        wanted.emplace_back(watch);
    for (const char* more : {"服务地址",
                             "PARCEL_SERVICE",
                             "status-keywords.txt",
                             "打开单号文件…",
                             "粘贴单号",
                             "Ctrl+O",
                             "Ctrl+V",
                             "Ctrl+C",
                             "Shift+F10",
                             "重新查询失败的单号",
                             "筛选",
                             "需要处理的",
                             "设置…",
                             "恢复上次的单号",
                             "继续未完成的查询",
                             "查看完整轨迹…",
                             "--resume",
                             "--trace",
                             "--no-history",
                             "导出查询记录（txt）",
                             "导出查询记录（excel）",
                             "dpkg -i",
                             "cmake --install",
                             "--batch"})
        wanted.emplace_back(more);
    for (const std::string& w : wanted)
        EXPECT_NE(text.find(w), std::string::npos) << w;
    // The version is filled in when the page is put beside the program.
    EXPECT_EQ(text.find("@PROJECT_VERSION@"), std::string::npos);
    EXPECT_NE(text.find(PARCEL_VERSION), std::string::npos);
}

} // namespace
} // namespace app_testing
