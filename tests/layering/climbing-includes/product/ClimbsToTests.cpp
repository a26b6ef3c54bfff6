// Refused: the product reaches the tests.
#include "../tests/support/CoreFixture.h"
#include "plugin/PluginCore.h"
