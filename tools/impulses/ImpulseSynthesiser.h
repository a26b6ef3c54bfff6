#pragma once

#include "ImpulseRecipe.h"

#include <array>
#include <vector>

namespace halcyra::impulses
{

/** Builds the two channels of an impulse from its recipe, in double
    precision, before level and quantisation. The channels use independent
    random streams; there is no direct sound.
*/
class ImpulseSynthesiser
{
public:
    static constexpr double kSampleRate = 44100.0;

    using Channels = std::array<std::vector<double>, 2>;

    static Channels synthesise (const ImpulseRecipe& recipe);
};

} // namespace halcyra::impulses
