#include "NuvraPlugin_Factory.h"

#include "PolarityInverterModule.h"

namespace halcyra
{

NuvraPlugin_Factory::NuvraPlugin_Factory (juce::String version)
    : versionText (std::move (version))
{
}

ProductInfo NuvraPlugin_Factory::createProductInfo()
{
    ProductInfo info;
    info.companyName = "Halcyra";
    info.productName = "Nuvra";
    info.presetExtension = "hlx";
    info.defaultPresetName = "Clean Hall";
    info.setVersion (versionText);
    return info;
}

SignalChain NuvraPlugin_Factory::createSignalChain()
{
    SignalChain chain;
    chain.push_back (std::make_unique<PolarityInverterModule>());
    return chain;
}

} // namespace halcyra
