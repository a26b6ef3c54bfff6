/*
 * Tests PlatformActions' guards on launching: openUrl and revealFile hand an address or a file to
 * the launch hooks only when it passes a character check. RecordingPlatformActions overrides both
 * hooks to store what would have been launched, so each case only needs to count the stored
 * entries. The accepted cases are plain lowercase http and https addresses, and paths with
 * apostrophes or parentheses. The rejected cases contain double quotes, backslashes, dollar signs
 * or backticks, or are empty, schemeless, another scheme or an uppercase scheme.
 */
#include "editor/PlatformActions.h"

#include <gtest/gtest.h>

using namespace halcyra;

namespace
{

/** The default actions with the launches recorded instead of run: no test
    starts a file browser or a web browser. */
class RecordingPlatformActions : public PlatformActions
{
public:
    // One entry per launch. An empty vector means the input was refused before launching.
    std::vector<juce::File> browsedFiles;
    std::vector<juce::String> browsedUrls;

protected:
    void launchFileBrowser (const juce::File& file) override { browsedFiles.push_back (file); }
    // The text form is stored with toString (true), which keeps the query parameters, so the tests
    // see the full address that was launched.
    void launchWebBrowser (const juce::URL& url) override { browsedUrls.push_back (url.toString (true)); }
};

TEST (PlatformActionsTest, OpensOnlyWebAddressesTheShellCannotRead)
{
    struct Case
    {
        const char* address;
        bool launched;
    };

    // Each case is tried on a fresh RecordingPlatformActions. The percent-escaped quote is
    // accepted because it is never turned back into a raw quote.
    const Case cases[] = {
        { "https://example.com", true },
        { "http://example.com/maker/", true },
        { "https://example.com/search?q=reverb&page=2", true },
        { "https://example.com/it's", true },
        { "https://example.com/?q=%22", true }, // stays escaped in the launched text
        { "", false },
        { "example.com", false },
        { "ftp://example.com", false },
        { "file:///usr/bin/xterm", false },
        { "/usr/bin/xterm", false },
        { "HTTPS://example.com", false },
        { "https://example.com/\"; touch pwned; \"", false },
        { "https://example.com/\\", false },
        { "https://example.com/$(touch pwned)", false },
        { "https://example.com/$HOME", false },
        { "https://example.com/`touch pwned`", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.address);
        RecordingPlatformActions actions;
        actions.openUrl (c.address);

        ASSERT_EQ (actions.browsedUrls.size(), c.launched ? 1u : 0u);
        if (c.launched)
        {
            // The launched text is checked again, so any conversion on the way to the hook must
            // not bring in characters the check refuses.
            EXPECT_TRUE (PlatformActions::isSafeForLauncher (actions.browsedUrls.front()));
        }
    }
}

TEST (PlatformActionsTest, LaunchesTheAddressAsGiven)
{
    RecordingPlatformActions actions;
    actions.openUrl ("https://example.com/search?q=reverb&page=2");

    ASSERT_EQ (actions.browsedUrls.size(), 1u);
    // The query string with its ? and & reaches the hook unchanged.
    EXPECT_EQ (actions.browsedUrls.front(), "https://example.com/search?q=reverb&page=2");
}

TEST (PlatformActionsTest, RevealsOnlyPathsTheShellCannotRead)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory);

    struct Case
    {
        juce::File file;
        bool launched;
    };

    // The paths sit under the temporary directory. A default juce::File has an empty path and is
    // refused.
    const Case cases[] = {
        { folder.getChildFile ("Halcyra/Halcyra Nuvra/Halcyra Nuvra Manual.pdf"), true },
        { folder.getChildFile ("it's (1)/Manual.pdf"), true },
        { folder.getChildFile ("a\"; touch pwned; \"/Manual.pdf"), false },
        { folder.getChildFile ("a\\b/Manual.pdf"), false },
        { folder.getChildFile ("$(touch pwned)/Manual.pdf"), false },
        { folder.getChildFile ("`touch pwned`.pdf"), false },
        { juce::File(), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file.getFullPathName());
        RecordingPlatformActions actions;
        actions.revealFile (c.file);

        ASSERT_EQ (actions.browsedFiles.size(), c.launched ? 1u : 0u);
        if (c.launched)
        {
            // The hook receives the same file that was passed in, not a parent folder or a
            // rewritten path.
            EXPECT_EQ (actions.browsedFiles.front(), c.file);
        }
    }
}

TEST (PlatformActionsTest, ConfiguredMakerAddressIsEmptyOrOpens)
{
    RecordingPlatformActions actions;
    // getMakerUrl may be empty. An empty address is refused like the "" case above; any other
    // address must pass the check.
    const auto maker = actions.getMakerUrl();
    actions.openUrl (maker);

    EXPECT_EQ (actions.browsedUrls.size(), maker.isEmpty() ? 0u : 1u) << maker;
}

} // namespace
