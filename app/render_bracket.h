// A render of one frame at time 0 as a renderer brackets its work: the host's render state (and
// with it the plug-in's render depth, through the pre- and post-render notifications) says a
// render is under way for as long as the bracket lives. Render-only behaviour (the terrain's
// close-up relief in the queries the scatter places by) holds inside it.
#pragma once

#include "host/core.h"
#include "host/render_state.h"
#include "host/view.h"

namespace geolume {

// The view a renderer of 1920 x 1080 pixels passes without a camera (identity transform; render
// meshes may be displaced).
inline View rendererView() {
  View view;
  view.screenW = 1920;
  view.screenH = 1080;
  view.flags = kViewRenderMeshDisplaced;
  return view;
}

struct RenderBracket {
  RenderState& state = GetCOREInterface()->renderState();
  RenderBracket() {
    state.beginRender(0);
    state.beginFrame(0);
  }
  ~RenderBracket() {
    state.endFrame(0);
    state.endRender(0);
  }
  RenderBracket(const RenderBracket&) = delete;
  RenderBracket& operator=(const RenderBracket&) = delete;
};

}  // namespace geolume
