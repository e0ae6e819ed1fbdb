#pragma once
// Numbers collected for one computation (the statistics of the results pages); no lock.

#include <cstddef>
#include <cstdint>
#include <vector>

class TListOfDouble
{
public:
    TListOfDouble();

    void Add(double AValue);
    int32_t Count() const { return FCount; }
    int32_t Capacity() const { return FCapacity; }
    //! The caller keeps 0 <= AIndex < Count(); nothing is checked.
    double GetItem(int32_t AIndex) const { return FItems[static_cast<size_t>(AIndex)]; }

private:
    void EnsureCapacity();

    int32_t FCount;
    int32_t FCapacity;
    std::vector<double> FItems; // always FCapacity slots; 0 to FCount - 1 are in use
};

//! Walks a list of numbers from before its first value.
class TListOfDoubleIterator
{
public:
    explicit TListOfDoubleIterator(const TListOfDouble &AList);

    void Reset();
    bool MoveNext();
    bool IsValid() const;
    //! The current value, or 0.0 before the first and past the last.
    double Current() const;

private:
    int32_t FIndex;
    const TListOfDouble &FList;
};
