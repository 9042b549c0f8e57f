// Helper threads for one piece of work split into parts, such as the stripes
// of a frame: started once, asleep between pieces of work. Used from one
// thread (the one that draws).
#pragma once

// `worker`: 0 for the calling thread, 1 .. WorkerCount() for the helpers, so
// that a part may use a record of the thread that runs it.
typedef void (*WorkerPart)(void* context, int part, int worker);

// Starts up to `helpers` threads beside the calling one (fewer if the system
// refuses some or the memory for them, none where threads are unavailable).
// Returns the number running.
int StartWorkers(int helpers);
// Ends the helper threads and waits for them.
void StopWorkers();
// The helper threads running.
int WorkerCount();
// The machine's processors as the system counts them, at least 1.
int ProcessorCount();
// Runs part(context, i, worker) for i = 0 .. parts - 1 and returns once all
// have returned. The calling thread and the helpers take the parts in order,
// each the next one left as it finishes its last, so that more parts than
// threads even out parts of unequal cost (and a helper the system holds back).
void RunParts(int parts, WorkerPart part, void* context);
// Runs work(context) on the calling thread while no other thread runs work
// through here: for a part that must borrow a record the threads share.
void RunAlone(void (*work)(void* context), void* context);
