/*
 * Checks the one-byte pipe reads and writes on a POSIX system, including end of data, a closed
 * reader and invalid handles. The fixture opens a new pipe for each of its tests and closes both
 * ends afterwards. A test may close an end early, because CloseHandle is expected to set the
 * handle to InvalidHandle and to accept that value again.
 */
#include "platform/Pipe.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <thread>
#include <vector>

namespace {

class PipeTest : public testing::Test
{
protected:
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
    std::thread reader([&] {
        uint8_t byte = 0;
        while (ReadFile(FRead, byte)) {
            received.push_back(byte);
        }
    });

    for (const uint8_t byte : { 0, 255, 0, 1, 0 }) {
        EXPECT_TRUE(WriteFile(FWrite, byte));
    }
    // Must come before the join: the reader leaves its loop only when ReadFile fails, and received
    // is read only once that thread has ended.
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

    // Blocking the signal would also keep the process alive, so check that none was left pending.
    sigset_t pending;
    sigemptyset(&pending);
    ASSERT_EQ(sigpending(&pending), 0);
    EXPECT_FALSE(sigismember(&pending, SIGPIPE));
    sigset_t mask;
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

} // namespace
