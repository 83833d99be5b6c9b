// Hillshade of a height field for pictures: Lambert light from the north-west (-X, +Y), 45°
// above the horizon, with a share of ambient light, relative to flat ground so that a flat
// terrain keeps its material's colour and slopes turned to the light come out brighter.
#pragma once

#include <vector>

namespace geolume {

// The light's share that reaches every surface whatever its slope.
constexpr float kHillshadeAmbient = 0.2f;

// The brightness factor of a surface of slopes dx and dy (height change per unit along +X and
// +Y, both in the same units): 1 on flat ground, 0.2 / 0.77 at the least, 1 / 0.77 at the most.
float hillshadeFactor(float dx, float dy);

// Factors of an n x n picture (row 0 at the maximum-Y edge) over a height field of g x g
// grid-corner samples (index column + row·g, row 0 at the minimum-Y edge) spaced texel apart:
// each pixel takes the slope of the field's bilinear surface at its centre, which for
// g = n + 1 is the mean of its four corners' differences. Rows are shared among threads.
std::vector<float> hillshadeFactors(const std::vector<float>& heights, int g, float texel, int n);

}  // namespace geolume
