// The render depth: how many host renders are in progress. The shell's render notifications
// raise and lower it; the terrain and the scatter read it to tell a render-time build from a
// viewport one, and the trace log writes it on every line. Main thread only.
#pragma once

int renderDepth();
// One more render in progress.
void raiseRenderDepth();
// One render fewer; the depth never goes below 0.
void lowerRenderDepth();
