// Analysis of the stored impulse: trim range, early/late split and the
// decay points of its backward-integrated energy.
#include "engine/CConvolver.h"

#include "engine/CImpulseAnalysis.h"

int CConvolver::AnalyzeImpulseResponse(int numChannels)
{
    CImpulseAnalysis analysis;
    if (analysis.Analyze(m_ppfIR, numChannels, m_iIRLength, m_fHostRate, m_fThreshold, m_fThresholdSet) !=
        kQuorinNoError)
        return kQuorinOutOfMemory;

    m_iDecay5dB = analysis.GetDecay5dB();
    m_iDecay35dB = analysis.GetDecay35dB();
    m_iTrimStart = analysis.GetTrimStart();
    m_iTrimEnd = analysis.GetTrimEnd();
    m_iSplit = analysis.GetSplit();
    return kQuorinNoError;
}
