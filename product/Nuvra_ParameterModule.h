#pragma once

#include "NuvraParameters.h"

#include "plugin/ModuleBase.h"

namespace halcyra
{

/** A module whose parameters are a run of the product's declared ones, from
    first to last: its list is built from the declaration and it reads the
    live values by name. */
class Nuvra_ParameterModule : public ModuleBase
{
public:
    Nuvra_ParameterModule (juce::String id, juce::String name, NuvraParameter first, NuvraParameter last)
        : ModuleBase (std::move (id), std::move (name)),
          firstParameter (first),
          lastParameter (last)
    {
        jassert (first <= last);
    }

    ParameterList getParameterList() override
    {
        return createNuvraParameterList (firstParameter, lastParameter);
    }

protected:
    /** The live plain value of one of this module's parameters. */
    float value (NuvraParameter parameter) const
    {
        jassert (firstParameter <= parameter && parameter <= lastParameter);
        return parameterValue (positionInList (firstParameter, parameter));
    }

private:
    const NuvraParameter firstParameter;
    const NuvraParameter lastParameter;
};

} // namespace halcyra
