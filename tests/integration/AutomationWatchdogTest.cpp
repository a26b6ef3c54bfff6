// Host automation of the reverb mode and the impulse decay on the audio
// thread must never make processBlock wait for the impulse loader.

#include "HostedParameterAccess.h"
#include "WatchedAutomation.h"

#include "support/HostedPlugin.h"
#include "NuvraParameters.h"

#include <gtest/gtest.h>

using halcyra::test::HostedPlugin;
using halcyra::test::hostedParameter;
using halcyra::test::WatchedAutomation;
using halcyra::NuvraParameter;

namespace
{

TEST (AutomationNeverWaits, ModeAndImpulseDecayEveryBlockWhileTheMessageThreadMovesSize)
{
    HostedPlugin plugin (48000.0, 512);
    ASSERT_TRUE (plugin.isLoaded());

    auto* mode = hostedParameter (plugin, parameterIdOf (NuvraParameter::mode));
    auto* impulseDecay = hostedParameter (plugin, parameterIdOf (NuvraParameter::impulseDecay));
    auto* size = hostedParameter (plugin, parameterIdOf (NuvraParameter::size));
    ASSERT_TRUE (mode != nullptr && impulseDecay != nullptr && size != nullptr);

    WatchedAutomation automation (plugin.get(), *mode, *impulseDecay, {});
    automation.start();

    // On the message thread the hosted parameter reaches the plug-in's
    // controller at once, and its listeners run here.
    juce::int64 sizeChanges = 0;
    while (! automation.waitForEnd (2))
        size->setValueNotifyingHost (sizeChanges++ % 2 == 0 ? 0.1f : 0.9f);

    EXPECT_GT (automation.getBlockCount(), 0);
    EXPECT_GT (sizeChanges, 0);
    EXPECT_EQ (automation.getNonFiniteSampleCount(), 0);
}

} // namespace
