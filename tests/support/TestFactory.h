#pragma once

#include "ProbeModule.h"
#include "plugin/IPluginFactory.h"

namespace halcyra::test
{

/** The product's identity, as the tests' factories give it. */
inline ProductInfo productIdentity()
{
    ProductInfo info;
    info.companyName = "Halcyra";
    info.productName = "Nuvra";
    info.presetExtension = "hlx";
    info.defaultPresetName = "Clean Hall";
    info.setVersion ("1.0.1");
    return info;
}

/** The product identity with a chain of probe modules. */
class TestFactory : public IPluginFactory
{
public:
    explicit TestFactory (std::vector<ProbeModule::Output> outputs = { ProbeModule::Output::ones })
        : probeOutputs (std::move (outputs))
    {
    }

    ProductInfo createProductInfo() override { return productIdentity(); }

    SignalChain createSignalChain() override
    {
        SignalChain chain;
        int index = 0;
        for (auto output : probeOutputs)
            chain.push_back (std::make_unique<ProbeModule> ("Probe" + juce::String (++index), output));
        return chain;
    }

private:
    std::vector<ProbeModule::Output> probeOutputs;
};

} // namespace halcyra::test
