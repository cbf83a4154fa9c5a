#pragma once
// A direction in space: a facet normal, or a per-corner normal passed to G3Surface::AddFacet.

class G3Normal {
public:
    G3Normal() = default;
    G3Normal(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}

    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};
