// The terrain material map's class descriptor, one static instance created on first use.
#pragma once

class ClassDesc2;

ClassDesc2* terrainMapDesc();
