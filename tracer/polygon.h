#pragma once

struct Point2 {
  float x;
  float y;
};

// Parity test of a point against a closed polygon of count points. Edges
// whose height change is within 0.01 are skipped; a point on an edge's
// height range at or left of the edge flips the parity.
bool pointInPolygon(Point2 point, const Point2* polygon, int count);
