// Compiled as an engine source: the core must be out of reach.
#include "engine/quorinIf.h"
#include "plugin/PluginCore.h"
