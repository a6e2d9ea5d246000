/*
 * Checks the fault budget, which lets a number of calls of chosen kinds succeed and then makes
 * them fail, for a set window or without end, until it is cleared.
 */
#include <gtest/gtest.h>

#include "platform/fault_injection.h"

namespace Lattix {
namespace {

// Drives the budget directly: true means the call failed.
bool Call(FaultKind kind) { return ShouldInjectFault(kind); }

TEST(FaultBudget, SuccessesThenFailuresOfTheSelectedKindsOnly) {
  ScopedFaultBudget budget(2, kFaultHeap | kFaultCommit);
  EXPECT_FALSE(Call(kFaultReserve));  // not selected: never fails, not counted
  EXPECT_FALSE(Call(kFaultHeap));
  EXPECT_FALSE(Call(kFaultCommit));
  EXPECT_TRUE(Call(kFaultHeap));
  EXPECT_TRUE(Call(kFaultCommit));
  EXPECT_TRUE(Call(kFaultHeap));
  EXPECT_FALSE(Call(kFaultReserve));
  // Seven calls were made, but the two reserves are not selected: five count, of which two pass
  // and three fail.
  EXPECT_EQ(budget.Calls(), 5u);
  EXPECT_EQ(budget.Injected(), 3u);
}

TEST(FaultBudget, AWindowOfFailuresEndsAndNothingFailsOnceCleared) {
  {
    // One success, then two failures; later calls pass although the budget stays active.
    ScopedFaultBudget budget(1, kFaultAny, 2);
    EXPECT_FALSE(Call(kFaultReserve));
    EXPECT_TRUE(Call(kFaultReserve));
    EXPECT_TRUE(Call(kFaultCommit));
    EXPECT_FALSE(Call(kFaultHeap));
    EXPECT_FALSE(Call(kFaultReserve));
    EXPECT_EQ(budget.Injected(), 2u);
    EXPECT_TRUE(FaultBudgetActive());
  }
  EXPECT_FALSE(FaultBudgetActive());
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(Call(kFaultHeap));
}

TEST(FaultBudget, ANewBudgetReplacesTheOldOne) {
  // Unlike a scoped budget this one lasts until ClearFaultBudget, so leaving that out would carry
  // faults into later tests.
  SetFaultBudget(0, kFaultHeap);
  EXPECT_TRUE(Call(kFaultHeap));
  SetFaultBudget(1, kFaultHeap);
  EXPECT_EQ(FaultsInjected(), 0u);
  EXPECT_FALSE(Call(kFaultHeap));
  EXPECT_TRUE(Call(kFaultHeap));
  ClearFaultBudget();
  EXPECT_FALSE(Call(kFaultHeap));
}

}  // namespace
}  // namespace Lattix
