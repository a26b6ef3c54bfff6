/*
 * Records every dialog request in order and answers none of them until the test calls answerFile
 * or answerConfirm. Each answer pulls the oldest pending request of its sort out of the public
 * list and then runs the callback stored with it. Open and save requests count as one sort, so the
 * first file answer goes to whichever of them came first. Confirmations are the other sort.
 */
#include "FakeDialogService.h"

#include <gtest/gtest.h>

namespace halcyra::test
{

void FakeDialogService::chooseFileToOpen (const juce::String& title, const juce::File& start,
                                          const juce::String& filter, FileCallback callback)
{
    // The braces fill Request's fields in declaration order. Open and save leave the confirmation
    // texts and the confirm callback empty.
    requests.push_back ({ Request::Kind::open, title, start, filter, {}, {}, {}, std::move (callback), {} });
}

void FakeDialogService::chooseFileToSave (const juce::String& title, const juce::File& start,
                                          const juce::String& filter, FileCallback callback)
{
    requests.push_back ({ Request::Kind::save, title, start, filter, {}, {}, {}, std::move (callback), {} });
}

void FakeDialogService::confirm (const juce::String& title, const juce::String& message,
                                 const juce::String& cancelText, const juce::String& confirmText,
                                 ConfirmCallback callback)
{
    // The file fields and the file callback stay empty, so take(false) can never hand a
    // confirmation to answerFile.
    requests.push_back ({ Request::Kind::confirm, title, {}, {}, message, cancelText, confirmText, {}, std::move (callback) });
}

// Searches from the front, so the oldest matching request wins. The request is moved out and
// erased before its callback runs, so a callback that opens another dialog only appends a new
// request. If none matches, the test is marked failed but keeps running, and the default Request
// that comes back has no callbacks, so the answer does nothing.
FakeDialogService::Request FakeDialogService::take (bool wantConfirm)
{
    for (auto it = requests.begin(); it != requests.end(); ++it)
        if ((it->kind == Request::Kind::confirm) == wantConfirm)
        {
            auto request = std::move (*it);
            requests.erase (it);
            return request;
        }

    ADD_FAILURE() << (wantConfirm ? "no confirmation to answer" : "no file dialog to answer");
    return {};
}

void FakeDialogService::answerFile (const juce::File& chosen)
{
    if (auto request = take (false); request.fileCallback != nullptr)
        request.fileCallback (chosen);
}

void FakeDialogService::answerConfirm (bool confirmed)
{
    if (auto request = take (true); request.confirmCallback != nullptr)
        request.confirmCallback (confirmed);
}

} // namespace halcyra::test
