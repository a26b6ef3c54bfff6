#pragma once

#include "ImpulseRecipe.h"

#include <cstdint>
#include <vector>

namespace halcyra::impulses
{

/** The complete file of a recipe: synthesis, end fade, level, 24-bit
    quantisation and the file's own header. The same recipe always gives the
    same bytes. */
std::vector<uint8_t> renderImpulseFile (const ImpulseRecipe& recipe);

} // namespace halcyra::impulses
