/*
 * Gives the core this product's identity and its module chain; the version passed to the
 * constructor is used only in the product info.
 */
#include "NuvraPlugin_Factory.h"

#include "Nuvra_EQModule.h"
#include "Nuvra_GainModule.h"
#include "Nuvra_ReverbModule.h"
#include "Nuvra_WidthModule.h"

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
    // Modules are pushed in the order the parameter enumeration lists their parameters. The gain
    // module appears twice, told apart by its names and its single parameter.
    SignalChain chain;
    chain.push_back (std::make_unique<Nuvra_GainModule> ("Input", "Input", NuvraParameter::inputGain));
    chain.push_back (std::make_unique<Nuvra_ReverbModule>());
    chain.push_back (std::make_unique<Nuvra_EQModule>());
    chain.push_back (std::make_unique<Nuvra_WidthModule>());
    chain.push_back (std::make_unique<Nuvra_GainModule> ("Output", "Output", NuvraParameter::outputGain));
    return chain;
}

} // namespace halcyra
