#pragma once
// The program's one random generator. Not thread-safe by design: one thread at a time draws
// from it (the user-interface thread while a model is built, then the trial thread).

#include <cstdint>

//! Seeds the generator from the high-resolution clock; called once at start-up.
void Randomize();
//! Seeds the generator with a fixed value, so that a test sees the same draws every time.
void SetRandSeed(uint32_t seed);

//! A uniform real number in [0, 1).
double Random();
//! A uniform whole number from 0 to n - 1 for n > 0; 0 otherwise.
int32_t Random(int32_t n);
//! A uniform whole number from the lower bound up to, but not including, the higher one
//! (bounds in either order); a itself when a = b. Any two 32-bit bounds work.
int32_t RandomRange(int32_t a, int32_t b);
