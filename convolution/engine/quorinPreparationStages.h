#pragma once

// Stages of an impulse preparation, in the order of the engine's timing record.
enum _QuorinPreparationStage_
{
    kPreparationAnalysis = 0,
    kPreparationLengthAdaptation,
    kPreparationEarlyStretch,
    kPreparationLateStretch,
    kPreparationFiltering,
    kPreparationBlockSizeAndLayout,
    kPreparationMerge,
    kPreparationEnvelope,
    kPreparationSpectra,
    kNumPreparationStages
};
