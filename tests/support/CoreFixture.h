/*
 * Gives each test a fresh PluginCore over a TestProcessor and a TestFactory of probe modules,
 * driven by hand instead of by a host. A test calls createCore first, then prepare before render;
 * the other helpers reach into the live core and need one to exist.
 */
#pragma once

#include "TestFactory.h"
#include "TestProcessor.h"
#include "TemporaryUserFolders.h"

#include "plugin/PluginCore.h"

#include <gtest/gtest.h>

namespace halcyra::test
{

/** A core over probe modules, driven directly as the processor would, with
    empty user folders at the start of every test. */
class CoreFixture : public testing::Test
{
protected:
    void SetUp() override { TemporaryUserFolders::clearCurrent(); }

    void TearDown() override { core.reset(); }

    void createCore (std::vector<ProbeModule::Output> outputs = { ProbeModule::Output::ones })
    {
        // The old core goes first, while the processor and factory it was built on still exist.
        core.reset();
        processor = std::make_unique<TestProcessor>();
        factory = std::make_unique<TestFactory> (std::move (outputs));
        core = std::make_unique<PluginCore> (*processor, *factory);
    }

    ProbeModule& probe (size_t index = 0)
    {
        // The cast holds because TestFactory fills the chain with ProbeModules only.
        return static_cast<ProbeModule&> (*core->getSignalChain()[index]);
    }

    void setParameter (const juce::String& id, float normalisedValue)
    {
        core->getParameterTree().getParameter (id)->setValueNotifyingHost (normalisedValue);
    }

    float raw (const juce::String& id) { return core->getParameterTree().getRawParameterValue (id)->load(); }

    void prepare (double sampleRate, int maxBlockSize)
    {
        // Always two channels, whatever buffer is later rendered.
        RenderSpec spec { sampleRate, 2, maxBlockSize };
        core->prepare (spec);
    }

    void render (juce::AudioBuffer<float>& buffer)
    {
        RenderInfo info { buffer.getNumSamples(), false };
        core->render (buffer, info);
    }

    std::unique_ptr<TestProcessor> processor;
    std::unique_ptr<TestFactory> factory;
    std::unique_ptr<PluginCore> core;
};

} // namespace halcyra::test
