/*
 * Checks that Result holds either a value or a typed Error. parseDigit and mustBeOdd return a
 * plain value, an Error, a bare Errc or empty braces, and the tests read each back through bool,
 * *, error(), valueOr and ok(). Errors built from errno compare against std::errc, and describe()
 * joins the system message with the subject. A move-only unique_ptr passes through Result and is
 * taken out by moving the Result itself.
 */
#include "engine/Result.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <string>

namespace brisvane {
namespace {

Result<int> parseDigit(char c) {
  if (c < '0' || c > '9')
    return Error(Errc::NotReadable, std::string(1, c));
  // For '7' this gives 7, which converts to a successful Result.
  return c - '0';
}

Result<void> mustBeOdd(int n) {
  if (n % 2 == 0)
    return Errc::NoLines;
  return {};
}

TEST(ResultTest, CarriesValueOrTypedError) {
  const Result<int> seven = parseDigit('7');
  ASSERT_TRUE(seven);
  EXPECT_EQ(*seven, 7);

  const Result<int> bad = parseDigit('x');
  ASSERT_FALSE(bad);
  EXPECT_TRUE(bad.error().is(Errc::NotReadable));
  EXPECT_TRUE(bad.error().code == Errc::NotReadable);
  EXPECT_FALSE(bad.error().is(Errc::NoLines));
  EXPECT_EQ(bad.error().subject, "x");
  EXPECT_EQ(bad.valueOr(-1), -1);

  EXPECT_TRUE(mustBeOdd(3).ok());
  EXPECT_TRUE(mustBeOdd(4).error().is(Errc::NoLines));
}

TEST(ResultTest, SystemErrorsKeepErrnoAndCompareWithStdErrc) {
  const Error e = Error::fromErrno(EACCES, "/srv/locked");
  EXPECT_TRUE(e.code == std::errc::permission_denied);
  EXPECT_FALSE(e.is(Errc::NotReadable));
  EXPECT_EQ(describe(e), std::error_code(EACCES, std::generic_category()).message() + ": /srv/locked");
  EXPECT_EQ(describe(Error(Errc::SameFolder)), "same folder on both sides");
}

TEST(ResultTest, MoveOnlyValuesPassThrough) {
  auto make = [](bool ok) -> Result<std::unique_ptr<std::string>> {
    if (!ok)
      return Errc::Cancelled;
    return std::make_unique<std::string>("rows");
  };
  Result<std::unique_ptr<std::string>> r = make(true);
  ASSERT_TRUE(r);
  std::unique_ptr<std::string> owned = *std::move(r);
  EXPECT_EQ(*owned, "rows");
  EXPECT_TRUE(make(false).error().is(Errc::Cancelled));
}

} // namespace
} // namespace brisvane
