#pragma once
// What the threads hand each other about a run: the records of the occultations that happened and
// the lists of fixation moments, each list under its own lock, and the cursors that walk them.

#include "platform/Clock.h"
#include "platform/CriticalSection.h"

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

//! The occultation records in the order of appending, under the queue's own lock. The queue owns
//! its records; a copy refers to the same records and owns none.
//!
//! Clear and the destructor release the records they drop. That is safe because the only copies
//! live inside one computation on the user-interface thread, which is also the only thread that
//! clears or destroys the queue: no copy is alive then.
class TEventQueue
{
public:
    TEventQueue();
    ~TEventQueue();
    TEventQueue(const TEventQueue &) = delete;
    TEventQueue &operator=(const TEventQueue &) = delete;

    void Add(std::unique_ptr<TEvent> AEvent);
    void Clear();
    //! A snapshot taken under the lock, for walking while a writer may append.
    std::unique_ptr<TEventQueue> Copy() const;

    int32_t Count() const;
    int32_t Capacity() const;
    //! The record at i, 0 <= i < Count(); throws std::out_of_range otherwise.
    TEvent *Item(int32_t i) const;
    //! Held by Add and Clear; a reader may hold it for a whole walk.
    TCriticalSection &Lock() const { return *FLock; }

private:
    friend class TEventQueueEnumerator;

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
    using TRecordSlot = std::unique_ptr<TEvent, TRecordRelease>;

    void Grow();

    std::vector<TRecordSlot> FItems; // always FCapacity slots; 0 to FCount - 1 are in use
    int32_t FCapacity;
    int32_t FCount;
    std::unique_ptr<TCriticalSection> FLock;
};

//! Moments in the order of appending, under the list's own lock; Sort orders them ascending.
class TTimeList
{
public:
    TTimeList();
    ~TTimeList();
    TTimeList(const TTimeList &) = delete;
    TTimeList &operator=(const TTimeList &) = delete;

    void Add(TDateTime ATime);
    void Clear();
    //! Ascending, in place. Takes no lock: only for a list that no other thread can reach.
    void Sort();
    //! A snapshot taken under the lock, for walking while a writer may append.
    std::unique_ptr<TTimeList> Copy() const;

    int32_t Count() const;
    int32_t Capacity() const;
    //! The moment at i, 0 <= i < Count(); throws std::out_of_range otherwise.
    TDateTime Item(int32_t i) const;
    TCriticalSection &Lock() const { return *FLock; }

private:
    friend class TTimeListEnumerator;

    void Grow();

    std::vector<TDateTime> FItems; // always FCapacity slots; 0 to FCount - 1 are in use
    int32_t FCapacity;
    int32_t FCount;
    std::unique_ptr<TCriticalSection> FLock;
};

//! Walks a queue from before its first record. Takes no lock: walk a copy, or hold the lock.
class TEventQueueEnumerator
{
public:
    explicit TEventQueueEnumerator(const TEventQueue &AQueue);

    void Reset();
    bool MoveNext();
    bool IsValid() const;
    //! The current record, or nullptr before the first and past the last.
    TEvent *Current() const;

private:
    const TEventQueue &FQueue;
    int32_t FIndex;
};

//! Walks a time list from before its first moment. Takes no lock: walk a copy, or hold the lock.
class TTimeListEnumerator
{
public:
    explicit TTimeListEnumerator(const TTimeList &AList);

    void Reset();
    bool MoveNext();
    bool IsValid() const;
    //! The current moment, or 0.0 before the first and past the last.
    TDateTime Current() const;

private:
    const TTimeList &FList;
    int32_t FIndex;
};
