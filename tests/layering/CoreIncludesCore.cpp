// Compiled as a core source: the core's own headers and the engine's are in
// reach.
#include "plugin/PluginCore.h"
#include "engine/quorinIf.h"
