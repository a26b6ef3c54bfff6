// Writes the impulse responses of the convolution modes into a folder:
//
//     halcyra_impulse_generator <folder> [mode ...]
//
// Without modes it writes all 21. The output depends only on the recipes.

#include "ImpulseRecipes.h"
#include "ImpulseRenderer.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

using namespace halcyra::impulses;

namespace
{

bool writeFile (const std::string& path, const std::vector<uint8_t>& bytes)
{
    // The trunc flag replaces any existing file of the same name.
    std::ofstream file (path, std::ios::binary | std::ios::trunc);
    file.write (reinterpret_cast<const char*> (bytes.data()), (std::streamsize) bytes.size());
    // good() turns false both when the file could not be opened and when the write failed.
    return file.good();
}

} // namespace

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::cerr << "usage: " << argv[0] << " <output folder> [mode ...]\n";
        // Exit status 2 means bad arguments and 1 means a failed job.
        return 2;
    }

    const std::string folder = argv[1];
    std::vector<const ImpulseRecipe*> jobs;

    for (int i = 2; i < argc; ++i)
    {
        // atoi turns a non-numeric argument into 0, so such an argument is looked up as mode 0.
        const auto* recipe = findImpulseRecipe (std::atoi (argv[i]));
        if (recipe == nullptr)
        {
            std::cerr << "no impulse for mode " << argv[i] << "\n";
            return 2;
        }
        jobs.push_back (recipe);
    }

    // When no modes are given, every recipe is written.
    if (jobs.empty())
        for (const auto& recipe : impulseRecipes())
            jobs.push_back (&recipe);

    // The longest first, so that the workers finish together.
    std::sort (jobs.begin(), jobs.end(), [] (auto* a, auto* b) { return a->numFrames > b->numFrames; });

    // Each atomic increment of next hands one job index to exactly one worker. A worker stops once
    // its index passes the end.
    std::atomic<size_t> next { 0 };
    std::atomic<bool> failed { false };

    auto worker = [&]
    {
        for (size_t j = next++; j < jobs.size(); j = next++)
        {
            // An exception while rendering one recipe is reported and marks the run as failed, but
            // the other jobs go on.
            try
            {
                const std::string path = folder + "/" + jobs[j]->fileName;
                if (! writeFile (path, renderImpulseFile (*jobs[j])))
                {
                    std::cerr << "cannot write " << path << "\n";
                    failed = true;
                }
            }
            catch (const std::exception& e)
            {
                std::cerr << jobs[j]->name << ": " << e.what() << "\n";
                failed = true;
            }
        }
    };

    // Uses one worker per hardware thread, but never more than there are jobs. A
    // hardware_concurrency of 0 is raised to 1 by the clamp.
    const size_t numWorkers = std::clamp<size_t> (std::thread::hardware_concurrency(), 1, jobs.size());
    std::vector<std::thread> workers;

    for (size_t i = 1; i < numWorkers; ++i)
        workers.emplace_back (worker);

    // The main thread runs the loop too, so only numWorkers − 1 extra threads are started.
    worker();

    for (auto& w : workers)
        w.join();

    return failed ? 1 : 0;
}
