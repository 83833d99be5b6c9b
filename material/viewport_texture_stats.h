// What the last viewport texture drawing of any material map cost: its edge length, time and
// texels redrawn. Process-wide, main thread only; all zero until a viewport texture is drawn.
#pragma once

struct ViewportTextureStats {
  int edge = 0;     // texels per side
  double ms = 0.0;  // milliseconds
  int texels = 0;   // texels redrawn
};

ViewportTextureStats& lastViewportTexture();
