#pragma once

// Preparation stages that are due (bits of CConvolver::m_iDirtyFlags).
enum _QuorinStageFlags_
{
    kStageLengthAdaptation = 0x001,
    kStageReversal = 0x002,
    kStageERStretch = 0x004,
    kStageLRStretch = 0x008,
    kStageERFilter = 0x010,
    kStageLRFilter = 0x020,
    kStageEnvelope = 0x040,
    kStageBlockSize = 0x080,
    kStageMerge = 0x100,
    kStageAnalysis = 0x200
};

// The stages each setting makes due: its own stage and every later one that
// works on its result.
constexpr int kMarksSplitOrCrossfade = kStageMerge | kStageEnvelope;
constexpr int kMarksERFilter = kStageERFilter | kMarksSplitOrCrossfade;
constexpr int kMarksLRFilter = kStageLRFilter | kMarksSplitOrCrossfade;
constexpr int kMarksERStretch = kStageERStretch | kMarksERFilter;
constexpr int kMarksLRStretch = kStageLRStretch | kMarksLRFilter;
constexpr int kMarksProcessingRate = kMarksERStretch | kMarksLRStretch;
constexpr int kMarksReverse = kStageReversal | kMarksProcessingRate;
constexpr int kMarksThreshold = kStageAnalysis | kStageLengthAdaptation | kMarksReverse;
constexpr int kMarksBlockSize = kStageBlockSize | kMarksSplitOrCrossfade;
// A new impulse: every stage (the reversal itself follows the reverse flag).
constexpr int kMarksNewImpulse = (kMarksThreshold | kMarksBlockSize) & ~kStageReversal;
// What every preparation runs whatever was marked: all but the analysis.
constexpr int kMarksEveryPreparation = kMarksNewImpulse & ~kStageAnalysis;

static_assert(kMarksNewImpulse == 0x3fd && kMarksEveryPreparation == 0x1fd, "stage marks");
