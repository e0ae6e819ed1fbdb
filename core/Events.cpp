/*
 * Keeps two growable lists, one of event records and one of time values, and the cursors that step
 * through them. Adding, clearing, copying and indexed reading each hold the list's own lock while
 * they touch the slots and the count. Sorting and the cursors read the slots directly, so their
 * caller has to keep writers out. A cursor starts before the first element, so MoveNext has to
 * come before the first Current.
 */
#include "core/Events.h"

#include <limits>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>

namespace {

constexpr int32_t InitialCapacity = 16;

// A negative i is refused here before the callers cast it to size_t, where it would become a huge
// index. With a count of 0 every i throws.
void CheckIndex(int32_t i, int32_t count)
{
    if (i < 0 || i >= count) {
        throw std::out_of_range("List index out of bounds (" + std::to_string(i) + ")");
    }
}

// Past the end the index keeps counting; it stops short of overflowing.
void Advance(int32_t &index)
{
    // An index held at the maximum still reads as past the end, since no int32_t count is greater.
    if (index < std::numeric_limits<int32_t>::max()) {
        ++index;
    }
}

} // namespace

TEvent::TEvent(TDateTime AStartTime, TDateTime AEndTime)
    : FStartTime(AStartTime), FEndTime(AEndTime)
{ }

// ---- TEventQueue

TEventQueue::TEventQueue()
    : FItems(InitialCapacity),
      FCapacity(InitialCapacity),
      FCount(0),
      FLock(std::make_unique<TCriticalSection>())
{ }

// The guard goes out of scope at the end of this body, before the members are destroyed, so the
// lock is released before FLock frees it.
TEventQueue::~TEventQueue()
{
    std::lock_guard guard(*FLock);
    FItems.clear();
    FItems.shrink_to_fit();
}

void TEventQueue::Add(std::unique_ptr<TEvent> AEvent)
{
    std::lock_guard guard(*FLock);
    // With all 16 initial slots in use, the 17th Add doubles the capacity to 32 before it writes.
    if (FCount >= FCapacity) {
        Grow();
    }
    // The slot takes the pointer together with an owning deleter, replacing whatever deleter it
    // held before.
    FItems[static_cast<size_t>(FCount)] = TRecordSlot(AEvent.release(), TRecordRelease { true });
    ++FCount;
}

void TEventQueue::Grow()
{
    std::lock_guard guard(*FLock); // Add holds it already; the lock is recursive
    FCapacity *= 2;
    FItems.resize(static_cast<size_t>(FCapacity));
}

void TEventQueue::Clear()
{
    std::lock_guard guard(*FLock);
    // Lowering the count alone would keep the records alive until their slots were overwritten.
    // The slots themselves stay for reuse.
    for (int32_t i = 0; i < FCount; ++i) {
        FItems[static_cast<size_t>(i)].reset();
    }
    FCount = 0;
}

std::unique_ptr<TEventQueue> TEventQueue::Copy() const
{
    auto copy = std::make_unique<TEventQueue>();
    std::lock_guard guard(*FLock);
    // The copy takes over the capacity as well, so that its vector length and FCapacity still
    // agree.
    copy->FCapacity = FCapacity;
    copy->FItems.resize(static_cast<size_t>(FCapacity));
    for (int32_t i = 0; i < FCount; ++i) {
        // Only the raw pointer is shared; an owning deleter here would delete the record a second
        // time.
        copy->FItems[static_cast<size_t>(i)]
            = TRecordSlot(FItems[static_cast<size_t>(i)].get(), TRecordRelease { false });
    }
    copy->FCount = FCount;
    return copy;
}

int32_t TEventQueue::Count() const
{
    std::lock_guard guard(*FLock);
    return FCount;
}

int32_t TEventQueue::Capacity() const
{
    std::lock_guard guard(*FLock);
    return FCapacity;
}

TEvent *TEventQueue::Item(int32_t i) const
{
    std::lock_guard guard(*FLock);
    CheckIndex(i, FCount);
    // The lock ends with this call, but the queue still owns the record, so the pointer may be
    // used only until the record is dropped.
    return FItems[static_cast<size_t>(i)].get();
}

