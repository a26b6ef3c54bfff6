// Let through: the top folder includes its own and the vocabulary.
#include "plugin/IModule.h"
#include "../common/RenderInfo.h"
