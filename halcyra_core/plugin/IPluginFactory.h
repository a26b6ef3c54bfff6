#pragma once

#include "IModule.h"
#include "common/ProductInfo.h"
#include "common/SignalChain.h"

namespace halcyra
{

/** The product hook: everything that makes the product-independent core a
    particular product. The core calls each operation once, while it is
    constructed. */
class IPluginFactory
{
public:
    virtual ~IPluginFactory() = default;

    virtual ProductInfo createProductInfo() = 0;

    /** The modules in processing order. */
    virtual SignalChain createSignalChain() = 0;
};

} // namespace halcyra
