#pragma once

#include "Nuvra_LookAndFeel.h"

namespace nuvra
{

/** One Nuvra_LookAndFeel shared by every open editor window of the process.

    Each window holds one of these. The first holder creates the
    look-and-feel; every new holder installs it as JUCE's default, so the
    popups and message boxes of every open editor keep the editor's look.
    Closing one window keeps the default while another is open; the last
    holder puts JUCE's own look back in force before the shared object goes.
    Message thread only. */
class SharedEditorLookAndFeel
{
public:
    SharedEditorLookAndFeel();
    ~SharedEditorLookAndFeel();

    Nuvra_LookAndFeel& get() const noexcept;

private:
    class Shared;
    juce::SharedResourcePointer<Shared> shared;

    JUCE_DECLARE_NON_COPYABLE (SharedEditorLookAndFeel)
};

} // namespace nuvra
