#pragma once
// Small generated meshes for the tests, as plain indexed triangle lists.

#include <array>
#include <vector>

#include "framework/Vec4.h"

namespace mstest {

struct IndexedMesh {
    std::vector<MO::Vec4> positions;            // w = 1
    std::vector<std::array<int, 3>> triangles;  // counter-clockwise seen from outside
};

// Closed, genus 0: four triangles, every pair of vertices joined.
IndexedMesh MakeTetrahedron(double size = 1.0);
// Open, flat: nx by ny quads in the z = 0 plane, each split in two; (nx+1)(ny+1) vertices.
IndexedMesh MakeGrid(int nx, int ny, double size = 1.0);
// Open, curved: the grid lifted onto z = amplitude * sin(x) * cos(y) style bumps.
IndexedMesh MakeWavyGrid(int nx, int ny, double size = 1.0, double amplitude = 0.2);
// Closed, genus 0: a latitude/longitude sphere with poles (rings >= 2, segments >= 3).
IndexedMesh MakeSphere(int rings, int segments, double radius = 1.0);
// Closed, genus 1.
IndexedMesh MakeTorus(int majorSegments, int minorSegments, double majorRadius = 1.0,
                      double minorRadius = 0.35);
// Closed, genus 0, smooth: the octahedron |x| + |y| + |z| = n cut into 8 n^2 triangles on the
// integer lattice, pushed onto a sphere and gently displaced along the radius (a blob, not a
// sphere: no two regions look alike). Valence 6 almost everywhere, like a scan.
IndexedMesh MakeSmoothBlob(int n);
// Closed, genus 0: a cylinder of `segments` quads around (each split in two) between two flat
// caps, each cap a fan of `segments` triangles around its centre, the shape of a CAD part whose
// caps were written as one polygon each.
IndexedMesh MakeFanCylinder(int segments, double radius = 1.0, double height = 1.0);
// Three triangles sharing the side (0, 1): a non-manifold fin, plus a flat strip around it.
IndexedMesh MakeNonManifoldFin();
// A flat grid whose triangle 0 is listed twice.
IndexedMesh MakeGridWithDuplicateTriangle(int nx, int ny);

// Every position multiplied by s and then moved by offset (w stays 1).
IndexedMesh Transformed(IndexedMesh mesh, double scale, const MO::Vec4& offset);

}  // namespace mstest
