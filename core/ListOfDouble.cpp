/*
 * Collects doubles in a vector that doubles its length when full, and walks them with an iterator
 * that starts before the first value and takes no lock.
 */
#include "core/ListOfDouble.h"

#include <limits>

namespace {

constexpr int32_t InitialCapacity = 16;

} // namespace

TListOfDouble::TListOfDouble() : FCount(0), FCapacity(InitialCapacity), FItems(InitialCapacity)
{ }

void TListOfDouble::Add(double AValue)
{
    EnsureCapacity();
    FItems[static_cast<size_t>(FCount)] = AValue;
    ++FCount;
}

void TListOfDouble::EnsureCapacity()
{
    // Runs before the write in Add, which would otherwise land past the vector's end: the 17th
    // value takes it from 16 slots to 32.
    if (FCapacity == FCount) {
        FCapacity *= 2;
        FItems.resize(static_cast<size_t>(FCapacity));
    }
}

TListOfDoubleIterator::TListOfDoubleIterator(const TListOfDouble &AList) : FIndex(-1), FList(AList)
{
    Reset();
}

void TListOfDoubleIterator::Reset()
{
    FIndex = -1;
}

bool TListOfDoubleIterator::MoveNext()
{
    // Past the end the index keeps counting; it stops short of overflowing.
    if (FIndex < std::numeric_limits<int32_t>::max()) {
        ++FIndex;
    }
    return IsValid();
}

bool TListOfDoubleIterator::IsValid() const
{
    // Both -1 and an index at or past the count fail, so an empty list has no valid position.
    return FIndex >= 0 && FIndex < FList.Count();
}

double TListOfDoubleIterator::Current() const
{
    return IsValid() ? FList.GetItem(FIndex) : 0.0;
}
