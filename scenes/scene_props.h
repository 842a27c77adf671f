// The pieces of world several scenes build alike: flares, fountains,
// floors, the dome, fog, a white light, and the late scenes' opening
// camera.
#pragma once

#include "tracer/vec3.h"

class Light;
class Plane;
class Sphere;
class Tracer;

// The five lens-flare elements of the main and still tracers.
void setFiveFlares(Tracer& tracer);

// Five particles born at source with a random velocity around rise
// upwards, under a gravity of -9.8 (the fountains of the phrases and cube
// scenes rise at 10).
void addFountainSprites(Tracer& tracer, Vec3 source, float rise = 10.0f);

// The shiny floor of the phrases and cube scenes: the plane y = 0 with
// texture 4 and a highlight of power 32; it casts no shadow.
Plane* makeShinyFloor();

// The textured floor plane y = height, texture axes x and z; it casts no
// shadow.
Plane* makeTexturedFloor(float height, int texture);

// The wobbling floor's (unnormalised) normal at local time t.
Vec3 floorWobble(float t);

// The inverted sphere of radius 150 around (0, 0, 50) with texture 6 at
// scale 3, seen from inside.
Sphere* makeDome();

// Fog from 0 to 500 fading to the grey background 0x404040.
void setGreyFog(Tracer& tracer);

// A white point light.
Light* makeWhiteLight(Vec3 place);

// The main camera's place until a scene's first render replaces it: eye
// (25, 75, -50) looking at (0, 20, 50), no roll.
void setOpeningCamera(Vec3& eye, Vec3& target, float& roll);
