/*
 * Implements the growing lists and their cursors once, as templates, and instantiates them for
 * records and for moments. The slot policy decides how an element is stored, so Add takes
 * ownership while Copy builds slots through Refer. List methods other than Sort meet at the
 * recursive lock, whereas a cursor reads the list's fields directly and sees whatever count is
 * current at each step.
 */
#include "core/Events.h"

#include <limits>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>

namespace {

constexpr int32_t InitialCapacity = 16;

void CheckIndex(int32_t i, int32_t count)
{
    if (i < 0 || i >= count) {
        throw std::out_of_range("List index out of bounds (" + std::to_string(i) + ")");
    }
}

// Past the end the index keeps counting; it stops short of overflowing.
void Advance(int32_t &index)
{
    if (index < std::numeric_limits<int32_t>::max()) {
        ++index;
    }
}

} // namespace

TEvent::TEvent(TDateTime AStartTime, TDateTime AEndTime)
    : FStartTime(AStartTime), FEndTime(AEndTime)
{ }

// ---- TLockedList

template<class TSlots>
TLockedList<TSlots>::TLockedList()
    : FItems(InitialCapacity),
      FCapacity(InitialCapacity),
      FCount(0),
      FLock(std::make_unique<TCriticalSection>())
{ }

template<class TSlots> TLockedList<TSlots>::~TLockedList()
{
    // The guard lets go at the end of this body, before the members, and with them the lock
    // itself, are destroyed.
    std::lock_guard guard(*FLock);
    FItems.clear();
    FItems.shrink_to_fit();
}

template<class TSlots> void TLockedList<TSlots>::Add(TInput AItem)
{
    std::lock_guard guard(*FLock);
    // With 16 slots in use, the seventeenth Add doubles the capacity to 32 and then stores at
    // index 16.
    if (FCount >= FCapacity) {
        Grow();
    }
    FItems[static_cast<size_t>(FCount)] = TSlots::Own(std::move(AItem));
    ++FCount;
}

template<class TSlots> void TLockedList<TSlots>::Grow()
{
    std::lock_guard guard(*FLock); // Add holds it already; the lock is recursive
    FCapacity *= 2;
    FItems.resize(static_cast<size_t>(FCapacity));
}

template<class TSlots> void TLockedList<TSlots>::Clear()
{
    std::lock_guard guard(*FLock);
    for (int32_t i = 0; i < FCount; ++i) {
        // An empty slot replaces the old one, which deletes an owned record at once; the vector
        // keeps its size to match FCapacity.
        FItems[static_cast<size_t>(i)] = {};
    }
    FCount = 0;
}

template<class TSlots>
void TLockedList<TSlots>::Sort() requires std::floating_point<typename TSlots::TSlot>
{
    // Exchange sort: every pair once, equal values never swapped. The lists sorted here are a
    // few hundred readings at most.
    for (int32_t i = 0; i + 1 < FCount; ++i) {
        // Each pass leaves the smallest remaining value at i: 3, 1, 2 becomes 1, 3, 2 and then 1,
        // 2, 3.
        for (int32_t j = i + 1; j < FCount; ++j) {
            auto &left = FItems[static_cast<size_t>(i)];
            auto &right = FItems[static_cast<size_t>(j)];
            if (left > right) {
                std::swap(left, right);
            }
        }
    }
}

template<class TSlots> std::unique_ptr<TLockedList<TSlots>> TLockedList<TSlots>::Copy() const
{
    auto copy = std::make_unique<TLockedList>();
    // Only the source needs locking, since no other thread can reach the new list yet.
    std::lock_guard guard(*FLock);
    copy->FCapacity = FCapacity;
    copy->FItems.resize(static_cast<size_t>(FCapacity));
    for (int32_t i = 0; i < FCount; ++i) {
        copy->FItems[static_cast<size_t>(i)] = TSlots::Refer(FItems[static_cast<size_t>(i)]);
    }
    copy->FCount = FCount;
    return copy;
}

template<class TSlots> int32_t TLockedList<TSlots>::Count() const
{
    std::lock_guard guard(*FLock);
    return FCount;
}

template<class TSlots> int32_t TLockedList<TSlots>::Capacity() const
{
    std::lock_guard guard(*FLock);
    return FCapacity;
}

template<class TSlots> auto TLockedList<TSlots>::Item(int32_t i) const -> TValue
{
    std::lock_guard guard(*FLock);
    // Checked under the same lock as the read, so a Clear cannot come between them.
    CheckIndex(i, FCount);
    return TSlots::View(FItems[static_cast<size_t>(i)]);
}

// ---- Cursors

template<class TSlots>
TLockedListEnumerator<TSlots>::TLockedListEnumerator(const TLockedList<TSlots> &AList)
    : FList(AList), FIndex(-1)
{
    Reset();
}

template<class TSlots> void TLockedListEnumerator<TSlots>::Reset()
{
    FIndex = -1;
}

template<class TSlots> bool TLockedListEnumerator<TSlots>::MoveNext()
{
    // The first call goes from -1 to 0 and returns false on an empty list.
    Advance(FIndex);
    return IsValid();
}

template<class TSlots> bool TLockedListEnumerator<TSlots>::IsValid() const
{
    return FIndex >= 0 && FIndex < FList.FCount;
}

template<class TSlots> typename TSlots::TValue TLockedListEnumerator<TSlots>::Current() const
{
    return IsValid() ? TSlots::View(FList.FItems[static_cast<size_t>(FIndex)])
                     : typename TSlots::TValue {};
}

// The member definitions are visible only here, so a new slot policy needs its own pair of
// instantiations; Sort is left out for records by its constraint.
template class TLockedList<TEventSlots>;
template class TLockedList<TTimeSlots>;
template class TLockedListEnumerator<TEventSlots>;
template class TLockedListEnumerator<TTimeSlots>;
