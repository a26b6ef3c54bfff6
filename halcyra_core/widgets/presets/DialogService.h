#pragma once

#include "IDialogService.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace halcyra
{

/** The system's dialogs for the preset toolbar, owned by the component they
    serve. Callbacks run only while both that component and this service
    exist: answers that arrive after either is gone are dropped.

    One file chooser and one alert at a time; a second request of the same
    kind while one is open is ignored. */
class DialogService : public IDialogService
{
public:
    explicit DialogService (juce::Component& owner);

    /** Kills an open chooser and closes an open alert as cancelled, without
        calling back. */
    ~DialogService() override;

    void chooseFileToOpen (const juce::String& title, const juce::File& start,
                           const juce::String& filter, FileCallback callback) override;
    void chooseFileToSave (const juce::String& title, const juce::File& start,
                           const juce::String& filter, FileCallback callback) override;
    void confirm (const juce::String& title, const juce::String& message,
                  const juce::String& cancelText, const juce::String& confirmText,
                  ConfirmCallback callback) override;
    void reveal (const juce::File& folder) override;

    /** The open alert, if any (for tests that answer it as a user would). */
    juce::AlertWindow* getOpenAlert() const noexcept { return alert.get(); }

private:
    void launchChooser (const juce::String& title, const juce::File& start, const juce::String& filter,
                        int flags, FileCallback callback);

    juce::Component::SafePointer<juce::Component> owner;
    std::unique_ptr<juce::FileChooser> chooser;
    std::unique_ptr<juce::AlertWindow> alert;

    JUCE_DECLARE_WEAK_REFERENCEABLE (DialogService)
    JUCE_DECLARE_NON_COPYABLE (DialogService)
};

} // namespace halcyra
