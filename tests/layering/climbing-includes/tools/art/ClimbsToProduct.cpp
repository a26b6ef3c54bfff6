// Refused: even a higher layer names a lower one through its include root.
#include "../../product/Nuvra_EditorGeometry.h"
