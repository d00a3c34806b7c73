// Every exported function against hostile arguments, from one table.
//
// Each row is a function with a call that succeeds and the checks it makes,
// in the order it makes them: null in each required pointer, a record of
// each other kind and a block never initialised in each record argument, and
// each value just past the edge of its range. A check alone must give its
// status and leave every byte of caller memory as it was; two checks
// together must give the status of the one that comes first; the values at
// the edges must be accepted, and no accepted call may write past the end of
// any block. The codec calls run on every kernel, which must all agree.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "hostile/call_table.hpp"
#include "rukot.h"

namespace {

using hostile::Args;
using hostile::Change;
using hostile::FunctionCase;
using hostile::Item;
using hostile::Mutation;
using hostile::World;

// ------------------------------------------------------------ the runs

Args argsFor(World& world, const FunctionCase& f, const std::vector<Change>& changes) {
  std::vector<Item> items = f.pointers;
  std::vector<int32_t> values = f.values;
  for (const Change& change : changes) {
    if (change.pointer >= 0) items[static_cast<std::size_t>(change.pointer)] = change.item;
    if (change.value >= 0) values[static_cast<std::size_t>(change.value)] = change.number;
  }
  Args args;
  for (std::size_t i = 0; i < items.size(); ++i) args.p[i] = world.address(items[i]);
  for (std::size_t i = 0; i < values.size(); ++i) args.v[i] = values[i];
  return args;
}

struct Outcome {
  int32_t status;
  bool wroteNothing;
  bool stayedInside;
};

// One call in a fresh world, on the given kernel.
Outcome runOn(RsKernel kernel, const FunctionCase& f, const std::vector<Change>& changes) {
  const kernels::Forced forced(kernel);
  World world = hostile::makeWorld();
  const std::vector<uint8_t> before = world.snapshot();
  const int32_t status = f.call(argsFor(world, f, changes));
  return {status, world.snapshot() == before, world.guardsIntact()};
}

// The call on every kernel that serves it: the first one's status, whether
// every kernel gave it, and whether every one wrote nothing or stayed inside
// the blocks.
struct Outcomes {
  Outcome outcome;
  bool kernelsAgree;
};

Outcomes run(const FunctionCase& f, const std::vector<Change>& changes) {
  const std::vector<RsKernel> all = hostile::kernelsFor(f);
  Outcomes outcomes{runOn(all.front(), f, changes), true};
  for (std::size_t i = 1; i < all.size(); ++i) {
    const Outcome other = runOn(all[i], f, changes);
    outcomes.kernelsAgree = outcomes.kernelsAgree && other.status == outcomes.outcome.status;
    outcomes.outcome.wroteNothing = outcomes.outcome.wroteNothing && other.wroteNothing;
    outcomes.outcome.stayedInside = outcomes.outcome.stayedInside && other.stayedInside;
  }
  return outcomes;
}

bool shareSlot(const Mutation& a, const Mutation& b) {
  for (const Change& x : a.changes) {
    for (const Change& y : b.changes) {
      if ((x.pointer >= 0 && x.pointer == y.pointer) || (x.value >= 0 && x.value == y.value)) return true;
    }
  }
  return false;
}

class HostileInput : public ::testing::TestWithParam<FunctionCase> {};

TEST_P(HostileInput, TheValidCallSucceeds) {
  const Outcomes outcomes = run(GetParam(), {});
  const Outcome& outcome = outcomes.outcome;
  EXPECT_TRUE(outcomes.kernelsAgree);
  EXPECT_EQ(outcome.status, StatusOk);
  EXPECT_TRUE(outcome.stayedInside);
}

TEST_P(HostileInput, EachCheckAloneGivesItsStatusAndWritesNothing) {
  for (const Mutation& check : GetParam().checks) {
    SCOPED_TRACE(check.what);
    const Outcomes outcomes = run(GetParam(), check.changes);
    const Outcome& outcome = outcomes.outcome;
    EXPECT_TRUE(outcomes.kernelsAgree);
    EXPECT_EQ(outcome.status, check.status);
    EXPECT_TRUE(outcome.wroteNothing);
  }
}

TEST_P(HostileInput, OfTwoFailingChecksTheEarlierDecides) {
  const std::vector<Mutation>& checks = GetParam().checks;
  for (std::size_t i = 0; i < checks.size(); ++i) {
    for (std::size_t j = i + 1; j < checks.size(); ++j) {
      if (shareSlot(checks[i], checks[j])) continue;
      SCOPED_TRACE(checks[i].what + ", then " + checks[j].what);
      std::vector<Change> both = checks[i].changes;
      both.insert(both.end(), checks[j].changes.begin(), checks[j].changes.end());
      const Outcomes outcomes = run(GetParam(), both);
      const Outcome& outcome = outcomes.outcome;
      EXPECT_TRUE(outcomes.kernelsAgree);
      EXPECT_EQ(outcome.status, checks[i].status);
      EXPECT_TRUE(outcome.wroteNothing);
    }
  }
}

TEST_P(HostileInput, ValuesAtTheEdgesAreAccepted) {
  for (const Mutation& edge : GetParam().accepted) {
    SCOPED_TRACE(edge.what);
    const Outcomes outcomes = run(GetParam(), edge.changes);
    const Outcome& outcome = outcomes.outcome;
    EXPECT_TRUE(outcomes.kernelsAgree);
    EXPECT_EQ(outcome.status, StatusOk);
    EXPECT_TRUE(outcome.stayedInside);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryFunction, HostileInput, ::testing::ValuesIn(hostile::allFunctions()),
                         [](const ::testing::TestParamInfo<FunctionCase>& info) { return info.param.name; });

}  // namespace
