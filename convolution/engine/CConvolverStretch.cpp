// The stretching stage. A long impulse is cut into segments that are
// stretched independently, side by side, each from a short run-in before its
// start, and joined with short crossfades. The cut depends on the impulse
// length and the rate only, never on the number of threads, so the result is
// the same on every machine.
#include "engine/CConvolver.h"
#include "engine/quorinStageFlags.h"

#include "vecf/vecLib.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr float kHalfPi = 1.5707964f;
// Input seconds per segment, and at most this many segments per part: fewer
// segments cost less run-in, more let more threads share the work.
constexpr float kSegmentSeconds = 0.5f;
constexpr int kMaxSegments = 16;
constexpr int kMaxJobs = 2 * kMaxSegments;

// The library's analysis window at this rate, doubled: input a segment's
// run starts before the segment, so that its output is settled where it is
// kept.
long RunInFrames(float rate)
{
    long window = 2048;
    while (static_cast<float>(window) * 48000.0f < 2048.0f * rate)
        window *= 2;
    return 2 * window;
}
} // namespace

// One run of the kit over input [inFrom, inTo). The kit's first output frame
// is output frame outBase of the part; frames [keepFrom, keepTo) go into the
// set, frames [leadFrom, keepFrom) into `lead` for the crossfade with the
// segment before.
struct CConvolver::StretchJob
{
    float** dst = nullptr;
    const float* const* src = nullptr;
    float stretch = 1.0f;
    float pitch = 1.0f;
    long inFrom = 0;
    long inTo = 0;
    long outBase = 0;
    long leadFrom = 0;
    long keepFrom = 0;
    long keepTo = 0;
    float* lead = nullptr;
    int result = kQuorinNoError;
};

struct CConvolver::StretchPlan
{
    CConvolver* engine = nullptr;
    StretchJob jobs[kMaxJobs];
    int numJobs = 0;
    int numLanes = 1;
    float* scratch = nullptr;  // kStretchBlock frames per channel and lane
};

bool CConvolver::PlanStretchSegments(StretchPlan& plan, float** dst, const float* const* src, float stretch,
                                     float pitch)
{
    const long length = m_iAdaptedLength;
    const long segmentFrames = std::max(1L, static_cast<long>(kSegmentSeconds * m_fHostRate));
    const int numSegments = static_cast<int>(std::min<long>(std::max(length / segmentFrames, 1L), kMaxSegments));
    if (plan.numJobs + numSegments > kMaxJobs)
        return false;
    const long runIn = RunInFrames(m_fHostRate);
    const auto boundary = [&](int k) { return length * k / numSegments; };
    const auto outFrame = [&](long input) { return static_cast<long>(std::lround(static_cast<double>(input) * stretch)); };
    for (int k = 0; k < numSegments; ++k)
    {
        StretchJob& job = plan.jobs[plan.numJobs++];
        job.dst = dst;
        job.src = src;
        job.stretch = stretch;
        job.pitch = pitch;
        job.inFrom = k == 0 ? 0 : std::max(0L, boundary(k) - runIn);
        // Real input after a segment's end settles its last kept frames; the
        // run stops as soon as they are out.
        job.inTo = length;
        job.outBase = outFrame(job.inFrom);
        job.keepFrom = k == 0 ? 0 : outFrame(boundary(k));
        job.keepTo = k == numSegments - 1 ? m_iWorkLength : std::min<long>(outFrame(boundary(k + 1)), m_iWorkLength);
        // The second half of the run-in's output is crossfaded, the first dropped.
        job.leadFrom = job.keepFrom - (job.keepFrom - job.outBase) / 2;
    }
    return true;
}

