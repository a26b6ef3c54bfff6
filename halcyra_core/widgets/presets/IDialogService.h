#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace halcyra
{

/** The dialogs of the preset toolbar. Every dialog is asynchronous: the call
    returns at once and the answer arrives later through the callback, on the
    message thread. A service may drop a request (for example while another
    dialog of its kind is open); it then never calls back. */
class IDialogService
{
public:
    /** The chosen file, or a default-constructed one when the user cancelled. */
    using FileCallback = std::function<void (const juce::File& chosen)>;

    /** True only for an explicit confirmation. */
    using ConfirmCallback = std::function<void (bool confirmed)>;

    virtual ~IDialogService() = default;

    /** Asks for an existing file to open. */
    virtual void chooseFileToOpen (const juce::String& title, const juce::File& start,
                                   const juce::String& filter, FileCallback callback) = 0;

    /** Asks for a file to save to, warning where the dialog can about
        overwriting an existing file. */
    virtual void chooseFileToSave (const juce::String& title, const juce::File& start,
                                   const juce::String& filter, FileCallback callback) = 0;

    /** A question with a cancelling and a confirming answer. Escape and
        closing the window count as cancelling. */
    virtual void confirm (const juce::String& title, const juce::String& message,
                          const juce::String& cancelText, const juce::String& confirmText,
                          ConfirmCallback callback) = 0;

    /** Shows the folder in the system's file browser (its parent when it is
        missing, nothing when neither exists). */
    virtual void reveal (const juce::File& folder) = 0;
};

} // namespace halcyra
