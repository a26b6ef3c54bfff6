#pragma once

#include <memory>
#include <vector>

namespace halcyra
{

class IModule;

/** The modules in processing order. Declared here, on an incomplete module
    type, so that the core's interface can name the chain without the module
    contract (plugin/IModule.h), which whoever walks the chain includes. */
using SignalChain = std::vector<std::unique_ptr<IModule>>;

} // namespace halcyra
