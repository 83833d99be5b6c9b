// The brush switch ("SCULPT / PAINT (brush)"): turning it on makes a terrain the brush target and
// pushes the brush command mode onto the host's stack; leaving the brush mode removes it and
// clears the target. The check mark follows the mode (the mode sets it on entering and leaving).
#pragma once

class TerrainObject;

namespace brush {

// Makes terrain the brush target and, unless the brush mode is active, marks it active and
// pushes it.
void brushSwitchOn(TerrainObject* terrain);
// Ends an open stroke; when the brush mode is active, marks it inactive and removes it from the
// host's command-mode stack; in any case clears the brush target.
void leaveBrushMode();
bool brushModeActive();

// The switch's check mark.
bool brushSwitchChecked();
void setBrushSwitchChecked(bool checked);

}  // namespace brush
