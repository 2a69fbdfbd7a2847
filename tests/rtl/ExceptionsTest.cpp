/*
 * Checks that two rtl errors are caught as rtl::Exception, that one of them also arrives as
 * std::exception with its text intact, and that an assertion failure builds its message from unit
 * and line.
 */
#include "rtl/Exceptions.h"

#include <gtest/gtest.h>

namespace {

TEST(Exceptions, AssertionFailureNamesTheUnitAndLine) {
  rtl::EAssertionFailed failure("uAddUnitHelper", 50);
  EXPECT_EQ(failure.Message(), "Assertion failure (uAddUnitHelper, line 50)");
}

TEST(Exceptions, AllAreCaughtAsThePlatformsException) {
  EXPECT_THROW(throw rtl::EAbort(), rtl::Exception);
  EXPECT_THROW(throw rtl::EIntfCastError("Interface not supported"), rtl::Exception);
  try {
    throw rtl::EIntfCastError("Interface not supported");
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Interface not supported");
  }
}

} // namespace