// ---- TTimeList

TTimeList::TTimeList()
    : FItems(InitialCapacity),
      FCapacity(InitialCapacity),
      FCount(0),
      FLock(std::make_unique<TCriticalSection>())
{ }

TTimeList::~TTimeList()
{
    std::lock_guard guard(*FLock);
    FItems.clear();
    FItems.shrink_to_fit();
}

void TTimeList::Add(TDateTime ATime)
{
    std::lock_guard guard(*FLock);
    if (FCount >= FCapacity) {
        Grow();
    }
    FItems[static_cast<size_t>(FCount)] = ATime;
    ++FCount;
}

void TTimeList::Grow()
{
    std::lock_guard guard(*FLock); // Add holds it already; the lock is recursive
    FCapacity *= 2;
    FItems.resize(static_cast<size_t>(FCapacity));
}

void TTimeList::Clear()
{
    std::lock_guard guard(*FLock);
    // Plain numbers need no release: the old values stay in their slots, out of reach, until Add
    // overwrites them.
    FCount = 0;
}

void TTimeList::Sort()
{
    // Exchange sort: every pair once, equal values never swapped. The lists sorted here are a
    // few hundred readings at most.
    for (int32_t i = 0; i + 1 < FCount; ++i) {
        // After the pass for i, slot i holds the smallest value from i onwards: 3, 1, 2 becomes 1,
        // 3, 2 and then 1, 2, 3.
        for (int32_t j = i + 1; j < FCount; ++j) {
            TDateTime &left = FItems[static_cast<size_t>(i)];
            TDateTime &right = FItems[static_cast<size_t>(j)];
            if (left > right) {
                std::swap(left, right);
            }
        }
    }
}

std::unique_ptr<TTimeList> TTimeList::Copy() const
{
    auto copy = std::make_unique<TTimeList>();
    std::lock_guard guard(*FLock);
    copy->FCapacity = FCapacity;
    // Copies the unused slots too, which keeps the vector as long as FCapacity.
    copy->FItems.assign(FItems.begin(), FItems.end());
    copy->FCount = FCount;
    return copy;
}

int32_t TTimeList::Count() const
{
    std::lock_guard guard(*FLock);
    return FCount;
}

int32_t TTimeList::Capacity() const
{
    std::lock_guard guard(*FLock);
    return FCapacity;
}

TDateTime TTimeList::Item(int32_t i) const
{
    std::lock_guard guard(*FLock);
    CheckIndex(i, FCount);
    return FItems[static_cast<size_t>(i)];
}

// ---- Cursors

TEventQueueEnumerator::TEventQueueEnumerator(const TEventQueue &AQueue) : FQueue(AQueue), FIndex(-1)
{
    Reset();
}

void TEventQueueEnumerator::Reset()
{
    FIndex = -1;
}

bool TEventQueueEnumerator::MoveNext()
{
    Advance(FIndex);
    return IsValid();
}

bool TEventQueueEnumerator::IsValid() const
{
    // Compares with the live count, so a cursor standing just past the end becomes valid again
    // when a record is appended.
    return FIndex >= 0 && FIndex < FQueue.FCount;
}

TEvent *TEventQueueEnumerator::Current() const
{
    return IsValid() ? FQueue.FItems[static_cast<size_t>(FIndex)].get() : nullptr;
}

TTimeListEnumerator::TTimeListEnumerator(const TTimeList &AList) : FList(AList), FIndex(-1)
{
    Reset();
}

void TTimeListEnumerator::Reset()
{
    FIndex = -1;
}

bool TTimeListEnumerator::MoveNext()
{
    Advance(FIndex);
    return IsValid();
}

bool TTimeListEnumerator::IsValid() const
{
    return FIndex >= 0 && FIndex < FList.FCount;
}

TDateTime TTimeListEnumerator::Current() const
{
    // 0.0 can also be a stored value, so only MoveNext or IsValid tells the end apart.
    return IsValid() ? FList.FItems[static_cast<size_t>(FIndex)] : 0.0;
}
