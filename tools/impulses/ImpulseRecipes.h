#pragma once

#include "ImpulseRecipe.h"

#include <vector>

namespace halcyra::impulses
{

/** The recipe of every convolution mode (2 to 22), in mode order. */
const std::vector<ImpulseRecipe>& impulseRecipes();

/** The recipe of a mode, or null when the mode has no impulse. */
const ImpulseRecipe* findImpulseRecipe (int mode);

} // namespace halcyra::impulses
