// The toy's Windows-side calls, as the native tests see them.
#include "toy/toy.h"

int mainWindowRaised = 0;

void RaiseMainWindow() { mainWindowRaised++; }
