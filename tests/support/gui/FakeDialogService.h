#pragma once

#include "widgets/presets/IDialogService.h"

#include <vector>

namespace halcyra::test
{

/** Records dialog requests and lets the test answer them later, as a user
    would. Answering calls the stored callback and removes the request. */
class FakeDialogService : public IDialogService
{
public:
    struct Request
    {
        enum class Kind { open, save, confirm };

        Kind kind;
        juce::String title;
        juce::File start;
        juce::String filter;
        juce::String message, cancelText, confirmText;
        FileCallback fileCallback;
        ConfirmCallback confirmCallback;
    };

    void chooseFileToOpen (const juce::String& title, const juce::File& start,
                           const juce::String& filter, FileCallback callback) override;
    void chooseFileToSave (const juce::String& title, const juce::File& start,
                           const juce::String& filter, FileCallback callback) override;
    void confirm (const juce::String& title, const juce::String& message,
                  const juce::String& cancelText, const juce::String& confirmText,
                  ConfirmCallback callback) override;
    void reveal (const juce::File& folder) override { revealed.push_back (folder); }

    /** Answers the oldest open or save request with a file (none = cancel). */
    void answerFile (const juce::File& chosen);

    /** Answers the oldest confirmation. */
    void answerConfirm (bool confirmed);

    std::vector<Request> requests;
    std::vector<juce::File> revealed;

private:
    Request take (bool wantConfirm);
};

} // namespace halcyra::test
