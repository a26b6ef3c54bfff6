// Refused: out of the core, into the product.
#include "../../product/PluginProcessor.h"
