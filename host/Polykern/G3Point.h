#pragma once
// A point in space with extended data.

#include "Polykern/G3Obj.h"

class G3Point : public G3Obj {
public:
    G3Point(double x, double y, double z);
    ~G3Point() override;

    // The point's x, y, z, valid while the point lives.
    const double* GetCoo() const { return coo_; }
    void SetCoo(double x, double y, double z);

private:
    double coo_[3];
};
