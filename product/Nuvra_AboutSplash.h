#pragma once

#include "common/ProductInfo.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace nuvra
{

/** A translucent dark panel with the product's version in large type. A
    click anywhere on it hides it. The editor builds and places it hidden;
    whatever shows it calls setVisible (true). */
class Nuvra_AboutSplash : public juce::Component
{
public:
    /** The product info must outlive the splash. */
    explicit Nuvra_AboutSplash (halcyra::ProductInfo& info);
    ~Nuvra_AboutSplash() override;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    halcyra::ProductInfo& productInfo;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Nuvra_AboutSplash)
};

} // namespace nuvra
