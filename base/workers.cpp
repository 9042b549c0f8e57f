// The helper threads: each waits for the next piece of work (a generation
// number that RunParts advances), then takes its parts one by one under the
// lock and counts each done; the calling thread takes parts the same way and
// then waits for the count. A part is taken together with the generation it
// belongs to, so a helper that wakes late cannot run one of the next piece's.
// The browser build has no threads: no helper starts there.
#include "base/workers.h"
#include "base/fault_injection.h"
#ifndef __EMSCRIPTEN__
#include <new>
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
    for (int i = 0; i < parts; i++) part(context, i, 0);
}
void RunAlone(void (*work)(void*), void* context) { work(context); }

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
    int nextPart = 0;
    int unfinished = 0;  // parts not yet returned
    int ending = 0;
    WorkerPart part = nullptr;
    void* context = nullptr;
};

static WorkerPool pool;
static std::mutex alone;  // RunAlone's

// Runs parts of the current work, taken one at a time, until none is left.
// Called and returns with the lock held.
static void TakeParts(std::unique_lock<std::mutex>& hold, int worker) {
    while (pool.nextPart < pool.parts) {
        const int index = pool.nextPart++;
        WorkerPart part = pool.part;
        void* context = pool.context;
        hold.unlock();
        part(context, index, worker);
        hold.lock();
        if (--pool.unfinished == 0) pool.done.notify_one();
    }
}

// `seen`: the generation of the last work before this helper started.
static void HelperMain(int index, unsigned seen) {
    std::unique_lock<std::mutex> hold(pool.lock);
    for (;;) {
        pool.wake.wait(hold, [&] { return pool.ending || pool.generation != seen; });
        if (pool.ending) break;
        seen = pool.generation;
        TakeParts(hold, index + 1);
    }
}

int StartWorkers(int helpers) {
    StopWorkers();
    if (helpers > MAX_HELPERS) helpers = MAX_HELPERS;
    pool.ending = 0;
    for (int i = 0; i < helpers; i++) {
        // A helper only serves speed: without a thread, or the memory for its
        // record, the work runs on fewer.
        if (AllocationRefused((unsigned)sizeof(std::thread), 1)) break;
        try {
            pool.threads[i] = std::thread(HelperMain, i, pool.generation);
        } catch (const std::system_error&) {
            break;
        } catch (const std::bad_alloc&) {
            break;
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

void RunAlone(void (*work)(void*), void* context) {
    std::lock_guard<std::mutex> hold(alone);
    work(context);
}

int ProcessorCount() {
    unsigned n = std::thread::hardware_concurrency();
    return n > 0 ? (int)n : 1;
}

void RunParts(int parts, WorkerPart part, void* context) {
    if (parts <= 0) return;
    if (parts == 1 || pool.count == 0) {
        for (int i = 0; i < parts; i++) part(context, i, 0);
        return;
    }
    std::unique_lock<std::mutex> hold(pool.lock);
    pool.part = part;
    pool.context = context;
    pool.parts = parts;
    pool.nextPart = 0;
    pool.unfinished = parts;
    pool.generation++;
    pool.wake.notify_all();
    TakeParts(hold, 0);
    pool.done.wait(hold, [] { return pool.unfinished == 0; });
}

#endif
