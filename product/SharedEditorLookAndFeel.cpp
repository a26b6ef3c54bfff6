#include "SharedEditorLookAndFeel.h"

namespace nuvra
{

/** The shared look-and-feel. When the last holder lets go, it first stops
    being the default, so that JUCE holds no reference to it when it is
    destroyed. */
class SharedEditorLookAndFeel::Shared
{
public:
    Shared() = default;

    ~Shared()
    {
        // Someone else's default stays in force.
        if (&juce::LookAndFeel::getDefaultLookAndFeel() == &lookAndFeel)
            juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }

    Nuvra_LookAndFeel lookAndFeel;

private:
    JUCE_DECLARE_NON_COPYABLE (Shared)
};

SharedEditorLookAndFeel::SharedEditorLookAndFeel()
{
    juce::LookAndFeel::setDefaultLookAndFeel (&shared->lookAndFeel);
}

SharedEditorLookAndFeel::~SharedEditorLookAndFeel() = default;

Nuvra_LookAndFeel& SharedEditorLookAndFeel::get() const noexcept
{
    return shared->lookAndFeel;
}

} // namespace nuvra
