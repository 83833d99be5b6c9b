// Finding a terrain's material map: the first OrvashelTerrainMap in a node's material, searched
// through the material's maps depth-first (at most 8 levels of maps), then its sub-materials in
// order, each searched the same way (at most 6 levels of sub-materials).
#pragma once

class Mtl;
class Texmap;

// The first terrain material map under mtl, or null (also for a null material).
Texmap* findTerrainMap(Mtl* mtl);
