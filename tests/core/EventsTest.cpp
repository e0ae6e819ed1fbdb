/*
 * Exercises the event queue, the time list and the list of doubles through their public calls:
 * growth, locking, copies, sorting, cursors, and a writer thread racing a copying reader. Typed
 * suites run one test body over several list types, with small overloads and the kind structs
 * hiding how each list takes and returns a value. Sorting is driven by a table of cases and goes
 * through TTimeList alone. Most tests store values derived from the index, so that a lost, doubled
 * or misplaced element shows up as a wrong number.
 */
#include "core/Events.h"
#include "core/ListOfDouble.h"

#include <gtest/gtest.h>

#include <cmath>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// The two locked lists share storage, growth and locking; one set of tests runs on both.
void AddOne(TEventQueue &queue, int i)
{
    queue.Add(std::make_unique<TEvent>(i, i + 0.5));
}
void AddOne(TTimeList &list, int i)
{
    list.Add(i);
}
double ValueAt(const TEventQueue &queue, int i)
{
    // AddOne puts i in the start time, so both overloads give back the number that went in.
    return queue.Item(i)->FStartTime;
}
double ValueAt(const TTimeList &list, int i)
{
    return list.Item(i);
}

template<class TList> class LockedListTest : public testing::Test
{
protected:
    // The framework builds a new fixture for each test, so each one begins with an empty list.
    TList FList;
};

using LockedLists = testing::Types<TEventQueue, TTimeList>;
TYPED_TEST_SUITE(LockedListTest, LockedLists);

TYPED_TEST(LockedListTest, CapacityStartsAt16AndDoublesWhenFull)
{
    TypeParam &list = this->FList;
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Capacity(), 16);
    // Pairs of a count and the capacity expected at it. 16 and 32 are the last counts that still
    // fit; 17 and 33 are the first that force a doubling.
    const std::pair<int, int> expected[] = { { 16, 16 }, { 17, 32 }, { 32, 32 }, { 33, 64 } };
    int added = 0;
    for (const auto &[count, capacity] : expected) {
        while (added < count) {
            AddOne(list, added++);
        }
        EXPECT_EQ(list.Count(), count);
        EXPECT_EQ(list.Capacity(), capacity) << "after " << count << " appends";
    }
    // By now the list has grown twice, from 16 to 32 to 64, and the elements added before each
    // growth must still be in place.
    for (int i = 0; i < added; ++i) {
        EXPECT_EQ(ValueAt(list, i), i);
    }
}

TYPED_TEST(LockedListTest, ClearKeepsTheCapacity)
{
    TypeParam &list = this->FList;
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Capacity(), 16);
    // Forty elements take the capacity through 32 to 64, so a Clear that went back to the initial
    // 16 would be noticed.
    for (int i = 0; i < 40; ++i) {
        AddOne(list, i);
    }
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Capacity(), 64);
    AddOne(list, 7);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(ValueAt(list, 0), 7);
    // With the element added above this makes 64, exactly full and not yet grown. The next append,
    // the 65th, has to double the capacity.
    for (int i = 1; i < 64; ++i) {
        AddOne(list, i);
    }
    EXPECT_EQ(list.Capacity(), 64);
    AddOne(list, 64);
    EXPECT_EQ(list.Capacity(), 128);
}

TYPED_TEST(LockedListTest, AReaderHoldingTheLockCanAppendAndGrow)
{
    TypeParam &list = this->FList;
    // The same thread appends while it holds the lock. If Add had to wait for a lock its own
    // thread owns, the test would hang; 17 elements make it grow under the lock too.
    std::lock_guard guard(list.Lock());
    for (int i = 0; i < 17; ++i) {
        AddOne(list, i);
    }
    EXPECT_EQ(list.Capacity(), 32);
}

TYPED_TEST(LockedListTest, ACopyIsASnapshot)
{
    TypeParam &list = this->FList;
    for (int i = 0; i < 20; ++i) {
        AddOne(list, i);
    }
    const auto copy = list.Copy();
    // Appended to the source after the copy was taken, so index 20 is valid there but must be out
    // of range in the copy.
    AddOne(list, 20);
    ASSERT_EQ(copy->Count(), 20);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(ValueAt(*copy, i), i);
    }
    EXPECT_THROW(copy->Item(20), std::out_of_range);
    EXPECT_THROW(copy->Item(-1), std::out_of_range);
}

TEST(Events, ARecordKeepsItsTimesInArgumentOrder)
{
    // Both fractions are exact in binary, so plain equality is enough.
    const TEvent event(45000.25, 45000.5);
    EXPECT_EQ(event.FStartTime, 45000.25);
    EXPECT_EQ(event.FEndTime, 45000.5);
}

