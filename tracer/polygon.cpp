/*
 * Counts the edges met from the point toward larger x; an odd count means inside.
 */
#include "tracer/polygon.h"

bool pointInPolygon(Point2 point, const Point2* polygon, int count) {
  bool inside = false;
  for (int k = 1; k <= count; ++k) {
    const Point2 p = polygon[k - 1];
    // At k == count the modulo wraps to vertex 0, closing the outline.
    const Point2 q = polygon[k % count];
    const float dy = q.y - p.y;
    if (dy >= -0.01f && dy <= 0.01f) continue;  // horizontal edges never count
    const float x = p.x + (q.x - p.x) * (point.y - p.y) / dy;
    const bool spans = (p.y <= point.y && point.y <= q.y) || (q.y <= point.y && point.y <= p.y);
    if (point.x <= x && spans) inside = !inside;
  }
  return inside;
}
