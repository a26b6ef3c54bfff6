// Render speed of the two algorithmic reverbs and the phaser at 44.1 kHz in
// stereo blocks of 512 samples, against real time.

#include "dsp/PhaserMono.h"
#include "dsp/Tessival_MatrixReverb.h"
#include "dsp/Tessival_ShimmerReverb.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#if defined(__SSE__)
 #include <pmmintrin.h>
 #include <xmmintrin.h>
#endif

namespace
{

constexpr double sampleRate = 44100.0;
constexpr int blockSize = 512;
constexpr double seconds = 20.0;

// Each seed is mixed before the loop, so seeds 1 and 2 give two different streams, and every run
// feeds the reverbs the same input.
std::vector<float> noiseBlock (unsigned seed)
{
    std::vector<float> block (blockSize);
    unsigned state = seed * 2654435761u + 1u;
    for (auto& x : block)
    {
        state = state * 1664525u + 1013904223u;
        // The top 24 bits of the state, divided by 2^23, lie in [0, 2); less 1 and scaled, the
        // samples lie in [-0.25, 0.25).
        x = 0.25f * (static_cast<float> (state >> 8) / 8388608.0f - 1.0f);
    }
    return block;
}

/** Calls renderStereo (left, right) for `seconds` of audio and prints the cost. */
template <typename RenderStereo>
void measure (const char* name, RenderStereo&& renderStereo)
{
    const auto sourceLeft = noiseBlock (1);
    const auto sourceRight = noiseBlock (2);
    std::vector<float> left (blockSize), right (blockSize);

    // At 20 s and 44.1 kHz this is 882000 / 512 = 1722 whole blocks (the fraction is dropped),
    // about 19.99 s of audio.
    const auto blocks = static_cast<int> (seconds * sampleRate / blockSize);
    const auto start = std::chrono::steady_clock::now();
    for (int b = 0; b < blocks; ++b)
    {
        // The noise is restored before every block because the render works in place; the copy
        // sits inside the timed loop, so its cost is counted in the figures.
        left = sourceLeft;
        right = sourceRight;
        renderStereo (left.data(), right.data());
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;

    // The frame count comes from the whole blocks actually rendered, not from `seconds`, so the
    // ratio to real time matches the work done.
    const double frames = static_cast<double> (blocks) * blockSize;
    std::printf ("%-28s %8.1f ns per stereo frame  %6.2f %% of real time\n", name,
                 elapsed.count() * 1e9 / frames, 100.0 * elapsed.count() / (frames / sampleRate));
}

} // namespace

int main()
{
#if defined(__SSE__)
    // As on the plug-in's audio thread.
    _mm_setcsr (_mm_getcsr() | 0x8040u); // flush-to-zero and denormals-are-zero
#endif

    auto matrix = std::make_unique<halcyra::Tessival_MatrixReverb>();
    matrix->prepare (sampleRate, blockSize);
    matrix->setSize (0.5f);
    matrix->setDecay (0.5f);
    matrix->setDamping (0.2f);
    matrix->setModulationRate (0.23f);
    matrix->setModulationDepth (0.5f);
    measure ("Matrix holder", [&] (float* l, float* r) { matrix->render (l, r, blockSize); });

    auto shimmer = std::make_unique<halcyra::Tessival_ShimmerReverb>();
    shimmer->prepare (sampleRate, blockSize);
    shimmer->setSizeStride (5.0f);
    shimmer->setDecay (0.5f);
    shimmer->setPitchSemitones (7.0f);
    shimmer->setModulationRate (0.23f);
    shimmer->setModulationDepth (0.5f);
    measure ("Shimmer holder", [&] (float* l, float* r) { shimmer->render (l, r, blockSize); });

    // Each channel gets a mono phaser of its own; only the right one is given the spread curve,
    // and the left gets nullptr there.
    auto leftPhaser = std::make_unique<PhaserMono>();
    auto rightPhaser = std::make_unique<PhaserMono>();
    leftPhaser->prepare (sampleRate);
    rightPhaser->prepare (sampleRate);
    const std::vector<float> centre (blockSize, 909.0f), feedback (blockSize, 0.65f), rate (blockSize, 0.23f),
        depth (blockSize, 0.5f), spread (blockSize, 0.25f);
    measure ("Phaser, 8 stages, two", [&] (float* l, float* r)
             {
                 // Input and output are the same buffer, and every control curve is held constant
                 // over the block at the values above.
                 leftPhaser->processBlock (l, centre.data(), feedback.data(), 8, rate.data(), depth.data(), nullptr, l, blockSize);
                 rightPhaser->processBlock (r, centre.data(), feedback.data(), 8, rate.data(), depth.data(), spread.data(), r, blockSize);
             });

    return 0;
}