int CConvolver::RunStretchJob(StretchJob& job, CTimeStretchMCIf* kit, float* scratch)
{
    const int numChannels = m_iNumIRChannels;
    const long workLength = m_iWorkLength;
    float* outputs[kMaxIRChannels] = {};
    for (int channel = 0; channel < numChannels; ++channel)
        outputs[channel] = scratch + static_cast<long>(channel) * kStretchBlock;
    long block = 0;
    // Puts one kit block where it belongs; true once nothing more is kept.
    const auto place = [&]() {
        const long first = job.outBase + block * kStretchBlock;
        ++block;
        const long keepFrom = std::max(first, job.keepFrom);
        const long keepTo = std::min(first + kStretchBlock, job.keepTo);
        const long leadFrom = std::max(first, job.leadFrom);
        const long leadTo = std::min(first + kStretchBlock, job.keepFrom);
        for (int channel = 0; channel < numChannels; ++channel)
        {
            if (keepTo > keepFrom)
                std::memcpy(job.dst[channel] + keepFrom, outputs[channel] + (keepFrom - first),
                            static_cast<std::size_t>(keepTo - keepFrom) * sizeof(float));
            if (leadTo > leadFrom)
            {
                const long leadLength = job.keepFrom - job.leadFrom;
                std::memcpy(job.lead + channel * leadLength + (leadFrom - job.leadFrom),
                            outputs[channel] + (leadFrom - first),
                            static_cast<std::size_t>(leadTo - leadFrom) * sizeof(float));
            }
        }
        return first + kStretchBlock >= job.keepTo;
    };

    // Any failure of the kit fails the preparation; the kit is left reset.
    float stretch = job.stretch;
    int result = kit->SetStretchQPitchFactor(stretch, job.pitch, false);
    const float* inputs[kMaxIRChannels] = {};
    int frames = result == kQuorinNoError ? kit->GetFramesNeeded() : 0;
    long consumed = job.inFrom;
    bool complete = false;
    if (result == kQuorinNoError && frames < 1)
        result = kQuorinOutOfMemory;
    while (result == kQuorinNoError && !complete && consumed + frames < job.inTo)
    {
        for (int channel = 0; channel < numChannels; ++channel)
            inputs[channel] = job.src[channel] + consumed;
        result = kit->ProcessData(inputs, frames, outputs);
        complete = place();
        consumed += frames;
        frames = kit->GetFramesNeeded();
        if (result == kQuorinNoError && frames < 1)
            result = kQuorinOutOfMemory;
    }

    // The last input block: the rest of the run followed by zeros.
    if (result == kQuorinNoError && !complete)
    {
        float* lastBlock = vecfMalloc(static_cast<std::size_t>(frames) * static_cast<std::size_t>(numChannels));
        if (lastBlock == nullptr)
        {
            result = kQuorinOutOfMemory;
        }
        else
        {
            const long rest = job.inTo - consumed;
            for (int channel = 0; channel < numChannels; ++channel)
            {
                float* samples = lastBlock + static_cast<long>(channel) * frames;
                if (rest > 0)
                    std::memcpy(samples, job.src[channel] + consumed, static_cast<std::size_t>(rest) * sizeof(float));
                vecfSetZero(samples + rest, static_cast<std::size_t>(frames - rest));
                inputs[channel] = samples;
            }
            result = kit->ProcessData(inputs, frames, outputs);
            complete = place();
            vecfFree(lastBlock);
        }
    }

    // Flush until the kit has nothing more or nothing more is kept, and at
    // most for a bounded number of further calls.
    const long maxBlocks = (workLength + kStretchBlock - 1) / kStretchBlock + 4L * workLength / kStretchBlock;
    while (result == kQuorinNoError && !complete && block < maxBlocks)
    {
        const int flushed = kit->ProcessData(nullptr, 0, outputs);
        if (flushed == CTimeStretchMCIf::kFlushComplete)
            break;
        result = flushed;
        complete = place();
    }

    if (kit->Reset() != kQuorinNoError && result == kQuorinNoError)
        result = kQuorinOutOfMemory;
    return result == kQuorinNoError ? kQuorinNoError : kQuorinOutOfMemory;
}

void CConvolver::RunStretchLane(void* context, int lane)
{
    StretchPlan& plan = *static_cast<StretchPlan*>(context);
    CConvolver& engine = *plan.engine;
    // Each lane makes its kit on its own thread, so the kits are made side
    // by side.
    CTimeStretchMCIf*& kit = lane == 0 ? engine.m_pStretcher : engine.m_apLaneStretchers[lane];
    const bool made = kit != nullptr || CTimeStretchMCIf::CreateInstance(kit, kStretchBlock, engine.m_iNumIRChannels,
                                                                         engine.m_fHostRate,
                                                                         CTimeStretchMCIf::kModeRealtime) == kQuorinNoError;
    float* scratch = plan.scratch + static_cast<long>(lane) * kStretchBlock * engine.m_iNumIRChannels;
    for (int index = lane; index < plan.numJobs; index += plan.numLanes)
        plan.jobs[index].result = made ? engine.RunStretchJob(plan.jobs[index], kit, scratch) : kQuorinOutOfMemory;
}

