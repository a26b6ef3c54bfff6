#pragma once

#include "engine/quorinIf.h"

#include <functional>

namespace halcyra
{

/** How the impulse loader creates and destroys its convolution engine: the
    engine's own static functions unless a test puts in its own. Both follow
    the engine's convention: a result code, and the pointer set (create) or
    nulled (destroy). */
struct ConvolutionEngineFactory
{
    std::function<int (quorinIf*&)> create = &quorinIf::CreateInstance;
    std::function<int (quorinIf*&)> destroy = &quorinIf::DestroyInstance;
};

} // namespace halcyra
