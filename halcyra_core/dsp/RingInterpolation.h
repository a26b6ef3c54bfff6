#pragma once

/** Fractional reads from a circular buffer. The position lies in [0, size];
    the neighbours of the integer part wrap around the ring.
*/
struct RingInterpolation
{
    /** 4-point Hermite read. At a whole-sample position it returns that
        sample exactly. */
    static float cubic (const float* ring, int size, float position) noexcept
    {
        const auto at = neighboursOf (size, position);
        const float a = ring[at.before];
        const float b = ring[at.here];
        const float c = ring[at.after];
        const float e = ring[at.afterNext];

        const float c1 = 0.5f * (c - a);
        const float c2 = a - 2.5f * b + 2.0f * c - 0.5f * e;
        const float c3 = 1.5f * (b - c) + 0.5f * (e - a);
        const float f = at.fraction;
        return ((c3 * f + c2) * f + c1) * f + b;
    }

    /** Linear read between the sample before the position and the one at
        it, so it lies one sample later than the cubic read. */
    static float linear (const float* ring, int size, float position) noexcept
    {
        const auto at = neighboursOf (size, position);
        const float a = ring[at.before];
        return a + at.fraction * (ring[at.here] - a);
    }

private:
    struct Neighbours
    {
        int before, here, after, afterNext;
        float fraction;
    };

    static Neighbours neighboursOf (int size, float position) noexcept
    {
        const int k = static_cast<int> (position);
        Neighbours n;
        n.fraction = position - static_cast<float> (k);
        n.before = k <= 0 ? k - 1 + size : k - 1;
        n.here = k >= size ? k - size : k;
        n.after = k + 1 >= size ? k + 1 - size : k + 1;
        n.afterNext = k + 2 >= size ? k + 2 - size : k + 2;
        return n;
    }
};
