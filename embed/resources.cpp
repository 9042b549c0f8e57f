// Looking up embedded resources by name.
#include "embed/resources.h"

static wchar_t UpperAscii(wchar_t c) { return c >= L'a' && c <= L'z' ? (wchar_t)(c - L'a' + L'A') : c; }

// Only the name asked for is folded to upper case, so a stored name holding a lower-case letter
// never matches.
const EmbeddedResource* FindEmbeddedResource(const wchar_t* name) {
    if (!name) return nullptr;
    for (int i = 0; i < embeddedResourceCount; i++) {
        const char* n = embeddedResources[i].name;
        const wchar_t* w = name;
        while (*n && UpperAscii(*w) == (wchar_t)(unsigned char)*n) n++, w++;
        // Both must end together: a stored "AB" matches neither "A" nor "ABC".
        if (!*n && !*w) return &embeddedResources[i];
    }
    return nullptr;
}
