// The terrain's class descriptor, one static instance created on first use so that the
// parameter-block descriptor can attach to it during static construction.
#pragma once

class ClassDesc2;

ClassDesc2* terrainDesc();
