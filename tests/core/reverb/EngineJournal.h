#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace halcyra::test
{

/** One recorded engine operation, or the creation or destruction of an
    engine instance ("create", "destroy"). */
struct EngineCall
{
    EngineCall() = default;
    EngineCall (int engineInstance, std::string name, std::vector<float> args = {}, void* filterHandle = nullptr)
        : engine (engineInstance), operation (std::move (name)), arguments (std::move (args)), handle (filterHandle)
    {
    }

    int engine = 0; // 1 for the first instance created, 2 for the next, ...
    std::string operation;
    std::vector<float> arguments;
    void* handle = nullptr; // the filter handle created, set or destroyed
    std::vector<std::vector<float>> impulse; // SetImpulseResponse: a copy of the samples
};

/** The calls of every engine of a test, in order, from whichever thread. */
class EngineJournal
{
public:
    void record (EngineCall call)
    {
        std::lock_guard<std::mutex> lock (mutex);
        entries.push_back (std::move (call));
    }

    size_t size() const
    {
        std::lock_guard<std::mutex> lock (mutex);
        return entries.size();
    }

    std::vector<EngineCall> callsSince (size_t first = 0) const
    {
        std::lock_guard<std::mutex> lock (mutex);
        if (first >= entries.size())
            return {};
        return { entries.begin() + (std::ptrdiff_t) first, entries.end() };
    }

    std::vector<std::string> operationsSince (size_t first = 0) const
    {
        std::vector<std::string> names;
        for (const auto& call : callsSince (first))
            names.push_back (call.operation);
        return names;
    }

    std::vector<EngineCall> callsOf (const std::string& operation, size_t first = 0) const
    {
        std::vector<EngineCall> found;
        for (auto& call : callsSince (first))
            if (call.operation == operation)
                found.push_back (std::move (call));
        return found;
    }

private:
    mutable std::mutex mutex;
    std::vector<EngineCall> entries;
};

} // namespace halcyra::test
