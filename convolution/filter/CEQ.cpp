#include "filter/CEQ.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace quorin
{
namespace
{
constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;
constexpr float kSqrt2 = 1.4142135f;
// This is ln(10)/20, so exp(gain·kDbToLog) is the amplitude 10^(gain/20); 6 dB gives about 1.995.
constexpr float kDbToLog = 0.05f * 2.3025851f;

// Keeps the recursion away from denormal numbers.
constexpr float kInterleavedOffset = 1e-30f;
// Either offset is added to every output sample, so a silent input settles at a tiny constant
// instead of decaying into denormals.
constexpr float kPlanarOffset = 1e-24f;

// The low-pass passes through above this share of the rate, the high-pass below this one.
constexpr float kLowPassBypassAbove = 0.45f;
// Both thresholds are tested on the requested frequency before any clamping.
constexpr float kHighPassBypassBelow = 0.01f;
// Past half the rate tan(pi f) changes sign and the designs turn unstable.
constexpr float kMinFrequency = 1e-5f;
// Clamp range of the normalised frequency for the modes HasLimitedFrequency names; kLowPass and
// kOnePoleLowPass use the request unclamped.
constexpr float kMaxFrequency = 0.499f;

bool HasLimitedFrequency(int mode)
{
    return mode == CEqIf::kLowShelf || mode == CEqIf::kHighShelf || mode == CEqIf::kPeak ||
           mode == CEqIf::kHighPass || mode == CEqIf::kBandPass;
}
} // namespace

int CEqIf::CreateInstance(CEqIf*& filter, int sampleRate, int channels, _EQ_Modes mode)
{
    // Cleared first so that a failed call leaves no stale pointer behind.
    filter = nullptr;
    CEQ* eq = new (std::nothrow) CEQ(sampleRate, channels, mode);
    if (eq == nullptr)
        return kQuorinOutOfMemory;
    // Init can only fail on allocation, so any error it returns is reported as out of memory.
    if (eq->Init() != kQuorinNoError)
    {
        delete eq;
        return kQuorinOutOfMemory;
    }
    filter = eq;
    return kQuorinNoError;
}

int CEqIf::DestroyInstance(CEqIf*& filter)
{
    if (filter == nullptr)
        return kQuorinInvalidArgument;
    delete filter;
    filter = nullptr;
    return kQuorinNoError;
}

// A negative channel count becomes zero. m_fFrequency can copy m_fAppliedFrequency because the
// header declares the latter first.
CEQ::CEQ(int sampleRate, int channels, _EQ_Modes mode)
    : m_iNumChannels(std::max(channels, 0))
    , m_iMode(mode)
    , m_fSampleRate(static_cast<float>(sampleRate))
    // A high-pass starts at 0 Hz, everything else at half the rate: both bypassed.
    , m_fAppliedFrequency(mode == kHighPass ? 0.0f : 0.5f)
    , m_fFrequency(m_fAppliedFrequency)
{
}

CEQ::~CEQ()
{
    delete[] m_pfX1;
    delete[] m_pfX2;
    delete[] m_pfY1;
    delete[] m_pfY2;
}

// Value-initialised arrays start the history at zero. If one allocation fails, the arrays already
// allocated stay for the destructor to free.
int CEQ::Init()
{
    const std::size_t count = static_cast<std::size_t>(m_iNumChannels);
    m_pfX1 = new (std::nothrow) float[count]();
    m_pfX2 = new (std::nothrow) float[count]();
    m_pfY1 = new (std::nothrow) float[count]();
    m_pfY2 = new (std::nothrow) float[count]();
    if (m_pfX1 == nullptr || m_pfX2 == nullptr || m_pfY1 == nullptr || m_pfY2 == nullptr)
        return kQuorinOutOfMemory;
    return kQuorinNoError;
}

int CEQ::SetFilterParameter(float freqHz, float gainDb, float q)
{
    // Stored normalised, so 1000 Hz at 48000 Hz becomes 0.0208. Nothing is checked here; clamping
    // and bypass are decided in UpdateCoefficients.
    m_fFrequency = freqHz / m_fSampleRate;
    m_fGainDb = gainDb;
    m_fQ = q;
    m_bDirty = 1;
    return kQuorinNoError;
}

int CEQ::GetFilterParameter(float* freqHz, float* gainDb, float* q)
{
    if (freqHz != nullptr)
    {
        // Reports the applied frequency, except that a bypassed high-pass reads as 0 Hz and a
        // bypassed low-pass as half the rate.
        float frequency = m_fAppliedFrequency * m_fSampleRate;
        if (m_bBypass && m_iMode == kHighPass)
            frequency = 0.0f;
        else if (m_bBypass && m_iMode == kLowPass)
            frequency = 0.5f * m_fSampleRate;
        *freqHz = frequency;
    }
    if (gainDb != nullptr)
        *gainDb = m_fAppliedGainDb;
    if (q != nullptr)
        *q = m_fAppliedQ;
    return kQuorinNoError;
}

int CEQ::Reset()
{
    const std::size_t bytes = static_cast<std::size_t>(m_iNumChannels) * sizeof(float);
    std::memset(m_pfX1, 0, bytes);
    std::memset(m_pfX2, 0, bytes);
    std::memset(m_pfY1, 0, bytes);
    std::memset(m_pfY2, 0, bytes);
    return kQuorinNoError;
}

void CEQ::SetCoefficients(float b0, float b1, float b2, float a1, float a2)
{
    // A non-finite set, such as one from a NaN setting, forces bypass and keeps the previous
    // coefficients.
    if (!std::isfinite(b0) || !std::isfinite(b1) || !std::isfinite(b2) || !std::isfinite(a1) || !std::isfinite(a2))
    {
        m_bBypass = 1;
        return;
    }
    m_fB0 = b0;
    m_fB1 = b1;
    m_fB2 = b2;
    // With both signs inverted the recursion only adds terms: y = b0·x + b1·x1 + b2·x2 + A1·y1 +
    // A2·y2.
    m_fA1 = -a1;
    m_fA2 = -a2;
}

void CEQ::UpdateCoefficients()
{
    // requested keeps the unclamped value: it decides the low- and high-pass bypass and becomes
    // the applied frequency, while f only feeds the formulas.
    const float requested = m_fFrequency;
    const float f = HasLimitedFrequency(m_iMode) ? std::min(std::max(requested, kMinFrequency), kMaxFrequency)
                                                 : requested;
    const float gain = m_fGainDb;
    const float q = m_fQ;
    // k = tan(pi·f) is the bilinear-transform prewarp; f = 0.25 gives k = 1 and k2 = 1.
    const float k = std::tan(kPi * f);
    const float k2 = k * k;
    // v is the linear gain and w its inverse, and rootV is sqrt(2v); at 6 dB this gives v ≈ 2, w ≈
    // 0.5 and rootV ≈ 2.
    const float v = std::exp(gain * kDbToLog);
    const float w = 1.0f / v;
    const float rootV = kSqrt2 * std::sqrt(v);
    const float rootW = kSqrt2 * std::sqrt(w);

    switch (m_iMode)
    {
    case kLowShelf:
        m_bBypass = 0;
        // A boost puts v in the numerator and a cut puts w in the denominator, so a cut is the
        // exact inverse of the same boost. At 0 dB the else branch has w = 1, numerator and
        // denominator match, and the filter is unity.
        if (gain > 0.0f)
        {
            const float d = 1.0f + kSqrt2 * k + k2;
            SetCoefficients((1.0f + rootV * k + v * k2) / d, 2.0f * (v * k2 - 1.0f) / d,
                            (1.0f - rootV * k + v * k2) / d, 2.0f * (k2 - 1.0f) / d, (1.0f - kSqrt2 * k + k2) / d);
        }
        else
        {
            const float d = 1.0f + rootW * k + w * k2;
            SetCoefficients((1.0f + kSqrt2 * k + k2) / d, 2.0f * (k2 - 1.0f) / d, (1.0f - kSqrt2 * k + k2) / d,
                            2.0f * (w * k2 - 1.0f) / d, (1.0f - rootW * k + w * k2) / d);
        }
        break;

    case kHighShelf:
        m_bBypass = 0;
        if (gain > 0.0f)
        {
            const float d = 1.0f + kSqrt2 * k + k2;
            SetCoefficients((v + rootV * k + k2) / d, 2.0f * (k2 - v) / d, (v - rootV * k + k2) / d,
                            2.0f * (k2 - 1.0f) / d, (1.0f - kSqrt2 * k + k2) / d);
        }
        else
        {
            // da equals db/w, so normalising the feedback by da gives a0 = 1. The ratio of the two
            // polynomials stays the inverse of the boost with gain 1/w.
            const float inverseRootW = kSqrt2 / std::sqrt(w);
            const float db = w + rootW * k + k2;
            const float da = 1.0f + inverseRootW * k + k2 / w;
            SetCoefficients((1.0f + kSqrt2 * k + k2) / db, 2.0f * (k2 - 1.0f) / db, (1.0f - kSqrt2 * k + k2) / db,
                            2.0f * (k2 / w - 1.0f) / da, (1.0f - inverseRootW * k + k2 / w) / da);
        }
        break;

    case kPeak:
        // Written as !(q > 0) so that a NaN Q is caught as well.
        if (!(q > 0.0f))
        {
            m_bBypass = 1;
            break;
        }
        m_bBypass = 0;
        if (gain > 0.0f)
        {
            const float d = 1.0f + k / q + k2;
            SetCoefficients((1.0f + v * k / q + k2) / d, 2.0f * (k2 - 1.0f) / d, (1.0f - v * k / q + k2) / d,
                            2.0f * (k2 - 1.0f) / d, (1.0f - k / q + k2) / d);
        }
        else
        {
            const float d = 1.0f + w * k / q + k2;
            SetCoefficients((1.0f + k / q + k2) / d, 2.0f * (k2 - 1.0f) / d, (1.0f - k / q + k2) / d,
                            2.0f * (k2 - 1.0f) / d, (1.0f - w * k / q + k2) / d);
        }
        break;

    case kLowPass:
    {
        // Above 0.45 of the rate (21.6 kHz at 48 kHz) the low-pass passes everything, yet its
        // coefficients are still computed and stored.
        m_bBypass = requested > kLowPassBypassAbove ? 1 : 0;
        const float d = 1.0f + kSqrt2 * k + k2;
        SetCoefficients(k2 / d, 2.0f * k2 / d, k2 / d, 2.0f * (k2 - 1.0f) / d, (1.0f - kSqrt2 * k + k2) / d);
        break;
    }

    case kHighPass:
    {
        // At 48 kHz any high-pass request below 480 Hz is bypassed; for example, 20 Hz is 0.00042.
        m_bBypass = requested < kHighPassBypassBelow ? 1 : 0;
        const float d = 1.0f + kSqrt2 * k + k2;
        SetCoefficients(1.0f / d, -2.0f / d, 1.0f / d, 2.0f * (k2 - 1.0f) / d, (1.0f - kSqrt2 * k + k2) / d);
        break;
    }

    case kBandPass:
    {
        // Like the peak, a band-pass without a positive Q passes the signal.
        if (!(q > 0.0f))
        {
            m_bBypass = 1;
            break;
        }
        m_bBypass = 0;
        // This band-pass has a peak gain of 0 dB, with b2 = -b0. For f = 0.25 and q = 1: s = 0.5,
        // b0 = 1/3, a1 ≈ 0 and a2 = 1/3.
        const float omega = kTwoPi * f;
        const float s = std::sin(omega) / (2.0f * q);
        SetCoefficients(s / (1.0f + s), 0.0f, -s / (1.0f + s), -2.0f * std::cos(omega) / (1.0f + s),
                        (1.0f - s) / (1.0f + s));
        break;
    }

    case kOnePoleLowPass:
    {
        m_bBypass = 0;
        const float c = std::cos(kTwoPi * f);
        // p is the smaller root of p² - 2(2 - c)p + 1 = 0, which puts the -3 dB point of y = (1 -
        // p)x + p·y1 at f; it lies in (0, 1]. For f = 0.25: c = 0, p = 2 - √3 ≈ 0.268 and b0 ≈
        // 0.732.
        const float p = (2.0f - c) - std::sqrt((c - 2.0f) * (c - 2.0f) - 1.0f);
        SetCoefficients(1.0f - p, 0.0f, 0.0f, -p, 0.0f);
        break;
    }

    default:
        // An unknown mode stays in its initial, bypassed state.
        m_bDirty = 0;
        return;
    }

    // Only a recognised mode records the values it was computed from; a peak or band-pass bypassed
    // for its Q records them too.
    m_fAppliedFrequency = requested;
    m_fAppliedGainDb = gain;
    m_fAppliedQ = q;
    m_bDirty = 0;
}

void CEQ::FilterChannel(int channel, const float* in, float* out, int frames, int stride, float offset)
{
    // The history is loaded into locals and stored back once, so consecutive calls continue the
    // same recursion across block boundaries.
    float x1 = m_pfX1[channel];
    float x2 = m_pfX2[channel];
    float y1 = m_pfY1[channel];
    float y2 = m_pfY2[channel];
    // stride is the channel count for interleaved data and 1 for planar data; channel 1 of
    // interleaved stereo reads in[1], in[3], and so on.
    const std::size_t step = static_cast<std::size_t>(stride);
    for (std::size_t k = 0, index = 0; k < static_cast<std::size_t>(frames); ++k, index += step)
    {
        const float x = in[index];
        const float y = m_fB0 * x + m_fB1 * x1 + m_fB2 * x2 + m_fA1 * y1 + m_fA2 * y2 + offset;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        out[index] = y;
    }
    m_pfX1[channel] = x1;
    m_pfX2[channel] = x2;
    m_pfY1[channel] = y1;
    m_pfY2[channel] = y2;
}

void CEQ::FilterChannelPair(int first, const float* const* in, float* const* out, int frames, float offset)
{
    // Needs first + 1 below the channel count; Process calls it only for such pairs.
    const int second = first + 1;
    float x1a = m_pfX1[first], x2a = m_pfX2[first], y1a = m_pfY1[first], y2a = m_pfY2[first];
    float x1b = m_pfX1[second], x2b = m_pfX2[second], y1b = m_pfY1[second], y2b = m_pfY2[second];
    const float* inA = in[first];
    const float* inB = in[second];
    float* outA = out[first];
    float* outB = out[second];
    for (int k = 0; k < frames; ++k)
    {
        const float xa = inA[k];
        const float xb = inB[k];
        const float ya = m_fB0 * xa + m_fB1 * x1a + m_fB2 * x2a + m_fA1 * y1a + m_fA2 * y2a + offset;
        const float yb = m_fB0 * xb + m_fB1 * x1b + m_fB2 * x2b + m_fA1 * y1b + m_fA2 * y2b + offset;
        x2a = x1a;
        x1a = xa;
        y2a = y1a;
        y1a = ya;
        x2b = x1b;
        x1b = xb;
        y2b = y1b;
        y1b = yb;
        outA[k] = ya;
        outB[k] = yb;
    }
    m_pfX1[first] = x1a;
    m_pfX2[first] = x2a;
    m_pfY1[first] = y1a;
    m_pfY2[first] = y2a;
    m_pfX1[second] = x1b;
    m_pfX2[second] = x2b;
    m_pfY1[second] = y1b;
    m_pfY2[second] = y2b;
}

int CEQ::Process(const float* in, float* out, int frames)
{
    if (in == nullptr || out == nullptr)
        return kQuorinInvalidArgument;
    // Runs before the bypass test because UpdateCoefficients is what sets m_bBypass.
    if (m_bDirty)
        UpdateCoefficients();
    const int channels = m_iNumChannels;
    if (m_bBypass)
    {
        // memmove copies the frames of all channels in one go and allows overlapping buffers;
        // output in place needs no copy.
        if (in != out && frames > 0)
            std::memmove(out, in, static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels) * sizeof(float));
        return kQuorinNoError;
    }
    // Each channel starts at in + c and steps by the channel count.
    for (int c = 0; c < channels; ++c)
        FilterChannel(c, in + c, out + c, frames, channels, kInterleavedOffset);
    return kQuorinNoError;
}

int CEQ::Process(const float** in, float** out, int frames)
{
    if (in == nullptr || out == nullptr)
        return kQuorinInvalidArgument;
    if (m_bDirty)
        UpdateCoefficients();
    if (m_bBypass)
    {
        for (int c = 0; c < m_iNumChannels && frames > 0; ++c)
            if (in[c] != out[c])
                std::memmove(out[c], in[c], static_cast<std::size_t>(frames) * sizeof(float));
        return kQuorinNoError;
    }
    int c = 0;
    // Pairs come first, then one single channel when the count is odd; with 5 channels that is
    // (0,1), (2,3), then channel 4.
    for (; c + 1 < m_iNumChannels; c += 2)
        FilterChannelPair(c, in, out, frames, kPlanarOffset);
    for (; c < m_iNumChannels; ++c)
        FilterChannel(c, in[c], out[c], frames, 1, kPlanarOffset);
    return kQuorinNoError;
}
} // namespace quorin
