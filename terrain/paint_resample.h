// Keeping the painted layers at the resolution paintRes asks for: a terrain without paint gets a
// zero array of that size; existing paint is resampled bilinearly to it.
#pragma once

#include <cstdint>
#include <vector>

class TerrainObject;

// Texels per side that paintRes (clamped 0..2) selects: 1024, 2048 or 4096.
int paintResolutionFor(int paintRes);

// Bilinear resample of R x R texels of 8 bytes to R' x R' (both at least 2); each byte is
// rounded to nearest. Rows are shared among OpenMP threads.
std::vector<uint8_t> resamplePaintTexels(const std::vector<uint8_t>& old, int r, int rNew);

// Makes the terrain's paint match paintRes (read at time 0): a fresh zero array when it has none,
// a resample (raising paintRevision and flagging everything changed) when its size differs.
void ensurePaint(TerrainObject& terrain);
