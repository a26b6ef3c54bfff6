/*
 * Tests that the applications folder and the manual path follow XDG_DATA_HOME only when it holds
 * an absolute path, and otherwise use .local/share under HOME. They also check that the manual's
 * folders and file name are built from the company and product names of a ProductInfo.
 * ScopedEnvironmentVariable sets or clears the variable for one case and restores it on
 * destruction, so cases do not leak into each other or into later tests.
 */
#include "preferences/UserFolders.h"

#include "support/TestFactory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

using namespace halcyra;

namespace
{

/** Sets or unsets one environment variable and puts it back afterwards. */
class ScopedEnvironmentVariable
{
public:
    ScopedEnvironmentVariable (const char* variableName, std::optional<std::string> value)
        : name (variableName)
    {
        // The old value is copied into a std::string before setenv or unsetenv run, because those
        // calls may invalidate the pointer getenv returned.
        if (const auto* current = std::getenv (name))
            previous = current;

        // nullopt means the variable is removed, which keeps the "unset" case apart from the
        // "empty" one.
        if (value.has_value())
            ::setenv (name, value->c_str(), 1);
        else
            ::unsetenv (name);
    }

    ~ScopedEnvironmentVariable()
    {
        // Puts back the value seen at construction, or removes the variable if there was none.
        if (previous.has_value())
            ::setenv (name, previous->c_str(), 1);
        else
            ::unsetenv (name);
    }

private:
    // Only the pointer is kept, so the caller's string must outlive this object; the tests pass
    // string literals.
    const char* name;
    std::optional<std::string> previous;
};

juce::File home()
{
    // The test entry point points HOME at a temporary folder of its own.
    return juce::File (juce::SystemStats::getEnvironmentVariable ("HOME", {}));
}

TEST (UserFoldersTest, ApplicationsFolderAndManualFollowTheDataHome)
{
    // An absolute path inside the test's HOME, so the expected folder is known and stays inside
    // the temporary area.
    const auto absolute = home().getChildFile ("elsewhere/data");
    const auto fallback = home().getChildFile (".local/share");

    struct Case
    {
        const char* description;
        std::optional<std::string> xdgDataHome;
        juce::File expectedFolder;
    };

    // Only the absolute path is used as given; the unset, empty and relative cases all fall back
    // to .local/share under HOME.
    const Case cases[] = {
        { "absolute path", absolute.getFullPathName().toStdString(), absolute },
        { "unset", std::nullopt, fallback },
        { "empty", std::string(), fallback },
        { "relative path", std::string ("relative/data"), fallback },
    };

    const auto product = test::productIdentity();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        // Declared inside the loop, so the variable is restored at the end of every iteration.
        const ScopedEnvironmentVariable dataHome ("XDG_DATA_HOME", c.xdgDataHome);

        EXPECT_EQ (UserFolders::applicationsFolder(), c.expectedFolder);
        EXPECT_EQ (UserFolders::manualFile (product),
                   c.expectedFolder.getChildFile ("Halcyra/Halcyra Nuvra/Halcyra Nuvra Manual.pdf"));
    }
}

TEST (UserFoldersTest, ManualNameFollowsTheProductIdentity)
{
    // A product with other names shows that the manual's folder and file names come from the
    // ProductInfo and not from fixed text.
    ProductInfo other;
    other.companyName = "Acme";
    other.productName = "Echo";

    EXPECT_EQ (UserFolders::manualFile (other),
               UserFolders::dataHome().getChildFile ("Acme").getChildFile ("Acme Echo").getChildFile ("Acme Echo Manual.pdf"));
}

} // namespace
