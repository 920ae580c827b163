// An interrupt is noted and passed on to the one stop flag given, also when
// the flag is given after the signal came; the exit status is the shell's.
#include <gtest/gtest.h>

#include <csignal>

#include "cli/Interrupts.h"

using namespace brisvane;

TEST(Interrupts, ASignalIsNotedAndPassedOnToTheStopFlag) {
  catchInterrupts();
  std::atomic<bool> before{false}, report{false}, later{false};
  forwardInterruptTo(&before);
  forwardInterruptTo(&report);
  EXPECT_FALSE(interrupted());
  ASSERT_EQ(std::raise(SIGTERM), 0); // the program goes on
  EXPECT_TRUE(interrupted());
  EXPECT_FALSE(before.load());
  EXPECT_TRUE(report.load());
  EXPECT_EQ(interruptedExitCode(), 128 + SIGTERM);
  forwardInterruptTo(&later);
  EXPECT_TRUE(later.load());
  forwardInterruptTo(nullptr);
  std::signal(SIGTERM, SIG_DFL);
}
