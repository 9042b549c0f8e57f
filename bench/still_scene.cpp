// Prints the anchors' scene of bench_frame (the still sine field, every band
// to its full depth, and its dots) as JSON, for drawing it with other
// libraries (bench/bench_skia.js): the grey of the multiply pass, the top
// band, each band's outline and colour, and each dot's centre and radius,
// in viewport pixels as Undarel's primitives take them.
//
//   still_scene WIDTH HEIGHT
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include "tests/support/fake_platform.h"
#include "tests/support/test_canvas.h"
#include "toy/field.h"
#include "toy/toy.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: still_scene WIDTH HEIGHT\n");
        return 2;
    }
    const int width = atoi(argv[1]), height = atoi(argv[2]);
    ResetFakePlatform();
    waveField = WaveField{};
    MakeTestCanvas(width, height, 0xFF000000u);
    AllocateWaveField();
    BuildRowColors(COLOR_SCHEMES[0].first, COLOR_SCHEMES[0].last);
    WaveField& f = waveField;
    // As bench/still_scene.h's SetUpStillScene and UndarelStillScene.
    for (int r = 0; r < f.rows; r++)
        for (int c = 0; c < f.columns; c++)
            f.heights[r * f.columns + c] = 3.4f * sinf(c * 0.21f + r * 0.5f) + 1.3f * sinf(c * 0.77f + r);
    printf("{\"width\":%d,\"height\":%d,\"grey\":%u,\"top\":{\"bottom\":%d,\"colour\":%u},\"bands\":[\n", width,
           height, 0xFF787878u, BAND_DEPTH, f.rowColors[0]);
    for (int r = 0; r < f.rows; r++) {
        const float* h = f.heights + r * f.columns;
        float restY = (float)(f.topRowY + ROW_SPACING * r);
        printf("%s{\"colour\":%u,\"points\":[", r ? ",\n" : "", f.rowColors[r + 1]);
        for (int c = 0; c < f.columns; c++) {
            float d = HEIGHT_SCALE * h[c];
            if (d < ROW_SPACING - BAND_DEPTH) d = ROW_SPACING - BAND_DEPTH;
            printf("%s%.9g,%.9g", c ? "," : "", (double)(COLUMN_SPACING * c), (double)(restY - d));
        }
        printf(",%.9g,%.9g,0,%.9g],\"dots\":[", (double)(COLUMN_SPACING * (f.columns - 1)), (double)(restY + BAND_DEPTH),
               (double)(restY + BAND_DEPTH));
        for (int c = 0; c < f.columns; c++) {
            float d = HEIGHT_SCALE * h[c];
            printf("%s%d,%d,%.9g", c ? "," : "", COLUMN_SPACING * c, (int)(restY - d), (double)(fabsf(d * 0.01f) + 0.5f));
        }
        printf("]}");
    }
    printf("]}\n");
    FreeWaveField();
    return 0;
}
