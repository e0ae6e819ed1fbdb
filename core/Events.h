#pragma once
// What the threads hand each other about a run: the records of the occultations that happened and
// the lists of fixation moments, each list under its own lock, and the cursors that walk them.

#include "platform/Clock.h"
#include "platform/CriticalSection.h"

#include <concepts>
#include <cstdint>
#include <memory>
#include <vector>

//! One simulated occultation. Complete before it is published and never changed afterwards, so
//! a reader reads both times without a lock.
class TEvent
{
public:
    TEvent(TDateTime AStartTime, TDateTime AEndTime);

    const TDateTime FStartTime;
    const TDateTime FEndTime;
};

//! How the queue holds its records. The queue owns them; a copy refers to the same records and
//! owns none.
//!
//! Clear and the destructor release the records they drop. That is safe because the only copies
//! live inside one computation on the user-interface thread, which is also the only thread that
//! clears or destroys the queue: no copy is alive then.
struct TEventSlots
{
    // Deletes the record only in the queue that owns it.
    struct TRecordRelease
    {
        bool FOwner = true;
        void operator()(TEvent *AEvent) const
        {
            if (FOwner) {
                std::default_delete<TEvent>()(AEvent);
            }
        }
    };
    using TSlot = std::unique_ptr<TEvent, TRecordRelease>;
    using TInput = std::unique_ptr<TEvent>;
    using TValue = TEvent *;

    static TSlot Own(TInput AEvent) { return TSlot(AEvent.release(), TRecordRelease { true }); }
    static TSlot Refer(const TSlot &ASlot) { return TSlot(ASlot.get(), TRecordRelease { false }); }
    static TValue View(const TSlot &ASlot) { return ASlot.get(); }
};

//! How the time list holds its moments: as plain values.
struct TTimeSlots
{
    using TSlot = TDateTime;
    using TInput = TDateTime;
    using TValue = TDateTime;

    static TSlot Own(TInput ATime) { return ATime; }
    static TSlot Refer(const TSlot &ASlot) { return ASlot; }
    static TValue View(const TSlot &ASlot) { return ASlot; }
};

template<class TSlots> class TLockedListEnumerator;

//! Elements in the order of appending, under the list's own lock; TSlots says how a slot holds
//! an element (TEventSlots, TTimeSlots).
template<class TSlots> class TLockedList
{
public:
    using TInput = typename TSlots::TInput;
    using TValue = typename TSlots::TValue;

    TLockedList();
    ~TLockedList();
    TLockedList(const TLockedList &) = delete;
    TLockedList &operator=(const TLockedList &) = delete;

    void Add(TInput AItem);
    //! Empties the list and keeps its capacity.
    void Clear();
    //! Ascending, in place. Takes no lock: only for a list that no other thread can reach.
    void Sort() requires std::floating_point<typename TSlots::TSlot>;
    //! A snapshot taken under the lock, for walking while a writer may append.
    std::unique_ptr<TLockedList> Copy() const;

    int32_t Count() const;
    int32_t Capacity() const;
    //! The element at i, 0 <= i < Count(); throws std::out_of_range otherwise.
    TValue Item(int32_t i) const;
    //! Held by Add and Clear; a reader may hold it for a whole walk.
    TCriticalSection &Lock() const { return *FLock; }

private:
    friend class TLockedListEnumerator<TSlots>;

    void Grow();

    std::vector<typename TSlots::TSlot> FItems; // always FCapacity slots; 0 to FCount - 1 in use
    int32_t FCapacity;
    int32_t FCount;
    std::unique_ptr<TCriticalSection> FLock;
};

//! Walks a list from before its first element. Takes no lock: walk a copy, or hold the lock.
template<class TSlots> class TLockedListEnumerator
{
public:
    explicit TLockedListEnumerator(const TLockedList<TSlots> &AList);

    void Reset();
    bool MoveNext();
    bool IsValid() const;
    //! The current element, or nullptr (a record) or 0.0 (a moment) before the first and past
    //! the last.
    typename TSlots::TValue Current() const;

private:
    const TLockedList<TSlots> &FList;
    int32_t FIndex;
};

extern template class TLockedList<TEventSlots>;
extern template class TLockedList<TTimeSlots>;
extern template class TLockedListEnumerator<TEventSlots>;
extern template class TLockedListEnumerator<TTimeSlots>;

using TEventQueue = TLockedList<TEventSlots>;
using TTimeList = TLockedList<TTimeSlots>;
using TEventQueueEnumerator = TLockedListEnumerator<TEventSlots>;
using TTimeListEnumerator = TLockedListEnumerator<TTimeSlots>;
