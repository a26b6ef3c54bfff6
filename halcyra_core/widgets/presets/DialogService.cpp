#include "DialogService.h"

namespace halcyra
{

DialogService::DialogService (juce::Component& ownerToServe)
    : owner (&ownerToServe)
{
}

DialogService::~DialogService()
{
    // Closing the alert queues its modal callback; that callback finds this
    // service gone and calls nothing. Destroying the chooser kills the
    // dialog process and drops its callback.
    if (alert != nullptr)
        alert->exitModalState (0);

    alert.reset();
    chooser.reset();
}

void DialogService::chooseFileToOpen (const juce::String& title, const juce::File& start,
                                      const juce::String& filter, FileCallback callback)
{
    launchChooser (title, start, filter,
                   juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                   std::move (callback));
}

void DialogService::chooseFileToSave (const juce::String& title, const juce::File& start,
                                      const juce::String& filter, FileCallback callback)
{
    launchChooser (title, start, filter,
                   juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                       | juce::FileBrowserComponent::warnAboutOverwriting,
                   std::move (callback));
}

void DialogService::launchChooser (const juce::String& title, const juce::File& start, const juce::String& filter,
                                   int flags, FileCallback callback)
{
    // JUCE asserts when a chooser is launched while another one runs.
    if (chooser != nullptr)
        return;

    chooser = std::make_unique<juce::FileChooser> (title, start, filter, true, false, owner.getComponent());

    // The zenity chooser moves the process into the chosen folder and never
    // moves it back; in a plug-in that is the host's working directory.
    const auto workingDirectory = juce::File::getCurrentWorkingDirectory();

    chooser->launchAsync (flags, [weakThis = juce::WeakReference<DialogService> (this),
                                  callback = std::move (callback)] (const juce::FileChooser& finished)
    {
        if (weakThis == nullptr)
            return;

        const auto chosen = finished.getResult();

        // Free for the next request now; destroyed once its own callback has returned.
        std::shared_ptr<juce::FileChooser> finishedChooser (weakThis->chooser.release());
        juce::MessageManager::callAsync ([finishedChooser] {});

        if (weakThis->owner != nullptr && callback != nullptr)
            callback (chosen);
    });

    workingDirectory.setAsCurrentWorkingDirectory();
}

void DialogService::confirm (const juce::String& title, const juce::String& message,
                             const juce::String& cancelText, const juce::String& confirmText,
                             ConfirmCallback callback)
{
    if (alert != nullptr)
        return;

    // Made by hand: JUCE's own two-button box gives Escape and closing the
    // window to its second button. Here only a click confirms.
    alert = std::make_unique<juce::AlertWindow> (title, message, juce::MessageBoxIconType::NoIcon, owner.getComponent());
    alert->addButton (cancelText, 0, juce::KeyPress (juce::KeyPress::escapeKey));
    alert->addButton (confirmText, 1);

    for (auto* child : alert->getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == confirmText)
            button->setWantsKeyboardFocus (false); // Return on a focused button would confirm

    if (owner != nullptr)
        alert->centreAroundComponent (owner.getComponent(), alert->getWidth(), alert->getHeight());

    alert->enterModalState (true,
                            juce::ModalCallbackFunction::create ([weakThis = juce::WeakReference<DialogService> (this),
                                                                  callback = std::move (callback)] (int result)
                            {
                                if (weakThis == nullptr)
                                    return;

                                // Free for the next request now; the window is deleted once
                                // the modal manager has finished with it.
                                std::shared_ptr<juce::AlertWindow> finishedAlert (weakThis->alert.release());
                                juce::MessageManager::callAsync ([finishedAlert] {});

                                if (weakThis->owner != nullptr && callback != nullptr)
                                    callback (result == 1);
                            }),
                            false);
}

void DialogService::reveal (const juce::File& folder)
{
    folder.revealToUser();
}

} // namespace halcyra
