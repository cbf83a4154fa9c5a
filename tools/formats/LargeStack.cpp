/*
 * Runs a callable on a pthread created with a kLargeStackBytes stack, joins it before returning,
 * and rethrows whatever the callable threw. If the attributes, the stack size or the thread cannot
 * be set up, the work runs on the calling thread instead.
 */
#include "LargeStack.h"

#include <pthread.h>

#include <exception>

namespace {

struct Job {
    const std::function<void()>* work;
    std::exception_ptr failure;
};

void* RunJob(void* data)
{
    auto* job = static_cast<Job*>(data);
    // An exception must not leave the thread function, so it is stored for the joining thread.
    try {
        (*job->work)();
    } catch (...) {
        job->failure = std::current_exception();
    }
    return nullptr;
}

}  // namespace

void RunWithLargeStack(const std::function<void()>& work)
{
    Job job{&work, nullptr};
    pthread_attr_t attributes;
    pthread_t thread;
    bool started = false;
    if (pthread_attr_init(&attributes) == 0) {
        started = pthread_attr_setstacksize(&attributes, kLargeStackBytes) == 0 &&
                  pthread_create(&thread, &attributes, RunJob, &job) == 0;
        pthread_attr_destroy(&attributes);
    }
    if (!started) {
        work();
        return;
    }
    pthread_join(thread, nullptr);
    if (job.failure)
        std::rethrow_exception(job.failure);
}
