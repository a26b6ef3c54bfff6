// The editor window on the real processor: the UI size it opens at, UI size
// changes, host resizes and the look shared by open windows.

#include "editor/EditorSession.h"
#include "Pump.h"
#include "preferences/PreferenceManager.h"
#include "common/CoreConstants.h"

#include <gtest/gtest.h>

using namespace nuvra::test;

namespace
{

const juce::String kUISize { halcyra::kParameter_GlobalUISize };

float scaleOf (const juce::Component& c)
{
    return c.getTransform().mat00;
}

/** Counts the window's resizes and remembers the last size. */
struct ResizeCounter : public juce::ComponentListener
{
    explicit ResizeCounter (juce::Component& c) : component (c) { component.addComponentListener (this); }
    ~ResizeCounter() override { component.removeComponentListener (this); }

    void componentMovedOrResized (juce::Component& c, bool, bool wasResized) override
    {
        if (wasResized)
        {
            ++count;
            lastSize = c.getLocalBounds();
        }
    }

    juce::Component& component;
    int count = 0;
    juce::Rectangle<int> lastSize;
};

struct UISizeCase
{
    int index;
    int width;
    int height;
    float scale;
};

const UISizeCase kUISizes[] { { 0, 903, 592, 0.75f }, { 1, 1053, 691, 0.875f }, { 2, 1204, 790, 1.0f } };

} // namespace

TEST (EditorWindow, OpensAtTheStoredUISizeWithTheViewAtItsBaseBoundsScaled)
{
    for (const auto& c : kUISizes)
    {
        SCOPED_TRACE (c.index);
        EditorSession session;
        setRawValue (session.tree(), kUISize, (float) c.index);

        auto& window = session.open();
        auto& view = window.getMainView();

        EXPECT_EQ (window.getWidth(), c.width);
        EXPECT_EQ (window.getHeight(), c.height);
        EXPECT_EQ (view.getBounds(), juce::Rectangle<int> (0, 0, 1204, 790));
        EXPECT_EQ (scaleOf (view), c.scale);
        EXPECT_EQ (view.editorInfo.currentSize, c.index);
        EXPECT_EQ (view.getParentComponent(), &window);
        EXPECT_TRUE (view.isVisible());
    }
}

TEST (EditorWindow, AStoredPreferenceOfMediumOpensANewInstanceAtMedium)
{
    {
        // The settings file of the temporary user folders, as an earlier
        // session of the plug-in left it.
        auto info = halcyra::NuvraPlugin_Factory ("1.0.1").createProductInfo();
        halcyra::PreferenceManager preferences (info);
        preferences.setPreference (kUISize, "Medium");
    }

    EditorSession session;
    auto& window = session.open();

    EXPECT_EQ (window.getWidth(), 1053);
    EXPECT_EQ (window.getHeight(), 691);
}

TEST (EditorWindow, SizeChangesArriveOnceWithTheLastSizeAndLeaveTheLayoutAlone)
{
    EditorSession session;
    setRawValue (session.tree(), kUISize, 0.0f);
    auto& window = session.open();
    auto& view = window.getMainView();
    ASSERT_TRUE (halcyra::test::pumpUntilIdle()); // the opening's own run of the size path

    std::vector<juce::Rectangle<int>> childBounds;
    for (auto* child : view.getChildren())
        childBounds.push_back (child->getBounds());

    ResizeCounter resizes (window);
    view.editorInfo.currentSize = 1;
    view.editorInfo.sendChangeMessage();
    view.editorInfo.currentSize = 2;
    view.editorInfo.sendChangeMessage();

    EXPECT_EQ (resizes.count, 0);
    EXPECT_EQ (window.getWidth(), 903);

    ASSERT_TRUE (halcyra::test::pumpUntilIdle()); // both change messages are delivered

    EXPECT_EQ (resizes.count, 1);
    EXPECT_EQ (resizes.lastSize, juce::Rectangle<int> (0, 0, 1204, 790));
    EXPECT_EQ (scaleOf (view), 1.0f);
    EXPECT_EQ (view.getBounds(), juce::Rectangle<int> (0, 0, 1204, 790));

    for (int i = 0; i < view.getNumChildComponents(); ++i)
        EXPECT_EQ (view.getChildComponent (i)->getBounds(), childBounds[(size_t) i]) << i;
}

TEST (EditorWindow, ClosingWithASizeChangePendingDeliversNothingLater)
{
    EditorSession session;
    auto& window = session.open();
    window.getMainView().editorInfo.currentSize = 2;
    window.getMainView().editorInfo.sendChangeMessage();

    session.close();
    ASSERT_TRUE (halcyra::test::pumpUntilIdle()); // a delivery to the freed window would show under AddressSanitizer

    EXPECT_EQ (session.processor.getActiveEditor(), nullptr);
}

