// The audio thread meets no page for the first time once the processor is
// prepared: not in a reverb mode or an effect it starts later, and not in
// memory that the process shared with a forked child before the prepare
// (the framework runs helper programs when it first meets the desktop,
// which the image manager asks for once the modules are built).

#include "support/AudioTestUtilities.h"

#include "PluginProcessor.h"
#include "Nuvra_ReverbModule.h"
#include "NuvraImpulses.h"
#include "NuvraParameters.h"
#include "ThreadActivity.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace
{

using halcyra::NuvraParameter;

constexpr int kBlockSize = 256;

void forkAChild()
{
    if (const pid_t child = fork(); child == 0)
        _exit (0);
    else
        waitpid (child, nullptr, 0);
}

void setPlain (HalcyraNuvraAudioProcessor& processor, NuvraParameter id, float plainValue)
{
    auto* parameter = processor.getCore().getParameterTree().getParameter (parameterIdOf (id));
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

} // namespace

TEST (ProcessorPages, NoBlockFaultsAPageInAnyReverbOrEffectAfterThePrepare)
{
    // The longest block the modules take, too: its buffers lie beyond the
    // heap's pages in use.
    for (const int blockSize : { 256, 16384 })
    {
        SCOPED_TRACE ("blocks of " + std::to_string (blockSize));
        HalcyraNuvraAudioProcessor processor;
        forkAChild();
        processor.setPlayConfigDetails (2, 2, 48000.0, blockSize);
        processor.prepareToPlay (48000.0, blockSize);
        auto* reverb = dynamic_cast<halcyra::Nuvra_ReverbModule*> (processor.getCore().getSignalChain()[1].get());
        ASSERT_NE (reverb, nullptr);

        const auto input = halcyra::test::noise (2, blockSize, 5);
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        halcyra::test::ThreadActivityMeter meter;

        // The default settings. The first block on a thread touches its
        // stack; from the second on nothing faults.
        for (int block = 0; block < 4; ++block)
        {
            buffer.makeCopyOf (input);
            meter.start();
            processor.processBlock (buffer, midi);
            const auto faults = meter.stop().minorFaults;

            if (block > 0)
                EXPECT_EQ (faults, 0) << "default settings, block " << block;
        }

        setPlain (processor, NuvraParameter::distortion, 0.6f);
        setPlain (processor, NuvraParameter::hpf, 300.0f);
        setPlain (processor, NuvraParameter::lpf, 6000.0f);
        setPlain (processor, NuvraParameter::fxDepth, 1.0f);

        const int roomSmall = halcyra::kNuvraImpulses.indexOf ("Room Small");

        for (const int mode : { halcyra::kMatrixMode, halcyra::kShimmerMode, roomSmall })
        {
            for (const int effect : { 0, 1, 2, 3 })
            {
                // The host's automation is applied inside its call, as a
                // VST3 wrapper applies it.
                long faults = 0;
                for (int block = 0; block < 3; ++block)
                {
                    buffer.makeCopyOf (input);
                    meter.start();

                    if (block == 0)
                    {
                        setPlain (processor, NuvraParameter::mode, static_cast<float> (mode));
                        setPlain (processor, NuvraParameter::fxMode, static_cast<float> (effect));
                    }

                    processor.processBlock (buffer, midi);
                    faults += meter.stop().minorFaults;

                    // The new impulse's pass, before its blocks count.
                    if (block == 0 && mode == roomSmall)
                        ASSERT_TRUE (reverb->getLoader().waitUntilIdle (30000));
                }

                EXPECT_EQ (faults, 0) << "mode " << mode << ", effect " << effect;
            }
        }
    }
}
