// A small linear congruential generator for the page generators: the same numbers on every
// platform. Each generator mixes its seed in its own way (the multiplier and offset), so that the same
// seed draws different pages in different generators.
#pragma once

struct PageRandom {
    unsigned state;
    // The generator started from seed * nMultiplier + nOffset.
    PageRandom(unsigned seed, unsigned nMultiplier, unsigned nOffset)
        : state(seed * nMultiplier + nOffset)
    {
    }
    unsigned Next()
    {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
    int Below(int n) { return n > 0 ? static_cast<int>(Next() % static_cast<unsigned>(n)) : 0; }
};
