#pragma once

#include "IModule.h"

namespace halcyra
{

/** Base of every module: holds its ModuleInfo. */
class ModuleBase : public IModule
{
public:
    ModuleBase (juce::String id, juce::String name)
    {
        moduleInfo.id = std::move (id);
        moduleInfo.name = std::move (name);
    }

    ModuleInfo& getModuleInfo() override { return moduleInfo; }

protected:
    /** How many live values the core has handed over (none before). */
    size_t numParameterValues() const noexcept { return moduleInfo.parameterValues.size(); }

    /** The live plain value of the parameter at this position of the list. */
    float parameterValue (size_t index) const
    {
        return moduleInfo.parameterValues[index]->load (std::memory_order_relaxed);
    }

private:
    ModuleInfo moduleInfo;
};

} // namespace halcyra
