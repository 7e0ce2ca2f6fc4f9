// An output is refused over a file the numbers came from, by whatever name it is given,
// but not over a new file that took the inode of one removed since.

#include "app/numbers/FileIdentity.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace app_testing {
namespace {

TEST(FileIdentity, AnOutputNamesAnInputOnlyWhileThatFileIsWhereItWasRead) {
    char pattern[] = "/tmp/parcelq-identity-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::filesystem::path folder = pattern;
    const std::string numbers = (folder / "numbers.txt").string();
    std::ofstream(numbers) << "A1\n";
    std::filesystem::create_symlink(numbers, folder / "link.txt");
    const auto read = app::IdentityOf(numbers);
    ASSERT_TRUE(read);

    struct Case {
        const char* name;
        std::string readThrough; // the path the identity remembers
        std::string output;
        bool refused;
    };
    const Case cases[] = {
        {"the same name", numbers, numbers, true},
        {"through a link", numbers, (folder / "link.txt").string(), true},
        {"read without a name (standard input)", "", numbers, true},
        // The file read is gone: a file with its device and inode is another one.
        {"read from a name that is gone", (folder / "removed.txt").string(), numbers, false},
        {"an output that does not exist yet", numbers, (folder / "new.txt").string(), false},
    };
    for (const Case& c : cases) {
        app::FileIdentity identity = *read;
        identity.path = c.readThrough;
        const std::vector<app::FileIdentity> loaded = {identity};
        EXPECT_EQ(app::NamesOneOf(c.output, loaded), c.refused) << c.name;
    }
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace app_testing