int CConvolver::RunStretchPlan(StretchPlan& plan)
{
    const int numChannels = m_iNumIRChannels;

    // A lane per thread, each with a kit of its own.
    const int threads = m_pWorkers != nullptr ? m_pWorkers->GetNumThreads() : 1;
    plan.engine = this;
    plan.numLanes = std::max(1, std::min(threads, plan.numJobs));

    long leadTotal = 0;
    for (int index = 0; index < plan.numJobs; ++index)
        leadTotal += plan.jobs[index].keepFrom - plan.jobs[index].leadFrom;
    const long scratchLength = static_cast<long>(plan.numLanes) * kStretchBlock * numChannels;
    plan.scratch = vecfMalloc(static_cast<std::size_t>(scratchLength + leadTotal * numChannels));
    if (plan.scratch == nullptr)
    {
        DestroyStretchers();
        return kQuorinOutOfMemory;
    }
    float* lead = plan.scratch + scratchLength;
    for (int index = 0; index < plan.numJobs; ++index)
    {
        plan.jobs[index].lead = lead;
        lead += (plan.jobs[index].keepFrom - plan.jobs[index].leadFrom) * numChannels;
    }

    if (m_pWorkers != nullptr && plan.numLanes > 1)
        m_pWorkers->Run(plan.numLanes, &CConvolver::RunStretchLane, &plan);
    else
        RunStretchLane(&plan, 0);
    m_iPreparationThreads = std::max(m_iPreparationThreads, plan.numLanes);
    DestroyStretchers();
    ReleaseFreedHeap();

    int result = kQuorinNoError;
    for (int index = 0; index < plan.numJobs; ++index)
        if (plan.jobs[index].result != kQuorinNoError)
            result = kQuorinOutOfMemory;

    // Equal-power crossfades: the two runs' phases are unrelated.
    for (int index = 0; result == kQuorinNoError && index < plan.numJobs; ++index)
    {
        const StretchJob& job = plan.jobs[index];
        const long leadLength = job.keepFrom - job.leadFrom;
        for (int channel = 0; channel < numChannels; ++channel)
            for (long i = 0; i < leadLength && job.leadFrom + i < m_iWorkLength; ++i)
            {
                const float angle = kHalfPi * (static_cast<float>(i) + 0.5f) / static_cast<float>(leadLength);
                float& sample = job.dst[channel][job.leadFrom + i];
                sample = sample * std::cos(angle) + job.lead[channel * leadLength + i] * std::sin(angle);
            }
    }
    vecfFree(plan.scratch);
    plan.scratch = nullptr;
    return result;
}

int CConvolver::ApplyTimeStretching(float** dst, const float* const* src, float stretch, float pitch)
{
    return ApplyTimeStretchingToParts(dst, nullptr, src, stretch, pitch, stretch, pitch);
}

int CConvolver::ApplyTimeStretchingToParts(float** early, float** late, const float* const* src, float earlyStretch,
                                           float earlyPitch, float lateStretch, float latePitch)
{
    const int length = m_iAdaptedLength;
    const int numChannels = m_iNumIRChannels;
    const bool lateIsEarly = late == nullptr || (lateStretch == earlyStretch && latePitch == earlyPitch);
    float** const sets[2] = {early, lateIsEarly ? nullptr : late};
    const float stretches[2] = {earlyStretch, lateStretch};
    const float pitches[2] = {earlyPitch, latePitch};

    StretchPlan* plan = new (std::nothrow) StretchPlan();
    if (plan == nullptr)
        return kQuorinOutOfMemory;
    for (int part = 0; part < 2; ++part)
    {
        float** dst = sets[part];
        if (dst == nullptr)
            continue;
        // Every set defines all of its m_iWorkLength samples.
        const bool identity = stretches[part] == 1.0f && pitches[part] == 1.0f;
        for (int channel = 0; channel < numChannels; ++channel)
        {
            if (identity)
                std::memcpy(dst[channel], src[channel], static_cast<std::size_t>(length) * sizeof(float));
            vecfSetZero(dst[channel] + (identity ? length : 0),
                        static_cast<std::size_t>(m_iWorkLength - (identity ? length : 0)));
        }
        if (!identity)
            PlanStretchSegments(*plan, dst, src, stretches[part], pitches[part]);
    }
    const int result = plan->numJobs > 0 ? RunStretchPlan(*plan) : kQuorinNoError;
    delete plan;

    // The kit repeats a run exactly after its reset: equal factors give the same set.
    if (result == kQuorinNoError && late != nullptr && lateIsEarly)
        for (int channel = 0; channel < numChannels; ++channel)
            std::memcpy(late[channel], early[channel], static_cast<std::size_t>(m_iWorkLength) * sizeof(float));
    return result;
}

