// Undo and redo in geolume. The stand-in host does not save the undo history with the scene (a
// loaded scene starts with none), so undo and redo reach the steps made earlier in the same call:
// `geolume ... stroke raise --points "..." 50 1 undo` strokes and takes the stroke back.
#pragma once

#include "app/cli_common.h"

namespace geolume {

// Runs the undo and redo of options.history in order on the host's history; each prints the
// name of the step it undid or redid. Throws CommandError when fewer steps are there than asked.
void applyHistory(const GlobalOptions& options);

}  // namespace geolume
