/*
 * Runs a batch of simplify jobs on worker threads that take input indices from a shared atomic
 * counter. Inputs whose output path an earlier input already claimed are reported as errors
 * instead of run. Once the cancel flag is set, inputs not yet started are marked interrupted. Each
 * result is stored at its input's index under a mutex that also serialises onDone.
 */
#include "BatchRunner.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

#include "PageDestination.h"

std::string BatchOutputPath(const std::string& input, const std::string& outputDir)
{
    // For example, input "a/b/m.obj" with outputDir "out" gives "out/m.obj".
    return (std::filesystem::path(outputDir) / std::filesystem::path(input).filename()).string();
}

std::vector<JobResult> RunBatch(const std::vector<std::string>& inputs,
                                const std::string& outputDir, const JobSettings& settings,
                                int workers, const std::function<void(const JobResult&)>& onDone)
{
    std::vector<JobResult> results(inputs.size());
    std::vector<std::string> outputs;
    // Two inputs of the same file name would write the same output: only the first may.
    std::vector<std::string> claimedBy(inputs.size());
    std::map<std::string, std::string> firstInputOf;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        outputs.push_back(BatchOutputPath(inputs[i], outputDir));
        // try_emplace keeps the first input for each path, so input order, not thread timing,
        // decides which duplicate runs.
        auto [it, added] = firstInputOf.try_emplace(outputs.back(), inputs[i]);
        if (!added)
            claimedBy[i] = it->second;
    }

    std::mutex doneMutex;
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        // Each next++ hands out one index exactly once; a thread stops when the counter passes the
        // end.
        for (std::size_t i = next++; i < inputs.size(); i = next++) {
            JobResult result;
            if (!claimedBy[i].empty()) {
                result.input = inputs[i];
                result.output = outputs[i];
                result.error = inputs[i] + ": its output " + outputs[i] +
                               " is already written for " + claimedBy[i];
            } else if (settings.cancel && settings.cancel->load()) {
                result.input = inputs[i];
                result.output = outputs[i];
                result.interrupted = true;
                result.error = inputs[i] + ": skipped after the interrupt";
            } else {
                // The copy gives each job its own page path without changing the shared settings.
                JobSettings own = settings;
                if (!settings.pageDir.empty())
                    own.page = BatchPagePath(inputs[i], settings.pageDir);
                result = RunFileJob(inputs[i], outputs[i], own);
            }
            std::lock_guard<std::mutex> lock(doneMutex);
            results[i] = result;
            onDone(result);
        }
    };

    // Workers 8 with 3 inputs gives 3; 0 workers or no inputs gives 1. The calling thread is one
    // of them.
    const int count = std::max(1, std::min<int>(workers, static_cast<int>(inputs.size())));
    std::vector<std::thread> threads;
    for (int t = 1; t < count; ++t)
        threads.emplace_back(work);
    work();
    for (std::thread& thread : threads)
        thread.join();
    return results;
}
