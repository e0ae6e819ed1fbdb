#include "platform/Random.h"

#include <chrono>

namespace {

//! xoshiro256**, seeded through splitmix64: fast, and good enough for scenes and waits.
class TGenerator
{
public:
    TGenerator() { Seed(0); }

    void Seed(uint64_t seed)
    {
        for (uint64_t &word : FState) {
            seed += 0x9E3779B97F4A7C15u;
            uint64_t z = seed;
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
            word = z ^ (z >> 31);
        }
    }

    uint64_t Next()
    {
        const uint64_t result = RotateLeft(FState[1] * 5, 7) * 9;
        const uint64_t t = FState[1] << 17;
        FState[2] ^= FState[0];
        FState[3] ^= FState[1];
        FState[1] ^= FState[2];
        FState[0] ^= FState[3];
        FState[2] ^= t;
        FState[3] = RotateLeft(FState[3], 45);
        return result;
    }

    //! Uniform in [0, n) for 0 < n <= 2^32, without modulo bias.
    uint64_t Below(uint64_t n)
    {
        // Multiply-shift on 32 random bits, rejecting the few values that would favour some
        // results (Lemire's method).
        uint64_t product = (Next() >> 32) * n;
        auto low = static_cast<uint32_t>(product);
        if (low < n) {
            const auto threshold = static_cast<uint32_t>((uint64_t(1) << 32) % n);
            while (low < threshold) {
                product = (Next() >> 32) * n;
                low = static_cast<uint32_t>(product);
            }
        }
        return product >> 32;
    }

private:
    static uint64_t RotateLeft(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

    uint64_t FState[4];
};

TGenerator Generator;

} // namespace

void Randomize()
{
    const auto ticks = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    Generator.Seed(static_cast<uint64_t>(ticks));
}

void SetRandSeed(uint32_t seed)
{
    Generator.Seed(seed);
}

double Random()
{
    // The top 53 bits fill a double's mantissa exactly.
    return static_cast<double>(Generator.Next() >> 11) * 0x1.0p-53;
}

int32_t Random(int32_t n)
{
    if (n <= 0)
        return 0;
    return static_cast<int32_t>(Generator.Below(static_cast<uint64_t>(n)));
}

int32_t RandomRange(int32_t a, int32_t b)
{
    const int64_t low = a < b ? a : b;
    const int64_t high = a < b ? b : a;
    if (low == high)
        return a;
    // The span of two 32-bit bounds needs up to 32 bits unsigned: form it in 64 bits.
    return static_cast<int32_t>(low + static_cast<int64_t>(Generator.Below(uint64_t(high - low))));
}
