/*
 * Compares and copies the seven atomic fields one at a time, so the loader can tell whether a pass
 * is due and can record what it applied.
 */
#include "ConvolutionSettings.h"

namespace halcyra
{

bool ConvolutionSettings::differsFrom (const ConvolutionSettings& other) const noexcept
{
    // Exact comparison, so any change, however small, counts as a difference.
    return getImpulseDecay() != other.getImpulseDecay()
        || getStretch() != other.getStretch()
        || getPreDelayMs() != other.getPreDelayMs()
        || getLowPassHz() != other.getLowPassHz()
        || getHighPassHz() != other.getHighPassHz()
        || getPitch() != other.getPitch()
        || getReverse() != other.getReverse();
}

// Each field is loaded on its own, so this is not a snapshot; a field written meanwhile will
// differ afterwards and bring on another pass.
void ConvolutionSettings::copyFrom (const ConvolutionSettings& other) noexcept
{
    setImpulseDecay (other.getImpulseDecay());
    setStretch (other.getStretch());
    setPreDelayMs (other.getPreDelayMs());
    setLowPassHz (other.getLowPassHz());
    setHighPassHz (other.getHighPassHz());
    setPitch (other.getPitch());
    setReverse (other.getReverse());
}

} // namespace halcyra
