// A 32-bit word that two threads share without a lock (the event thread
// writes, the drawing thread reads, or the other way round): each load and
// store is whole and atomic, with no ordering against the other words, which
// nothing here relies on. The layout is a plain int32_t's.
#pragma once
#include <atomic>
#include <stdint.h>

class SharedWord {
public:
    constexpr SharedWord(int32_t value = 0) : word(value) {}
    SharedWord(const SharedWord& other) : word(other) {}
    SharedWord& operator=(const SharedWord& other) { return *this = (int32_t)other; }
    SharedWord& operator=(int32_t value) {
        word.store(value, std::memory_order_relaxed);
        return *this;
    }
    operator int32_t() const { return word.load(std::memory_order_relaxed); }

private:
    std::atomic<int32_t> word;
};

static_assert(sizeof(SharedWord) == sizeof(int32_t) && alignof(SharedWord) == alignof(int32_t),
              "a shared word is laid out as an int32_t");
static_assert(std::atomic<int32_t>::is_always_lock_free, "shared words take no lock");
