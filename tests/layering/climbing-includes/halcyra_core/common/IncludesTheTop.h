// Refused twice: the shared vocabulary reaches the core's top folder, by
// path and relatively.
#include "plugin/PluginCore.h"
#include "../plugin/IModule.h"
