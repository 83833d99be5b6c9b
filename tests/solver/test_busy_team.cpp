// The team of a pass on a busy machine: the free CPUs alone while a quarter of the team's or more
// are free, the whole team when fewer are (or when nothing is known), never more than asked for.
#include <gtest/gtest.h>

#include "solver/busy_team.h"

namespace {

TEST(BusyTeam, FreeCpusOrTheWholeTeam) {
  const struct {
    int requested, usable, others, team;
  } cases[] = {
      {16, 16, 0, 16},   // quiet
      {16, 16, -1, 16},  // nothing read yet
      {16, 16, 1, 15},   {16, 16, 8, 8},  {16, 16, 12, 4},  // half, three quarters busy
      {16, 16, 13, 16},  {16, 16, 16, 16}, {16, 16, 40, 16},  // nearly or all busy
      {8, 16, 8, 8},     {8, 16, 10, 6},  {8, 16, 14, 2},  {8, 16, 15, 8},  // fewer threads asked
      {2, 2, 0, 2},      {2, 2, 1, 1},    {2, 2, 2, 2},    // two CPUs
      {1, 16, 0, 1},     {0, 16, 0, 1},   {16, 0, 4, 16},  // one thread; nonsense counts
  };
  for (const auto& c : cases)
    EXPECT_EQ(trn::busyTeam(c.requested, c.usable, c.others), c.team)
        << c.requested << " asked, " << c.usable << " usable, " << c.others << " others";
}

}  // namespace