TEST(Events, AQueueCopyRefersToTheSameRecordsWithoutOwningThem)
{
    TEventQueue queue;
    queue.Add(std::make_unique<TEvent>(1.0, 2.0));
    TEvent *const record = queue.Item(0);
    {
        const auto copy = queue.Copy();
        EXPECT_EQ(copy->Item(0), record);
        // Emptying and then destroying the copy must not delete the record. If it did, the last
        // check would read freed memory.
        copy->Clear();
    }
    // The copy is gone; the record still belongs to the queue.
    EXPECT_EQ(queue.Item(0)->FEndTime, 2.0);
}

// ---- Sort

struct SortCase
{
    // Becomes part of the generated test name, so it has to be unique and made of letters, digits
    // or underscores.
    const char *name;
    std::vector<double> values;
    std::vector<double> sorted;
};

// The framework finds this overload by argument-dependent lookup and shows the case's name in
// failure messages instead of its raw bytes.
void PrintTo(const SortCase &c, std::ostream *os)
{
    *os << c.name;
}

class SortTest : public testing::TestWithParam<SortCase>
{ };

std::vector<double> SortedContents(const std::vector<double> &values)
{
    TTimeList list;
    for (const double value : values) {
        list.Add(value);
    }
    list.Sort();
    std::vector<double> result;
    for (int i = 0; i < list.Count(); ++i) {
        result.push_back(list.Item(i));
    }
    return result;
}

TEST_P(SortTest, OrdersAscending)
{
    EXPECT_EQ(SortedContents(GetParam().values), GetParam().sorted);
}

// The cases cover no element, one element, duplicates, input already in order or reversed, and
// twenty values, which is past the starting capacity of 16. The lambda names each test after its
// case rather than its index.
INSTANTIATE_TEST_SUITE_P(Events, SortTest,
    testing::Values(SortCase { "Empty", {}, {} }, SortCase { "One", { 5 }, { 5 } },
        SortCase { "ThreeOneTwo", { 3, 1, 2 }, { 1, 2, 3 } },
        SortCase { "TwoTwoOne", { 2, 2, 1 }, { 1, 2, 2 } },
        SortCase { "Ascending", { 1, 2, 3 }, { 1, 2, 3 } },
        SortCase { "Descending", { 5, 4, 3, 2, 1 }, { 1, 2, 3, 4, 5 } },
        SortCase { "MoreThanACapacity",
            { 17, 3, 9, 1, 12, 5, 20, 8, 2, 15, 11, 4, 19, 7, 14, 6, 18, 10, 13, 16 },
            { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20 } }),
    [](const testing::TestParamInfo<SortCase> &info) { return std::string(info.param.name); });

TEST(Events, SortNeverExchangesEqualValues)
{
    // 0.0 and -0.0 compare equal but can be told apart, so they show whether a pair was swapped.
    const std::vector<double> sorted = SortedContents({ 0.0, -0.0, -1.0, -0.0, 0.0 });
    ASSERT_EQ(sorted.size(), 5u);
    EXPECT_EQ(sorted[0], -1.0);
    // Only -1 changed places (with the first 0.0); a stable sort would give 0, -0, -0, 0.
    const bool negative[] = { std::signbit(sorted[1]), std::signbit(sorted[2]),
        std::signbit(sorted[3]), std::signbit(sorted[4]) };
    // Comparing values cannot tell the zeros apart, hence the sign bits. Exchanging the first and
    // third of 0, -0, -1, -0, 0 gives -1, -0, 0, -0, 0, whose signs after the -1 are true, false,
    // true, false.
    EXPECT_EQ(std::vector<bool>(negative, negative + 4),
        (std::vector<bool> { true, false, true, false }));
}

// ---- Cursors

// One set of cursor tests for the three kinds of list.
struct QueueKind
{
    using TList = TEventQueue;
    using TCursor = TEventQueueEnumerator;
    static void Add(TList &list, double value) { list.Add(std::make_unique<TEvent>(value, value)); }
    static double Value(const TCursor &cursor)
    {
        // A null record reads as 0.0, so a cursor that wrongly stands nowhere fails the comparison
        // instead of crashing the test.
        return cursor.Current() ? cursor.Current()->FStartTime : 0.0;
    }
    static bool IsNone(const TCursor &cursor) { return cursor.Current() == nullptr; }
};
struct TimeListKind
{
    using TList = TTimeList;
    using TCursor = TTimeListEnumerator;
    static void Add(TList &list, double value) { list.Add(value); }
    static double Value(const TCursor &cursor) { return cursor.Current(); }
    // The number cursors return 0.0 when there is no element, so a stored 0.0 would look the same;
    // the cursor tests store other values.
    static bool IsNone(const TCursor &cursor) { return cursor.Current() == 0.0; }
};
struct DoubleListKind
{
    using TList = TListOfDouble;
    using TCursor = TListOfDoubleIterator;
    static void Add(TList &list, double value) { list.Add(value); }
    static double Value(const TCursor &cursor) { return cursor.Current(); }
    static bool IsNone(const TCursor &cursor) { return cursor.Current() == 0.0; }
};

