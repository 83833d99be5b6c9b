// Lifetime of the GPU back end's process-wide device buffers.
#pragma once

// Frees the four device buffers of the GPU solve and sets their pointers and capacities to
// zero. Called once from the plug-in's shutdown; a later GPU solve would allocate them anew.
void releaseGpuBuffers();
