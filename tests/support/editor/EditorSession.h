#pragma once

#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "editor/RawParameter.h"

#include <memory>

namespace nuvra::test
{

/** The real processor with its editor window opened and closed as a host
    does: through createEditorIfNeeded, and told before the window goes. */
class EditorSession
{
public:
    EditorSession() = default;
    ~EditorSession() { close(); }

    HalcyraNuvraAudioProcessorEditor& open()
    {
        close();
        window.reset (dynamic_cast<HalcyraNuvraAudioProcessorEditor*> (processor.createEditorIfNeeded()));
        jassert (window != nullptr);
        return *window;
    }

    /** Opens the window and puts it on the desktop, as a host's view does. */
    HalcyraNuvraAudioProcessorEditor& openOnDesktop()
    {
        auto& opened = open();
        opened.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
        opened.setVisible (true);
        return opened;
    }

    void close()
    {
        if (window == nullptr)
            return;

        if (window->isOnDesktop())
            window->removeFromDesktop();

        processor.editorBeingDeleted (window.get());
        window.reset();
    }

    juce::AudioProcessorValueTreeState& tree() { return processor.getCore().getParameterTree(); }

    HalcyraNuvraAudioProcessor processor;
    std::unique_ptr<HalcyraNuvraAudioProcessorEditor> window;
};

} // namespace nuvra::test
