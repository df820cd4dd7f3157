// The one wait on a descriptor, as poll() gives it where poll() takes the descriptor. Where it
// refuses a terminal (macOS), the program's own waits are run again with such a poll()
// (MacPoll.ProgramWaits).
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>

#include <unistd.h>

#include "posix/DescriptorWait.h"

using namespace kurvalina;

namespace {

TEST(DescriptorWait, ReadyAtOnceOrAfterItsTimeout) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(WaitForDescriptor(ends[0], POLLIN, 50), 0) << "nothing to read yet";
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50))
        << "it did not wait";
    EXPECT_EQ(WaitForDescriptor(ends[1], POLLOUT, 1000), 1) << "an empty pipe has room";
    ASSERT_EQ(::write(ends[1], "x", 1), 1);
    EXPECT_EQ(WaitForDescriptor(ends[0], POLLIN, 1000), 1);
    ::close(ends[0]);
    ::close(ends[1]);
}

TEST(DescriptorWait, AClosedDescriptorIsAnError) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ::close(ends[0]);
    ::close(ends[1]);
    errno = 0;
    EXPECT_EQ(WaitForDescriptor(ends[0], POLLIN, 1000), -1);
    EXPECT_EQ(errno, EBADF);
}

} // namespace
