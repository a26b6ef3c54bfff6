// The skin of the real processor's editor after sequences of mode changes:
// whatever the order, pace and source of the changes, once the editor is
// idle every control wears the image the image table gives it in the last
// mode, all of them.

#include "ExpectedSkin.h"
#include "editor/EditorSession.h"
#include "NuvraParameters.h"

#include <gtest/gtest.h>

#include <thread>

using namespace nuvra::test;
using halcyra::NuvraParameter;

namespace
{

const juce::String kMode { parameterIdOf (NuvraParameter::mode) };

enum class From
{
    messageThread, // a host or a preset, on the message thread
    otherThread,   // host automation: handed over to the message thread
    modeMenu,      // the user's choice in the mode menu
    closedEditor   // set while the editor is closed, then reopened
};

struct Step
{
    From from;
    int mode;
};

enum class Pace
{
    fast,   // one change after the other, faster than any image decodes
    settled // the editor settles on each mode before the next change
};

struct SequenceCase
{
    const char* name;
    int openedIn;
    Pace pace;
    std::vector<Step> steps;
};

std::vector<Step> everyModeInTurnThen (int mode)
{
    std::vector<Step> steps;

    for (int m = 1; m < nuvra::geometry::kModeCount; ++m)
        steps.push_back ({ From::messageThread, m });

    steps.push_back ({ From::messageThread, mode });
    return steps;
}

void take (EditorSession& session, const Step& step)
{
    switch (step.from)
    {
        case From::messageThread:
            setRawValue (session.tree(), kMode, (float) step.mode);
            break;

        case From::otherThread:
        {
            std::thread automation ([&session, &step] { setRawValue (session.tree(), kMode, (float) step.mode); });
            automation.join();
            break;
        }

        case From::modeMenu:
            session.window->getMainView().modeMenu.setSelectedItemIndex (step.mode, juce::sendNotificationSync);
            break;

        case From::closedEditor:
            session.close();
            setRawValue (session.tree(), kMode, (float) step.mode);
            session.open();
            break;
    }
}

} // namespace

TEST (EditorSkin, EveryControlWearsTheLastModesImagesAfterAnySequenceOfModeChanges)
{
    const SequenceCase cases[] {
        { "opened in a convolution mode", 8, Pace::fast, {} },
        { "one change on the message thread", 0, Pace::fast, { { From::messageThread, 22 } } },
        { "back and forth between two modes", 3, Pace::fast,
          { { From::messageThread, 4 }, { From::messageThread, 3 }, { From::messageThread, 4 } } },
        { "the same mode set again", 6, Pace::fast, { { From::messageThread, 6 } } },
        { "a burst from another thread", 0, Pace::fast,
          { { From::otherThread, 5 }, { From::otherThread, 17 }, { From::otherThread, 9 } } },
        { "another thread's change overtaken on the message thread", 0, Pace::fast,
          { { From::otherThread, 7 }, { From::messageThread, 14 } } },
        { "another thread's change after the message thread's", 1, Pace::fast,
          { { From::messageThread, 14 }, { From::otherThread, 11 } } },
        { "back to the first mode from another thread", 0, Pace::settled,
          { { From::otherThread, 20 }, { From::otherThread, 0 } } },
        { "chosen in the mode menu", 0, Pace::fast, { { From::modeMenu, 19 }, { From::modeMenu, 1 } } },
        { "chosen in the mode menu, one by one", 2, Pace::settled,
          { { From::modeMenu, 15 }, { From::modeMenu, 10 }, { From::modeMenu, 21 } } },
        { "changed while the editor was closed", 4, Pace::fast,
          { { From::otherThread, 16 }, { From::closedEditor, 13 } } },
        { "every mode in turn, fast, then one whose images were dropped", 0, Pace::fast, everyModeInTurnThen (2) },
        { "every mode in turn, each shown, then one whose images were dropped", 0, Pace::settled, everyModeInTurnThen (3) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EditorSession session;
        setRawValue (session.tree(), kMode, (float) c.openedIn);
        session.open();
        int lastMode = c.openedIn;

        for (const auto& step : c.steps)
        {
            take (session, step);
            lastMode = step.mode;

            // A view that does not settle fails the case at once, not at
            // every later step.
            if (c.pace == Pace::settled && ! waitUntilTheViewSettlesOn (session.window->getMainView(), step.mode))
            {
                ADD_FAILURE() << "the view did not settle on mode " << step.mode;
                break;
            }
        }

        auto& view = session.window->getMainView();
        EXPECT_TRUE (waitUntilTheViewSettlesOn (view, lastMode));
        ASSERT_EQ (rawValue (session.tree(), kMode), (float) lastMode);
        expectTheViewShowsMode (view, lastMode);
    }
}
