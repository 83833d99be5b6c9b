// Everything a caller of the solver uses, in one include: settings and result, kernel records,
// the cache key and the solve entry points. Solver code includes the parts it needs instead.
#pragma once

#include "solver/kernel_records.h"
#include "solver/settings.h"
#include "solver/solve.h"
#include "solver/solve_key.h"
