// Column and row positions of the camera-adaptive render grid: an asinh-spaced ladder that is
// finest at the focus (the camera's foot point) and grows exponentially towards the edges, so a
// camera near the ground gets fine cells underfoot and coarse ones at the horizon.
#pragma once

// Fills out[0 .. count-1] (count >= 2) with local coordinates from -size/2 to size/2. focus is the
// local coordinate of the finest spacing (clamped to the terrain), scale s the spacing's length
// scale (the camera's height above the ground): near the focus the step is about
// s * (a + b) / (count - 1) with a = asinh(c / s), b = asinh((size - c) / s), c = focus + size/2.
// Computed in double precision; the ends are exactly -size/2 and size/2.
void cameraSpacing(int count, float size, float focus, float scale, float* out);
