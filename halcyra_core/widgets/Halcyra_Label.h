#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace halcyra
{

/** A label preset to the library's font and text colour, centred. */
class Halcyra_Label : public juce::Label
{
public:
    Halcyra_Label();
    ~Halcyra_Label() override = default;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Halcyra_Label)
};

} // namespace halcyra
