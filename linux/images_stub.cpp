// Stand-in until the embedded resources arrive: the program's images and font
// decoded with stb_image from the files of the source tree.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_BMP
#define STBI_ONLY_GIF
#include <stb/stb_image.h>
#include <string.h>
#include <wctype.h>
#include "base/platform.h"

static unsigned char* decoded;

static const char* FileOf(const wchar_t* name) {
    static const struct { const wchar_t* name; const char* file; } files[] = {
        {L"LOADSCR", "loadscr.png"}, {L"INFOSCR", "infoscr.bmp"}, {L"URLSCR", "urlscr.bmp"},
        {L"TYPE_EN_RU", "type_en_ru.gif"}};
    for (auto& f : files) {
        const wchar_t *a = name, *b = f.name;
        while (*a && towupper((wint_t)*a) == (wint_t)*b) a++, b++;
        if (!*a && !*b) return f.file;
    }
    return nullptr;
}

int OpenImagePixels(const wchar_t* name, ImagePixels* image) {
    CloseImagePixels();
    const char* file = FileOf(name);
    if (!file) return 0;
    char path[1024];
    snprintf(path, sizeof path, "%s/%s", UNDAREL_RESOURCE_DIR, file);
    int w = 0, h = 0, n = 0;
    decoded = stbi_load(path, &w, &h, &n, 4);
    if (!decoded) return 0;
    for (int i = 0; i < w * h; i++) {  // RGBA to the bytes B, G, R, A
        unsigned char t = decoded[4 * i];
        decoded[4 * i] = decoded[4 * i + 2];
        decoded[4 * i + 2] = t;
    }
    *image = {decoded, w * 4, w, h};
    return 1;
}

void CloseImagePixels() {
    if (decoded) stbi_image_free(decoded);
    decoded = nullptr;
}
