/*
 * Builds the fixture processor's parameter tree from the project's factory functions, so tests
 * exercise the same ranges and text formats as the product.
 */
#include "ParameterFixture.h"

#include "parameters/ParameterFactory.h"

namespace halcyra::test
{

namespace
{
    juce::AudioProcessorValueTreeState::ParameterLayout makeLayout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        // Parameters are added in this order, so their indices are linear 0, gain 1, toggle 2,
        // choice 3.
        layout.add (createContinuousParameter ("linear", "Linear", { 0.0f, 1.0f }, 0.0f, Linear, Plain));
        layout.add (createContinuousParameter ("gain", "Gain", { -10.0f, 10.0f }, 0.0f, Linear, Decibel));
        layout.add (createBoolParameter ("toggle", "Toggle", false));
        layout.add (createChoiceParameter ("choice", "Choice", { "One", "Two", "Three" }, 0));
        return layout;
    }
} // namespace

// The tree has no undo manager, so parameter edits in tests cannot be undone through it.
ParameterFixtureProcessor::ParameterFixtureProcessor()
    : tree (*this, nullptr, "Parameters", makeLayout())
{
}

} // namespace halcyra::test
