#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>

// Pseudo-random values from a seed, the same on every machine, compiler and
// run (the standard library's distributions are not): the lake's splash and
// every generated course come from one of these. normal() goes through the
// maths library's logarithm and cosine.
class SeededSequence {
public:
    explicit SeededSequence(std::uint64_t seed) : m_state(seed) {}

    // Uniform in [0, 1).
    double next()
    {
        std::uint64_t z = (m_state += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        z ^= z >> 31;
        return static_cast<double>(z >> 11) * 0x1.0p-53;
    }

    double between(double low, double high) { return low + (high - low) * next(); }

    // Whole numbers low..high, both included.
    int wholeBetween(int low, int high)
    {
        return low + static_cast<int>(next() * (high - low + 1));
    }

    bool chance(double probability) { return next() < probability; }

    // Normally distributed with mean 0 and standard deviation 1.
    double normal()
    {
        const double u = 1.0 - next(); // (0, 1]: the logarithm stays finite
        const double v = next();
        return std::sqrt(-2.0 * std::log(u)) * std::cos(2.0 * std::numbers::pi * v);
    }

private:
    std::uint64_t m_state;
};
