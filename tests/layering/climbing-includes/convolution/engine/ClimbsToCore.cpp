// Refused: the engine reaches the core, written with blanks.
  #  include   "../../halcyra_core/plugin/PluginCore.h"
#include <vector>
