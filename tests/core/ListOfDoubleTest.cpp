/*
 * Checks the plain list of doubles and its iterator with exactly representable values.
 */
#include "core/ListOfDouble.h"

#include <gtest/gtest.h>

namespace {

TEST(ListOfDouble, GrowsFrom16To32AndKeepsItsValues)
{
    TListOfDouble list;
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Capacity(), 16);
    for (int i = 0; i < 16; ++i) {
        list.Add(i * 0.5);
    }
    EXPECT_EQ(list.Capacity(), 16);
    // The seventeenth value finds all 16 places taken, so this append must grow the list without
    // losing what it holds.
    list.Add(100.25);
    EXPECT_EQ(list.Count(), 17);
    EXPECT_EQ(list.Capacity(), 32);
    EXPECT_EQ(list.GetItem(0), 0.0);
    EXPECT_EQ(list.GetItem(15), 7.5);
    EXPECT_EQ(list.GetItem(16), 100.25);
}

TEST(ListOfDouble, AnIteratorOnOneValueGivesItOnce)
{
    TListOfDouble list;
    list.Add(-0.25);
    TListOfDoubleIterator iterator(list);
    EXPECT_TRUE(iterator.MoveNext());
    EXPECT_EQ(iterator.Current(), -0.25);
    EXPECT_FALSE(iterator.MoveNext());
    // Past the end the iterator falls back to 0.0 instead of repeating -0.25.
    EXPECT_EQ(iterator.Current(), 0.0);
}

} // namespace
