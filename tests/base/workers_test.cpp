// The helper threads: every part of every piece of work runs exactly once,
// with that piece's context, whatever the number of parts against threads,
// also when pieces follow one another at once (a helper that wakes late must
// not run a part of the next piece with the last one's function).
#include <gtest/gtest.h>
#include <atomic>
#include <vector>
#include "base/workers.h"

namespace {

const int MAX_PARTS = 11;

struct Piece {
    std::atomic<int> runs[MAX_PARTS];
    std::atomic<int> badWorker{0};
};

void CountRun(void* context, int part, int worker) {
    Piece& p = *(Piece*)context;
    p.runs[part]++;
    if (worker < 0 || worker > WorkerCount()) p.badWorker++;
}

TEST(Workers, EveryPartRunsOnceWithItsPiecesContext) {
    for (int helpers : {0, 1, 3, 6}) {
        ASSERT_EQ(StartWorkers(helpers), helpers);
        std::vector<Piece> pieces(3000);
        for (size_t i = 0; i < pieces.size(); i++) {
            Piece& p = pieces[i];
            for (auto& r : p.runs) r = 0;
            const int parts = 1 + (int)(i % MAX_PARTS);
            RunParts(parts, CountRun, &p);
            for (int k = 0; k < MAX_PARTS; k++)
                ASSERT_EQ(p.runs[k].load(), k < parts ? 1 : 0) << helpers << " helpers, piece " << i << ", part " << k;
            ASSERT_EQ(p.badWorker.load(), 0);
        }
        // Each piece's parts were all done when RunParts returned: none ran later.
        for (size_t i = 0; i < pieces.size(); i++)
            for (int k = 0; k < MAX_PARTS; k++)
                ASSERT_EQ(pieces[i].runs[k].load(), k < 1 + (int)(i % MAX_PARTS) ? 1 : 0);
        StopWorkers();
        EXPECT_EQ(WorkerCount(), 0);
    }
}

}  // namespace
