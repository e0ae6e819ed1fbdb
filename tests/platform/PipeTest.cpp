/*
 * Sends single bytes through real pipes and checks order, end of data, failure results and
 * descriptor flags. The fixture opens a pipe for each test and closes both ends afterwards, even
 * ends that the test has closed itself. That works because CloseHandle sets the variable to
 * InvalidHandle and accepts that value again.
 */
#include "platform/Pipe.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

class PipeTest : public testing::Test
{
protected:
    // If this assertion fails, GoogleTest skips the test body but still calls TearDown, which then
    // depends on the initial InvalidHandle values.
    void SetUp() override { ASSERT_TRUE(CreatePipe(FRead, FWrite)); }
    void TearDown() override
    {
        CloseHandle(FRead);
        CloseHandle(FWrite);
    }

    THandle FRead = InvalidHandle;
    THandle FWrite = InvalidHandle;
};

TEST_F(PipeTest, EndsAreNotInheritedByChildProcesses)
{
    EXPECT_TRUE(fcntl(FRead, F_GETFD) & FD_CLOEXEC);
    EXPECT_TRUE(fcntl(FWrite, F_GETFD) & FD_CLOEXEC);
}

TEST_F(PipeTest, BytesArriveInOrderAndClosingTheWriteEndEndsABlockedReader)
{
    std::vector<uint8_t> received;
    // Runs in a second thread because ReadFile blocks while the pipe is empty and its write end is
    // open.
    std::thread reader([&] {
        uint8_t byte = 0;
        while (ReadFile(FRead, byte)) {
            received.push_back(byte);
        }
    });

    // Zeros are among the bytes so that a byte value of 0 cannot pass for a failure or the end of
    // the data.
    for (const uint8_t byte : { 0, 255, 0, 1, 0 }) {
        EXPECT_TRUE(WriteFile(FWrite, byte));
    }
    // Has to come before join: the reader ends only when the write end is closed, so join would
    // otherwise wait forever.
    CloseHandle(FWrite);
    EXPECT_EQ(FWrite, InvalidHandle);
    reader.join();

    EXPECT_EQ(received, (std::vector<uint8_t> { 0, 255, 0, 1, 0 }));
}

TEST_F(PipeTest, WritingWithTheReadEndClosedFailsWithoutASignal)
{
    CloseHandle(FRead);

    // The default action of SIGPIPE would end the test binary here.
    EXPECT_FALSE(WriteFile(FWrite, 0));
    EXPECT_FALSE(WriteFile(FWrite, 255));

    // A SIGPIPE that was merely blocked during the write would still be pending here and strike
    // once unblocked.
    sigset_t pending;
    sigemptyset(&pending);
    ASSERT_EQ(sigpending(&pending), 0);
    EXPECT_FALSE(sigismember(&pending, SIGPIPE));
    sigset_t mask;
    // With a null set the call changes nothing and only reports the current mask.
    ASSERT_EQ(pthread_sigmask(SIG_BLOCK, nullptr, &mask), 0);
    EXPECT_FALSE(sigismember(&mask, SIGPIPE)) << "the signal mask is restored";
}

TEST(Pipe, ClosedOrInvalidHandlesFailQuietly)
{
    THandle h = InvalidHandle;
    CloseHandle(h);
    EXPECT_EQ(h, InvalidHandle);
    uint8_t byte = 7;
    EXPECT_FALSE(WriteFile(h, 0));
    EXPECT_FALSE(ReadFile(h, byte));
}

TEST(Pipe, WithoutFreeDescriptorsBothEndsAreInvalidAndErrnoSaysWhy)
{
    // The real failure, and the stand-in for it that tests of the program use.
    const auto withoutFreeDescriptors = [](THandle &readEnd, THandle &writeEnd) {
        rlimit old {};
        EXPECT_EQ(getrlimit(RLIMIT_NOFILE, &old), 0);
        // The system hands out the lowest free descriptor. The limit is one above the highest
        // number allowed, so if 3 is free, a limit of 3 leaves only 0 to 2, which are all in use.
        const int lowestFree = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        EXPECT_GE(lowestFree, 0);
        ::close(lowestFree);
        rlimit none = old;
        none.rlim_cur = static_cast<rlim_t>(lowestFree);
        EXPECT_EQ(setrlimit(RLIMIT_NOFILE, &none), 0);
        const bool made = CreatePipe(readEnd, writeEnd);
        // Saved because setrlimit may change errno before the caller looks at it.
        const int error = errno;
        setrlimit(RLIMIT_NOFILE, &old);
        errno = error;
        return made;
    };
    const auto withTheFailureSet = [](THandle &readEnd, THandle &writeEnd) {
        const TCreatePipeFailure failure(EMFILE);
        return CreatePipe(readEnd, writeEnd);
    };
    // The unary plus turns each lambda, which captures nothing, into a plain function pointer,
    // giving the list one common element type.
    for (const auto &create : { +withoutFreeDescriptors, +withTheFailureSet }) {
        THandle readEnd = 0;
        THandle writeEnd = 0;
        errno = 0;
        EXPECT_FALSE(create(readEnd, writeEnd));
        EXPECT_EQ(errno, EMFILE);
        EXPECT_EQ(readEnd, InvalidHandle);
        EXPECT_EQ(writeEnd, InvalidHandle);
    }
    THandle readEnd = InvalidHandle;
    THandle writeEnd = InvalidHandle;
    EXPECT_TRUE(CreatePipe(readEnd, writeEnd)) << "the failure ends with its guard";
    CloseHandle(readEnd);
    CloseHandle(writeEnd);
}

} // namespace
