/*
 * Checks the allocator's fill, alignment and failure report, and that GrowBuffer keeps the
 * contents and leaves the new capacity in lastGrowCapacity, or 0 when the block stays.
 */
#include <gtest/gtest.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include "base/memory.h"
#include "base/memory_internal.h"
#include "tests/support/fake_platform.h"

TEST(AlignedAlloc, FillsAndAligns) {
    // Of these fills only 255 sets the bytes; 1 and 7 both give zeroed memory.
    struct Case { int fill; int expect; } cases[] = {{255, 0xFF}, {1, 0}, {7, 0}};
    for (const Case& c : cases) {
        unsigned char* p = (unsigned char*)AlignedAlloc(100, 16, c.fill);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ((uintptr_t)p % 16, 0u);
        for (int i = 0; i < 100; i++) ASSERT_EQ(p[i], c.expect) << "fill " << c.fill << " byte " << i;
        AlignedFree(p);
    }
    for (unsigned a : {16u, 32u, 64u}) {
        void* p = AlignedAlloc16(1, 0);
        void* q = AlignedAlloc(3, a, 0);
        EXPECT_EQ((uintptr_t)p % 16, 0u);
        EXPECT_EQ((uintptr_t)q % a, 0u);
        AlignedFree(p);
        AlignedFree(q);
    }
}

TEST(AlignedAlloc, FreeOfNullDoesNothing) { AlignedFree(nullptr); }

TEST(AlignedAlloc, ImpossibleSizeReportsOutOfMemory) {
    ResetFakePlatform();
    // 0xFFFFFFF0 + 16 is 0 in 32 bits, so a padded size that wrapped would pass as a tiny request.
    EXPECT_EQ(AlignedAlloc(0xFFFFFFF0u, 16, 0), nullptr);
    EXPECT_EQ(fakePlatform.runtimeErrors, 1);
    EXPECT_EQ(fakePlatform.lastRuntimeError, L"Out of memory");
}

TEST(GrowBuffer, GrowsPastNeededAndKeepsContents) {
    unsigned char* p = (unsigned char*)malloc(4096);
    for (int i = 0; i < 4096; i++) p[i] = (unsigned char)i;
    // 4097 bytes need two steps of 4096, hence 8192.
    unsigned char* q = (unsigned char*)GrowBuffer(p, 4097, 4096, 4096);
    EXPECT_EQ(lastGrowCapacity, 8192u);
    for (int i = 0; i < 4096; i++) ASSERT_EQ(q[i], (unsigned char)i);
    q[8191] = 1;  // the whole capacity is usable (ASan checks)

    struct Case { unsigned needed, current, capacity; bool moves; } cases[] = {
        {8192, 4096, 12288, true},   // a multiple of the step still grows past it
        {4096, 8192, 0, false},      // fits: the same block
        {0, 8192, 0, false},         // nothing needed
    };
    // The rows form a chain: each call may move the block, so its result replaces q before the
    // next row, and the last q is the one to free.
    for (const Case& c : cases) {
        void* r = GrowBuffer(q, c.needed, 4096, c.current);
        EXPECT_EQ(lastGrowCapacity, c.capacity) << c.needed;
        EXPECT_EQ(r != q, c.moves) << c.needed;
        q = (unsigned char*)r;
    }
    free(q);

    void* fresh = GrowBuffer(nullptr, 100, 4096, 0);
    EXPECT_NE(fresh, nullptr);
    EXPECT_EQ(lastGrowCapacity, 4096u);
    free(fresh);
}
