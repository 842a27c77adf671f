/*
 * Holds the one shared generator state, 1 until it is seeded.
 */
#include "texgen/random.h"

RandomState gRandom;
