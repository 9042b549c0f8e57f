// The three colour gradients and the per-string fill colours built from them.
#include "toy/toy.h"
#include "toy/field.h"

const ColorScheme COLOR_SCHEMES[3] = {
    {0xFF009BFFu, 0xFFFF9B00u},  // azure to orange
    {0xFFFF9B00u, 0xFF9B0000u},  // orange to dark red
    {0xFFB4C800u, 0xFFFF6400u},  // yellow-green to orange-red
};

// Entry i of rows + 1 shades from first to last by t = 255 i / rows; every odd
// entry is 15 darker. Alpha is 0 throughout. Without strings only the top
// band's entry exists and takes the first colour.
void BuildRowColors(Argb first, Argb last) {
    const WaveField& f = waveField;
    if (!f.rowColors) return;
    for (int i = 0; i <= f.rows; i++) {
        int t = f.rows > 0 ? 255 * i / f.rows : 0;
        Argb colour = 0;
        for (int shift = 0; shift <= 16; shift += 8) {
            int a = (int)(first >> shift & 0xFF);
            int b = (int)(last >> shift & 0xFF);
            int c = (a * 256 + (b - a) * t) / 256;
            if (i & 1) c = c < 15 ? 0 : c - 15;
            colour |= (Argb)c << shift;
        }
        f.rowColors[i] = colour;
    }
}
