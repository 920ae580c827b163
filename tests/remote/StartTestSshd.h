// Starts a private sshd for a GoogleTest test, or skips the test where this
// machine cannot run one (a failure to start one that should run fails it).
#pragma once

#include <gtest/gtest.h>

#include "TestSshd.h"

#define START_TEST_SSHD(name, ...)                                                                         \
  testsupport::TestSshd name{__VA_ARGS__};                                                                 \
  if (!name.running()) {                                                                                   \
    ASSERT_TRUE(name.failure().empty()) << name.failure();                                                 \
    GTEST_SKIP() << name.skipReason();                                                                     \
  }
