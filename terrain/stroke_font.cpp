// The glyph table: every stroke end is an anchor of the glyph box (left L, right R, centre C,
// three-quarter Q = R - w/4; baseline B, top T, middle M) plus an offset in glyph widths (x) or
// heights (y). Strokes of a glyph are drawn in table order.
#include "terrain/stroke_font.h"

namespace {

enum AnchorX : unsigned char { L, R, C, Q };
enum AnchorY : unsigned char { B, T, M };

struct FontStroke {
  char glyph;
  AnchorX ax0;
  float dx0;  // in glyph widths
  AnchorY ay0;
  float dy0;  // in glyph heights
  AnchorX ax1;
  float dx1;
  AnchorY ay1;
  float dy1;
};

// clang-format off
constexpr FontStroke kStrokes[] = {
    {'A', L, 0, B, 0, C, 0, T, 0}, {'A', C, 0, T, 0, R, 0, B, 0}, {'A', L, 0.22f, M, 0, R, -0.22f, M, 0},
    {'B', L, 0, B, 0, L, 0, T, 0}, {'B', L, 0, T, 0, R, 0, T, 0}, {'B', R, 0, T, 0, R, 0, M, 0},
    {'B', R, 0, M, 0, L, 0, M, 0}, {'B', R, 0, M, 0, R, 0, B, 0}, {'B', R, 0, B, 0, L, 0, B, 0},
    {'C', R, 0, T, 0, L, 0, T, 0}, {'C', L, 0, T, 0, L, 0, B, 0}, {'C', L, 0, B, 0, R, 0, B, 0},
    {'D', L, 0, B, 0, L, 0, T, 0}, {'D', L, 0, T, 0, Q, 0, T, 0}, {'D', Q, 0, T, 0, R, 0, M, 0},
    {'D', R, 0, M, 0, Q, 0, B, 0}, {'D', Q, 0, B, 0, L, 0, B, 0},
    {'E', R, 0, T, 0, L, 0, T, 0}, {'E', L, 0, T, 0, L, 0, B, 0}, {'E', L, 0, B, 0, R, 0, B, 0},
    {'E', L, 0, M, 0, R, -0.2f, M, 0},
    {'F', L, 0, B, 0, L, 0, T, 0}, {'F', L, 0, T, 0, R, 0, T, 0}, {'F', L, 0, M, 0, R, -0.2f, M, 0},
    {'G', R, 0, T, 0, L, 0, T, 0}, {'G', L, 0, T, 0, L, 0, B, 0}, {'G', L, 0, B, 0, R, 0, B, 0},
    {'G', R, 0, B, 0, R, 0, M, 0}, {'G', R, 0, M, 0, C, 0, M, 0},
    {'H', L, 0, B, 0, L, 0, T, 0}, {'H', R, 0, B, 0, R, 0, T, 0}, {'H', L, 0, M, 0, R, 0, M, 0},
    {'I', C, 0, T, 0, C, 0, B, 0}, {'I', L, 0, T, 0, R, 0, T, 0}, {'I', L, 0, B, 0, R, 0, B, 0},
    {'L', L, 0, T, 0, L, 0, B, 0}, {'L', L, 0, B, 0, R, 0, B, 0},
    {'M', L, 0, B, 0, L, 0, T, 0}, {'M', L, 0, T, 0, C, 0, M, 0}, {'M', C, 0, M, 0, R, 0, T, 0},
    {'M', R, 0, T, 0, R, 0, B, 0},
    {'N', L, 0, B, 0, L, 0, T, 0}, {'N', L, 0, T, 0, R, 0, B, 0}, {'N', R, 0, B, 0, R, 0, T, 0},
    {'O', L, 0, B, 0, L, 0, T, 0}, {'O', L, 0, T, 0, R, 0, T, 0}, {'O', R, 0, T, 0, R, 0, B, 0},
    {'O', R, 0, B, 0, L, 0, B, 0},
    {'P', L, 0, B, 0, L, 0, T, 0}, {'P', L, 0, T, 0, R, 0, T, 0}, {'P', R, 0, T, 0, R, 0, M, 0},
    {'P', R, 0, M, 0, L, 0, M, 0},
    {'Q', L, 0, B, 0, L, 0, T, 0}, {'Q', L, 0, T, 0, R, 0, T, 0}, {'Q', R, 0, T, 0, R, 0, B, 0},
    {'Q', R, 0, B, 0, L, 0, B, 0}, {'Q', C, 0, B, 0.25f, R, 0.15f, B, -0.12f},
    {'R', L, 0, B, 0, L, 0, T, 0}, {'R', L, 0, T, 0, R, 0, T, 0}, {'R', R, 0, T, 0, R, 0, M, 0},
    {'R', R, 0, M, 0, L, 0, M, 0}, {'R', L, 0, M, 0, R, 0, B, 0},
    {'S', R, 0, T, 0, L, 0, T, 0}, {'S', L, 0, T, 0, L, 0, M, 0}, {'S', L, 0, M, 0, R, 0, M, 0},
    {'S', R, 0, M, 0, R, 0, B, 0}, {'S', R, 0, B, 0, L, 0, B, 0},
    {'T', L, 0, T, 0, R, 0, T, 0}, {'T', C, 0, T, 0, C, 0, B, 0},
    {'U', L, 0, T, 0, L, 0, B, 0}, {'U', L, 0, B, 0, R, 0, B, 0}, {'U', R, 0, B, 0, R, 0, T, 0},
    {'V', L, 0, T, 0, C, 0, B, 0}, {'V', C, 0, B, 0, R, 0, T, 0},
    {'W', L, 0, T, 0, L, 0.25f, B, 0}, {'W', L, 0.25f, B, 0, C, 0, M, 0}, {'W', C, 0, M, 0, Q, 0, B, 0},
    {'W', Q, 0, B, 0, R, 0, T, 0},
    {'X', L, 0, B, 0, R, 0, T, 0}, {'X', L, 0, T, 0, R, 0, B, 0},
    {'Y', L, 0, T, 0, C, 0, M, 0}, {'Y', R, 0, T, 0, C, 0, M, 0}, {'Y', C, 0, M, 0, C, 0, B, 0},
};
// clang-format on

struct GlyphBox {
  float l, r, c, q, b, t, m, w, d;

  float x(AnchorX a, float dx) const {
    const float base = a == L ? l : a == R ? r : a == C ? c : q;
    return dx != 0.0f ? base + dx * w : base;
  }
  float y(AnchorY a, float dy) const {
    const float base = a == B ? b : a == T ? t : m;
    return dy != 0.0f ? base + dy * d : base;
  }
};

}  // namespace

void appendStrokeText(const char* text, float x, float baseline, float d,
                      std::vector<MarkSegment>& out) {
  const float w = strokeGlyphWidth(d);
  for (const char* ch = text; *ch != '\0'; ++ch, x += strokeAdvance(d)) {
    GlyphBox g;
    g.l = x;
    g.r = x + w;
    g.c = (g.l + g.r) / 2.0f;
    g.q = g.r - w / 4.0f;
    g.b = baseline;
    g.t = baseline + d;
    g.m = baseline + d / 2.0f;
    g.w = w;
    g.d = d;
    for (const FontStroke& s : kStrokes)
      if (s.glyph == *ch)
        out.push_back({g.x(s.ax0, s.dx0), g.y(s.ay0, s.dy0), g.x(s.ax1, s.dx1), g.y(s.ay1, s.dy1)});
  }
}
