// The builder's header needs nothing included before it: this unit includes
// it first and is compiled on its own, never in a unity batch and without
// the precompiled header, so a header that leans on what another file
// brought in fails here.
#include "jucevelkarolib/src/declarativeui/UIBuilder.h"