template<class TKind> class CursorTest : public testing::Test
{
protected:
    typename TKind::TList FList;
};

using CursorKinds = testing::Types<QueueKind, TimeListKind, DoubleListKind>;
TYPED_TEST_SUITE(CursorTest, CursorKinds);

TYPED_TEST(CursorTest, OnAnEmptyListThereIsNoElement)
{
    typename TypeParam::TCursor cursor(this->FList);
    EXPECT_FALSE(cursor.IsValid());
    EXPECT_TRUE(TypeParam::IsNone(cursor));
    EXPECT_FALSE(cursor.MoveNext());
    EXPECT_TRUE(TypeParam::IsNone(cursor));
}

TYPED_TEST(CursorTest, WalksThreeElementsAndAgainAfterReset)
{
    for (const double value : { 10.5, 20.5, 30.5 }) {
        TypeParam::Add(this->FList, value);
    }
    // A new cursor stands before the first element, so it has nothing to give until MoveNext is
    // called.
    typename TypeParam::TCursor cursor(this->FList);
    EXPECT_FALSE(cursor.IsValid());
    EXPECT_TRUE(TypeParam::IsNone(cursor));
    // The second pass succeeds only if Reset takes the cursor from past the end back to before the
    // first element.
    for (int pass = 0; pass < 2; ++pass) {
        for (const double value : { 10.5, 20.5, 30.5 }) {
            EXPECT_TRUE(cursor.MoveNext());
            EXPECT_TRUE(cursor.IsValid());
            EXPECT_EQ(TypeParam::Value(cursor), value);
        }
        EXPECT_FALSE(cursor.MoveNext());
        EXPECT_FALSE(cursor.IsValid());
        EXPECT_TRUE(TypeParam::IsNone(cursor));
        // Asking again at the end must neither move on nor start over.
        EXPECT_FALSE(cursor.MoveNext());
        EXPECT_FALSE(cursor.MoveNext());
        cursor.Reset();
        EXPECT_FALSE(cursor.IsValid());
    }
}

TYPED_TEST(CursorTest, ReadsTheCountAtEachCall)
{
    // Made while the list is still empty: a cursor that remembered the count from its construction
    // would miss the element added next.
    typename TypeParam::TCursor cursor(this->FList);
    TypeParam::Add(this->FList, 1.5);
    EXPECT_TRUE(cursor.MoveNext());
    EXPECT_EQ(TypeParam::Value(cursor), 1.5);
    EXPECT_FALSE(cursor.MoveNext());
}

// ---- A writer appending while the reader copies

TEST(Events, CopiesTakenWhileAWriterAppendsAreConsistentSnapshots)
{
    constexpr int Appends = 5000;
    TEventQueue queue;
    TTimeList times;
    // Each round appends to the queue and then to the times as two separate steps, so the reader
    // may see different counts in the two lists and tracks them apart.
    std::thread writer([&]() {
        for (int i = 0; i < Appends; ++i) {
            queue.Add(std::make_unique<TEvent>(i, i + 0.5));
            times.Add(i);
        }
    });

    int lastQueueCount = 0;
    int lastTimesCount = 0;
    while (lastQueueCount < Appends || lastTimesCount < Appends) {
        const auto queueCopy = queue.Copy();
        const auto timesCopy = times.Copy();
        // The writer only appends, so a later copy can never be shorter than an earlier one.
        EXPECT_GE(queueCopy->Count(), lastQueueCount);
        EXPECT_GE(timesCopy->Count(), lastTimesCount);
        lastQueueCount = queueCopy->Count();
        lastTimesCount = timesCopy->Count();

        // Element i starts at i and ends at i + 0.5, so a gap, a repeat or a half-written element
        // breaks the count kept here.
        int expected = 0;
        TEventQueueEnumerator events(*queueCopy);
        while (events.MoveNext()) {
            ASSERT_EQ(events.Current()->FStartTime, expected);
            ASSERT_EQ(events.Current()->FEndTime, expected + 0.5);
            ++expected;
        }
        ASSERT_EQ(expected, lastQueueCount);

        // The other way: walk the live list while holding its lock.
        std::lock_guard guard(times.Lock());
        // The guard covers the whole walk, so the writer cannot append to the times in the middle
        // of it. It is released at the end of each round, which lets the writer go on.
        TTimeListEnumerator moments(times);
        expected = 0;
        while (moments.MoveNext()) {
            ASSERT_EQ(moments.Current(), expected);
            ++expected;
        }
        // At least, not exactly: the writer may have appended between the copy and the taking of
        // the lock.
        EXPECT_GE(expected, lastTimesCount);
    }
    writer.join();
    EXPECT_EQ(queue.Count(), Appends);
    EXPECT_EQ(times.Count(), Appends);
}

} // namespace