TEST (EditorWindow, HostResizesKeepTheAspectWithinSmallAndLargeAndScaleTheView)
{
    EditorSession session;
    setRawValue (session.tree(), kUISize, 1.0f);
    auto& window = session.open();
    auto& view = window.getMainView();
    ASSERT_TRUE (halcyra::test::pumpUntilIdle()); // the opening's own run of the size path

    auto* constrainer = window.getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMinimumWidth(), 902);
    EXPECT_EQ (constrainer->getMinimumHeight(), 591);
    EXPECT_EQ (constrainer->getMaximumWidth(), 1204);
    EXPECT_EQ (constrainer->getMaximumHeight(), 790);
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 1204.0 / 790.0);
    EXPECT_TRUE (window.isResizable());

    struct HostSize
    {
        int width;
        int height;
        float scale;
    };

    // A size of the host's fits the whole view; the size of the UI size in
    // force ("Medium") shows the view at exactly that size's scale.
    const HostSize hostSizes[] { { 1000, 656, 656.0f / 790.0f },
                                 { 1204, 790, 1.0f },
                                 { 903, 592, 592.0f / 790.0f },
                                 { 1053, 691, 0.875f } };

    for (const auto& size : hostSizes)
    {
        SCOPED_TRACE (size.width);
        window.setSize (size.width, size.height); // as the VST3 wrapper's onSize does

        EXPECT_FLOAT_EQ (scaleOf (view), size.scale);
        EXPECT_EQ (view.getBounds(), juce::Rectangle<int> (0, 0, 1204, 790));
        EXPECT_EQ (view.editorInfo.currentSize, 1);
        EXPECT_EQ (rawValue (session.tree(), kUISize), 1.0f);
    }

    // The next UI size change gives that size exactly.
    window.setSize (1000, 656);
    view.editorInfo.currentSize = 0;
    view.editorInfo.sendChangeMessage();
    ASSERT_TRUE (halcyra::test::pumpUntil ([&window] { return window.getWidth() == 903; }));

    EXPECT_EQ (window.getBounds().getWidth(), 903);
    EXPECT_EQ (window.getBounds().getHeight(), 592);
    EXPECT_EQ (scaleOf (view), 0.75f);
}

TEST (EditorWindow, AHostsUISizeChangeWhileOpenShowsAtTheNextOpening)
{
    EditorSession session;
    setRawValue (session.tree(), kUISize, 0.0f);
    auto& window = session.open();
    ASSERT_TRUE (halcyra::test::pumpUntilIdle()); // the opening's own run of the size path

    // The host automates or restores the size: the open window stays.
    setRawValue (session.tree(), kUISize, 2.0f);
    ASSERT_TRUE (halcyra::test::pumpUntilIdle()); // a resize would be a message
    EXPECT_EQ (window.getWidth(), 903);
    EXPECT_EQ (window.getHeight(), 592);
    EXPECT_EQ (window.getMainView().editorInfo.currentSize, 0);

    auto& reopened = session.open();
    ASSERT_TRUE (halcyra::test::pumpUntilIdle()); // the opening's own run of the size path
    EXPECT_EQ (reopened.getWidth(), 1204);
    EXPECT_EQ (reopened.getHeight(), 790);
    EXPECT_EQ (rawValue (session.tree(), kUISize), 2.0f);
}

TEST (EditorWindow, OpenEditorsShareTheirLookUntilTheLastOneCloses)
{
    EditorSession first, second;
    auto& jucesOwn = juce::LookAndFeel::getDefaultLookAndFeel();

    first.open();
    second.open();
    auto& editorLook = juce::LookAndFeel::getDefaultLookAndFeel();
    EXPECT_NE (&editorLook, &jucesOwn);
    EXPECT_NE (dynamic_cast<nuvra::Nuvra_LookAndFeel*> (&editorLook), nullptr);

    second.close();
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &editorLook);

    first.close();
    EXPECT_EQ (dynamic_cast<nuvra::Nuvra_LookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
}

TEST (EditorWindow, TheProcessorHandsOutThisWindowAndSurvivesItsDeletion)
{
    EditorSession session;
    auto* editor = session.processor.createEditorIfNeeded();

    auto* window = dynamic_cast<HalcyraNuvraAudioProcessorEditor*> (editor);
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (session.processor.getActiveEditor(), editor);
    EXPECT_EQ (window->getMainView().getParentComponent(), window);
    EXPECT_TRUE (window->isOpaque());

    session.processor.editorBeingDeleted (editor);
    delete editor;

    EXPECT_EQ (session.processor.getActiveEditor(), nullptr);
    EXPECT_NE (session.processor.getCore().getParameterTree().getParameter (kUISize), nullptr);
}
