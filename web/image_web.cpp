// Stand-in for the decoder of the program's embedded resources (embed/), which
// replaces this file: no decoder, so the intro shows black and the help panel
// no text, and nothing is reported.
#include "base/platform.h"

int OpenImagePixels(const wchar_t*, ImagePixels*) { return -1; }
void CloseImagePixels() {}
