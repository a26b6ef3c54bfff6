#pragma once

#include "Nuvra_ParameterModule.h"

#include "filters/SVFilterEQ.h"

#include <array>

namespace halcyra
{

/** Three bell bands in series, each with a host-automatable frequency and
    gain. The bands keep resonance 0 (Q 0.5). */
class Nuvra_EQModule : public Nuvra_ParameterModule
{
public:
    Nuvra_EQModule();

    void reset() override;
    void prepare (RenderSpec& spec) override;
    void render (juce::AudioBuffer<float>& buffer, RenderInfo& info) override;

    static constexpr int numBands = 3;

private:
    std::array<SVFilterEQ, numBands> bands { SVFilterEQ (SVFilterEQ::bell),
                                             SVFilterEQ (SVFilterEQ::bell),
                                             SVFilterEQ (SVFilterEQ::bell) };
};

} // namespace halcyra
