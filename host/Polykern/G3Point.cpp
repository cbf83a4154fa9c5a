/*
 * Stores and overwrites a point's three coordinates in its inline array.
 */
#include "Polykern/G3Point.h"

G3Point::G3Point(double x, double y, double z) : coo_{x, y, z} {
}

G3Point::~G3Point() = default;

void G3Point::SetCoo(double x, double y, double z) {
    coo_[0] = x;
    coo_[1] = y;
    coo_[2] = z;
}
