#pragma once
// A texture coordinate of one facet corner, passed to G3Surface::AddFacet.

class G3TexCoo {
public:
    G3TexCoo() = default;
    G3TexCoo(double u_, double v_) : u(u_), v(v_) {}

    double u = 0.0;
    double v = 0.0;
};
