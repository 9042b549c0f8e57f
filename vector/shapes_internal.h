// What the shapes keep to themselves, reached by the tests.
#pragma once
#include <stdint.h>

// The vertices of a whole circle of the radius; a rounded corner takes a quarter.
int32_t ArcSegments(float radius);
