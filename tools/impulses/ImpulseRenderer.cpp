/*
 * Chains the three stages for one recipe: synthesis of two channels, mastering into quantised
 * channels, and packing both into a file of the recipe's format.
 */
#include "ImpulseRenderer.h"

#include "ImpulseFileWriter.h"
#include "ImpulseMastering.h"
#include "ImpulseSynthesiser.h"

namespace halcyra::impulses
{

std::vector<uint8_t> renderImpulseFile (const ImpulseRecipe& recipe)
{
    auto quantised = ImpulseMastering::master (ImpulseSynthesiser::synthesise (recipe),
                                               ImpulseSynthesiser::kSampleRate);
    return ImpulseFileWriter::write (recipe.format, quantised[0], quantised[1]);
}

} // namespace halcyra::impulses
