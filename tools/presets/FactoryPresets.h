#pragma once

#include "FactoryPreset.h"

namespace halcyra::presets
{

/** The presets that ship with the plug-in: the default "Clean Hall", the
    reset preset "Factory Reset" and at least one for every reverb mode. */
const std::vector<FactoryPreset>& factoryPresets();

} // namespace halcyra::presets
