// Helper threads for one piece of work split into parts, such as the stripes
// of a frame: started once, asleep between pieces of work. Used from one
// thread (the one that draws).
#pragma once

typedef void (*WorkerPart)(void* context, int part);

// Starts up to `helpers` threads beside the calling one (fewer if the system
// refuses some, none where threads are unavailable). Returns the number running.
int StartWorkers(int helpers);
// Ends the helper threads and waits for them.
void StopWorkers();
// The helper threads running.
int WorkerCount();
// The machine's processors as the system counts them, at least 1.
int ProcessorCount();
// Runs part(context, i) for i = 0 .. parts - 1, part 0 on the calling thread
// and the others on helpers, and returns once all have returned; parts beyond
// WorkerCount() + 1 are run by the calling thread after its own.
void RunParts(int parts, WorkerPart part, void* context);
