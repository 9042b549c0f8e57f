// The frame draws each band only as deep as the next band leaves it visible.
// Here every band is drawn whole, straight from the rules, over the same canvas
// and field, and the two pictures must agree to the byte.
#include <string.h>
#include <vector>
#include "canvas/rect_draw.h"
#include "tests/toy/frame_reference.h"

namespace {

std::vector<Argb> Pixels() {
    return std::vector<Argb>(canvas.pixels, canvas.pixels + (size_t)canvas.width * canvas.height);
}

void SetPixels(const std::vector<Argb>& p) { memcpy(canvas.pixels, p.data(), p.size() * sizeof(Argb)); }

class BandCut : public ToyTest {};

TEST_F(BandCut, FramesEqualEveryBandDrawnWhole) {
    struct Case { int width, height, radius; float force; int dots; } cases[] = {
        {1024, 768, 25, 2.0f, 1},
        {800, 600, 7, 1.25f, 0},
        {320, 200, 11, 2.0f, 1},
    };
    for (const Case& k : cases) {
        ResetToyState();
        MakeField(k.width, k.height);
        for (int y = 0; y < k.height; y++)  // a background that shows any pixel left undrawn
            for (int x = 0; x < k.width; x++) SetPixelAt(x, y, 0xFF000000u | (uint32_t)(x * 2654435761u ^ y));
        waveField.brushForce = k.force;
        waveField.showDots = k.dots;
        BuildRowColors(COLOR_SCHEMES[1].first, COLOR_SCHEMES[1].last);
        const WaveField& f = waveField;
        size_t masses = (size_t)f.rows * f.columns;
        int compared = 0;
        for (int frame = 1; frame <= 60; frame++) {
            FillRectangle({0, 0, canvas.width - 1, canvas.height - 1}, 0xFF787878u, BLEND_MUL);
            if (frame < 40)  // the brush sweeps across, then the field rings on its own
                ApplyBrush(k.width * frame / 40, k.height / 2 + (frame % 7) * 9, k.radius);
            StepWaveField();
            if (frame % 6 != 0) {
                DrawWaveField();
                continue;
            }
            std::vector<Argb> before = Pixels();
            std::vector<float> h(f.heights, f.heights + masses), v(f.velocities, f.velocities + masses);
            DrawWaveField();
            std::vector<Argb> drawn = Pixels();
            SetPixels(before);
            memcpy(f.heights, h.data(), masses * sizeof(float));
            memcpy(f.velocities, v.data(), masses * sizeof(float));
            DrawEveryBandWhole();
            ASSERT_TRUE(Pixels() == drawn) << k.width << "x" << k.height << " frame " << frame;
            compared++;
        }
        EXPECT_EQ(compared, 10);
        EXPECT_TRUE(GuardsIntact());
    }
}

}  // namespace
