/*
 * Checks that constructing a form or edit control throws rtl::Exception.
 */
#include "rtl/Exceptions.h"
#include "widgets/Forms.h"
#include "widgets/StdCtrls.h"

#include <gtest/gtest.h>

namespace {

TEST(Form, WithoutAWindowSystemIsAnError) {
  EXPECT_THROW(vcl::TForm form(nullptr), rtl::Exception);
  // Still runs if the form check fails; EXPECT_THROW is non-fatal.
  EXPECT_THROW(vcl::TEdit edit(nullptr), rtl::Exception);
}

} // namespace
