#include "support/MessagePump.h"
#include "support/TestProcessor.h"

#include "parameters/HostStepSettler.h"

#include <gtest/gtest.h>

#include <future>
#include <utility>
#include <vector>

using namespace halcyra;

namespace
{

enum Index
{
    choice, // three choices: steps 0, 0.5, 1
    toggle,
    level   // continuous
};

/** What the host hears of the processor's parameters. */
struct HostEar : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override { heard.emplace_back (index, value); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    std::vector<std::pair<int, float>> heard;
};

struct SettleCase
{
    const char* name;
    std::vector<std::pair<int, float>> hostSets; // in order
    std::vector<std::pair<int, float>> heardAtSettle;
};

void PrintTo (const SettleCase& c, std::ostream* os) { *os << c.name; }

/** A processor with a choice, a switch and a continuous parameter, and an
    ear on what the host hears of them. */
struct ThreeParameters
{
    ThreeParameters()
    {
        processor.addParameter (new juce::AudioParameterChoice (juce::ParameterID { "Choice", 1 }, "Choice", { "A", "B", "C" }, 0));
        processor.addParameter (new juce::AudioParameterBool (juce::ParameterID { "Toggle", 1 }, "Toggle", false));
        processor.addParameter (new juce::AudioParameterFloat (juce::ParameterID { "Level", 1 }, "Level", 0.0f, 1.0f, 0.5f));
        processor.addListener (&ear);
    }

    ~ThreeParameters() { processor.removeListener (&ear); }

    juce::AudioProcessorParameter& operator[] (int index) { return *processor.getParameters()[index]; }

    test::TestProcessor processor;
    HostEar ear;
};

class HostStepSettlerTest : public testing::TestWithParam<SettleCase> {};

TEST_P (HostStepSettlerTest, TheHostIsToldTheStepOfWhatItLeftBetweenSteps)
{
    const auto& c = GetParam();
    ThreeParameters parameters;
    HostStepSettler settler (parameters.processor.getParameters());

    for (const auto& [index, value] : c.hostSets)
        parameters[index].setValueNotifyingHost (value);

    parameters.ear.heard.clear();
    settler.settle();
    EXPECT_EQ (parameters.ear.heard, c.heardAtSettle);

    // Told once: a second save has nothing to tell.
    parameters.ear.heard.clear();
    settler.settle();
    EXPECT_TRUE (parameters.ear.heard.empty());
    EXPECT_FALSE (settler.isBetweenSteps (choice) || settler.isBetweenSteps (toggle) || settler.isBetweenSteps (level));
}

INSTANTIATE_TEST_SUITE_P (Cases, HostStepSettlerTest, testing::Values (
    SettleCase { "ChoiceBetweenSteps", { { choice, 0.643f } }, { { choice, 0.5f } } },
    SettleCase { "SwitchBetweenSteps", { { toggle, 0.112f } }, { { toggle, 0.0f } } },
    SettleCase { "SwitchBetweenStepsNearOn", { { toggle, 0.6f } }, { { toggle, 1.0f } } },
    SettleCase { "BothInParameterOrder", { { toggle, 0.9f }, { choice, 0.2f } }, { { choice, 0.0f }, { toggle, 1.0f } } },
    SettleCase { "ChoiceOnAStep", { { choice, 0.5f } }, {} },
    SettleCase { "ChoiceBetweenStepsThenOnOne", { { choice, 0.643f }, { choice, 1.0f } }, {} },
    SettleCase { "ContinuousValue", { { level, 0.37f } }, {} },
    SettleCase { "NothingSet", {}, {} }),
    [] (const testing::TestParamInfo<SettleCase>& param) { return std::string (param.param.name); });

// A host may save its state on a thread of its own: the host is told on the
// message thread, which the save waits for.
TEST (HostStepSettler, FromAnotherThreadTheMessageThreadTellsTheHost)
{
    ThreeParameters parameters;
    HostStepSettler settler (parameters.processor.getParameters());
    parameters[choice].setValueNotifyingHost (0.643f);
    parameters.ear.heard.clear();

    auto save = std::async (std::launch::async, [&] { settler.settle(); });
    EXPECT_TRUE (test::pumpMessagesUntil ([&] { return save.wait_for (std::chrono::seconds (0)) == std::future_status::ready; }));
    EXPECT_EQ (parameters.ear.heard, (std::vector<std::pair<int, float>> { { choice, 0.5f } }));
}

// A busy message thread only delays the host's reading; a settle it runs
// after the settler is gone does nothing.
TEST (HostStepSettler, ABusyMessageThreadKeepsTheSaveWaitingOnlyABoundedWhile)
{
    ThreeParameters parameters;
    auto settler = std::make_unique<HostStepSettler> (parameters.processor.getParameters());
    parameters[toggle].setValueNotifyingHost (0.3f);
    parameters.ear.heard.clear();

    // This thread, the message thread, does not handle messages meanwhile.
    const auto start = juce::Time::getMillisecondCounter();
    std::async (std::launch::async, [&] { settler->settle(); }).wait();
    EXPECT_GE (juce::Time::getMillisecondCounter() - start, (juce::uint32) HostStepSettler::kMessageThreadWaitMs - 1);

    settler.reset();
    test::pumpMessages (50);
    EXPECT_TRUE (parameters.ear.heard.empty());
}

} // namespace
