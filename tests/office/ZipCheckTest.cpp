// The check that stands between a finished .xlsx archive and the older file it
// replaces: each way an archive can come out damaged is caught.

#include "WorkbookReader.h"

#include "office/engine/Application.h"
#include "office/engine/Range.h"
#include "office/engine/Workbook.h"
#include "office/engine/Worksheet.h"
#include "office/engine/ZipCheck.h"

#include <gtest/gtest.h>

#include <functional>

namespace office::engine {
namespace {

uint32_t U32(const std::string& bytes, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<uint8_t>(bytes[at + i]);
    return v;
}

TEST(VerifyXlsxArchive, CatchesEveryKindOfDamage) {
    testing::TempDir dir;
    auto app = Application::Create();
    auto book = *app->addWorkbook();
    ASSERT_TRUE(book->sheet(1)->range("A1:C50")->setText("some text for the sheet"));
    std::filesystem::path good = dir / "good.xlsx";
    ASSERT_TRUE(book->saveAs(good.string()));
    const std::string archive = testing::ReadFile(good);
    ASSERT_TRUE(VerifyXlsxArchive(good.string(), "good.xlsx"));

    size_t end = archive.size() - 22;
    size_t directory = U32(archive, end + 16);
    size_t firstData =
        30 + (uint8_t(archive[26]) | uint8_t(archive[27]) << 8) + (uint8_t(archive[28]) | uint8_t(archive[29]) << 8);
    struct Damage {
        const char* expected;
        std::function<void(std::string&)> apply;
    };
    const Damage damages[] = {
        // No end record, the end record cut off, a wrong directory offset, a damaged
        // directory entry, a damaged local header, a part running past the directory.
        {"not a whole archive", [](std::string& z) { z.pop_back(); }},
        {"not a whole archive", [&](std::string& z) { z.resize(directory); }},
        {"not a whole archive", [&](std::string& z) { z[end + 16] ^= 1; }},
        {"not a whole archive", [&](std::string& z) { z[directory] = 'X'; }},
        {"not a whole archive", [](std::string& z) { z[0] = 'X'; }},
        {"is damaged", [&](std::string& z) { z[firstData + 2] ^= 0x55; }},
        {"not a whole archive", [&](std::string& z) { z[directory + 23] = 0x7F; }},
    };
    for (const Damage& damage : damages) {
        std::string broken = archive;
        damage.apply(broken);
        std::filesystem::path file = dir / "broken.xlsx";
        testing::WriteFile(file, broken);
        Status status = VerifyXlsxArchive(file.string(), "shown.xlsx");
        EXPECT_FALSE(status) << damage.expected;
        EXPECT_NE(status.message().find(damage.expected), std::string::npos) << status.message();
        EXPECT_NE(status.message().find("cannot write shown.xlsx"), std::string::npos) << status.message();
    }
}

} // namespace
} // namespace office::engine
