// The stroke font of the terrain's viewport label: capital letters drawn as straight strokes in
// a box of glyph width w = 0.62 d by glyph height d, advancing 0.96 d per character. Characters
// without a glyph (the space among them) only advance.
#pragma once

#include <vector>

// One straight stroke, in the caller's units.
struct MarkSegment {
  float x0, y0, x1, y1;
};

// Glyph width and advance for a glyph height d.
inline float strokeGlyphWidth(float d) {
  return 0.62f * d;
}
inline float strokeAdvance(float d) {
  return 0.96f * d;
}

// Appends the strokes of text, the first glyph's left edge at x, the baseline at y, glyphs d high.
void appendStrokeText(const char* text, float x, float baseline, float d,
                      std::vector<MarkSegment>& out);
