#pragma once

#include "plugin/IPluginFactory.h"

namespace halcyra
{

/** Makes the core this product: its identity and its module chain. */
class NuvraPlugin_Factory : public IPluginFactory
{
public:
    explicit NuvraPlugin_Factory (juce::String version);

    ProductInfo createProductInfo() override;
    SignalChain createSignalChain() override;

private:
    juce::String versionText;
};

} // namespace halcyra
