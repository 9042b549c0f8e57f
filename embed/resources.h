// The program's images, embedded in the binary for the front ends that have
// no Windows resources: the files resources/undarel.rc names, byte for byte.
#pragma once
#include <stdint.h>

struct EmbeddedResource {
    const char* name;  // upper case, as the rc file's names are stored
    const uint8_t* bytes;
    uint32_t size;
};

extern const EmbeddedResource embeddedResources[];
extern const int embeddedResourceCount;

// The resource of that name, compared without regard to (ASCII) case as
// Windows compares resource names; null when there is none.
const EmbeddedResource* FindEmbeddedResource(const wchar_t* name);
