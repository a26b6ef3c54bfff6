#pragma once

#include <juce_core/juce_core.h>

namespace halcyra
{

/** Told of every change of a parameter that a Halcyra_ParameterAttachment
    is bound to, on the message thread. */
class Halcyra_ParameterListener
{
public:
    virtual ~Halcyra_ParameterListener() = default;

    /** The parameter's ID and its new plain value. */
    virtual void parameterChangeCallback (juce::String parameterID, float plainValue) = 0;
};

} // namespace halcyra
