/*
 * Checks that failure codes are negative 32-bit values, S_FALSE counts as success and MakeError
 * returns the code it is given.
 */
#include <gtest/gtest.h>

#include <lattix/result.h>

#include "platform/error.h"

namespace Lattix {
namespace {

TEST(ResultCodes, FailureCodesAreNegative32Bit) {
  static_assert(sizeof(HRESULT) == 4);
  EXPECT_LT(E_OUTOFMEMORY, 0);
  EXPECT_LT(MakeHResult(0x8004020Bu), 0);
  EXPECT_TRUE(Failed(E_FAIL));
  EXPECT_TRUE(Succeeded(S_FALSE));
  EXPECT_EQ(MakeError(E_POINTER), E_POINTER);
}

}  // namespace
}  // namespace Lattix
