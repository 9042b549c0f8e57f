// The helper threads: each waits for the next piece of work (a generation
// number that RunParts advances), runs its part and counts itself done; the
// calling thread runs part 0 meanwhile and then waits for the count. The
// browser build has no threads: no helper starts there.
#include "base/workers.h"
#ifndef __EMSCRIPTEN__
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#endif

#ifdef __EMSCRIPTEN__

int StartWorkers(int) { return 0; }
void StopWorkers() {}
int WorkerCount() { return 0; }
int ProcessorCount() { return 1; }
void RunParts(int parts, WorkerPart part, void* context) {
    for (int i = 0; i < parts; i++) part(context, i);
}

#else

static const int MAX_HELPERS = 63;

struct WorkerPool {
    std::mutex lock;
    std::condition_variable wake;  // helpers: new work or the end
    std::condition_variable done;  // the caller: every part finished
    std::thread threads[MAX_HELPERS];
    int count = 0;
    unsigned generation = 0;
    int parts = 0;
    int unfinished = 0;
    int ending = 0;
    WorkerPart part = nullptr;
    void* context = nullptr;
};

static WorkerPool pool;

// `seen`: the generation of the last work before this helper started.
static void HelperMain(int index, unsigned seen) {
    for (;;) {
        WorkerPart part;
        void* context;
        {
            std::unique_lock<std::mutex> hold(pool.lock);
            pool.wake.wait(hold, [&] { return pool.ending || pool.generation != seen; });
            if (pool.ending) break;
            seen = pool.generation;
            if (index + 1 >= pool.parts) continue;
            part = pool.part;
            context = pool.context;
        }
        part(context, index + 1);
        std::lock_guard<std::mutex> hold(pool.lock);
        if (--pool.unfinished == 0) pool.done.notify_one();
    }
}

int StartWorkers(int helpers) {
    StopWorkers();
    if (helpers > MAX_HELPERS) helpers = MAX_HELPERS;
    pool.ending = 0;
    for (int i = 0; i < helpers; i++) {
        try {
            pool.threads[i] = std::thread(HelperMain, i, pool.generation);
        } catch (const std::system_error&) {
            break;  // the system refuses more threads: fewer helpers
        }
        pool.count = i + 1;
    }
    return pool.count;
}

void StopWorkers() {
    if (!pool.count) return;
    {
        std::lock_guard<std::mutex> hold(pool.lock);
        pool.ending = 1;
    }
    pool.wake.notify_all();
    for (int i = 0; i < pool.count; i++) pool.threads[i].join();
    pool.count = 0;
}

int WorkerCount() { return pool.count; }

int ProcessorCount() {
    unsigned n = std::thread::hardware_concurrency();
    return n > 0 ? (int)n : 1;
}

void RunParts(int parts, WorkerPart part, void* context) {
    int helped = parts - 1 < pool.count ? parts - 1 : pool.count;
    if (helped > 0) {
        std::lock_guard<std::mutex> hold(pool.lock);
        pool.part = part;
        pool.context = context;
        pool.parts = helped + 1;
        pool.unfinished = helped;
        pool.generation++;
    }
    if (helped > 0) pool.wake.notify_all();
    if (parts > 0) part(context, 0);
    for (int i = helped + 1; i < parts; i++) part(context, i);
    if (helped > 0) {
        std::unique_lock<std::mutex> hold(pool.lock);
        pool.done.wait(hold, [] { return pool.unfinished == 0; });
    }
}

#endif