bool CConvolver::StretchedSetsKey::operator==(const StretchedSetsKey& other) const
{
    return start == other.start && end == other.end && reversed == other.reversed &&
           numChannels == other.numChannels && workLength == other.workLength &&
           earlyStretch == other.earlyStretch && earlyPitch == other.earlyPitch &&
           lateStretch == other.lateStretch && latePitch == other.latePitch;
}

int CConvolver::GetStretchedSets(const StretchedSetsKey& key, float** adapted, float**& earlySource,
                                 float**& lateSource)
{
    const bool earlyIdentity = key.earlyStretch == 1.0f && key.earlyPitch == 1.0f;
    const bool lateIdentity = key.lateStretch == 1.0f && key.latePitch == 1.0f;
    const bool lateIsEarly = key.lateStretch == key.earlyStretch && key.latePitch == key.earlyPitch;
    const bool needEarly = !earlyIdentity;
    const bool needLate = !lateIdentity && !lateIsEarly;

    // The kit repeats a run exactly after its reset, so sets made for the
    // same key are what stretching again would give.
    const bool reuse = m_bStretchedSetsValid && key == m_StretchedKey;
    m_bStretchedSetsValid = false;
    if (!needEarly)
        m_StretchedEarly.Release();
    if (!needLate)
        m_StretchedLate.Release();
    if ((needEarly && m_StretchedEarly.Allocate(key.numChannels, key.workLength) != kQuorinNoError) ||
        (needLate && m_StretchedLate.Allocate(key.numChannels, key.workLength) != kQuorinNoError))
    {
        ReleaseStretchedSets();
        return kQuorinOutOfMemory;
    }
    earlySource = needEarly ? m_StretchedEarly.Get() : adapted;
    lateSource = lateIdentity ? adapted : (needLate ? m_StretchedLate.Get() : m_StretchedEarly.Get());

    if (!reuse && (needEarly || needLate))
    {
        const int result =
            ApplyTimeStretchingToParts(needEarly ? earlySource : nullptr, needLate ? lateSource : nullptr, adapted,
                                       key.earlyStretch, key.earlyPitch, key.lateStretch, key.latePitch);
        if (result != kQuorinNoError)
        {
            ReleaseStretchedSets();
            return result;
        }
        ++m_lStretchRuns;
    }
    m_StretchedKey = key;
    m_bStretchedSetsValid = true;
    return kQuorinNoError;
}

CConvolver::StretchedSetsKey CConvolver::MakeStretchedSetsKey() const
{
    StretchedSetsKey key;
    key.start = m_iTrimStart;
    key.end = m_iTrimEnd;
    if (m_bTrimOff)
    {
        // Past both ends by more than the fades, so the whole impulse stays.
        key.start = -static_cast<int>(0.002f * m_fHostRate + 1.5f);
        key.end = static_cast<int>(0.4f * m_fHostRate + 1.5f) + m_iIRLength;
    }
    // Dividing the stretch and multiplying the pitch by the rate ratio takes
    // the impulse to the processing rate.
    const float rateRatio = m_fHostRate / m_fProcRateRequested;
    key.reversed = m_bReverse;
    key.numChannels = m_iNumIRChannels;
    key.workLength = m_iWorkLength;
    key.earlyStretch = m_fERStretch / rateRatio;
    key.earlyPitch = m_fERPitch * rateRatio;
    key.lateStretch = m_fLRStretch / rateRatio;
    key.latePitch = m_fLRPitch * rateRatio;
    return key;
}

bool CConvolver::StretchesBothParts(const StretchedSetsKey& key)
{
    return !(key.earlyStretch == 1.0f && key.earlyPitch == 1.0f) && !(key.lateStretch == 1.0f && key.latePitch == 1.0f);
}

bool CConvolver::NeedsStoredImpulse() const
{
    if ((m_iDirtyFlags & kStageAnalysis) != 0 || !m_bStretchedSetsValid)
        return true;
    const StretchedSetsKey key = MakeStretchedSetsKey();
    return !(key == m_StretchedKey && StretchesBothParts(key));
}

void CConvolver::ReleaseStretchedSets()
{
    m_StretchedEarly.Release();
    m_StretchedLate.Release();
    m_bStretchedSetsValid = false;
}
