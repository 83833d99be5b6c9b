// The three class descriptors, one static instance each, created on first use so that the
// parameter-block descriptors of other files can attach to them during static construction.
#pragma once

#include "host/class_desc.h"

ClassDesc2* terrainDesc();
ClassDesc2* terrainMapDesc();
ClassDesc2* scatterDesc();
