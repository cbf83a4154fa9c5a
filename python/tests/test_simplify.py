"""simplify on good input: closed meshes stay closed, borders follow their mode, attributes and
polygons come through, and the inputs are left as they were."""

import math

import numpy as np
import pytest

from conftest import (border_vertices, check_closed, check_triangle_mesh, grid_points,
                      grid_quads, grid_triangles, icosphere)
from meshsimplifier import simplify


@pytest.fixture(scope="module")
def sphere():
    return icosphere(4)  # 2562 vertices, 5120 triangles


@pytest.mark.parametrize("ratio", [1.0, 0.5, 0.25, 0.1, 0.02])
def test_sphere_stays_closed_at_ratio(sphere, ratio):
    vertices, faces = sphere
    out = simplify(vertices, faces, ratio=ratio)
    target = math.floor(ratio * len(faces))
    assert out.result.target == target
    assert out.result.status == 1 and out.result.status_text == "simplified"
    assert not out.result.stopped
    assert len(out.faces) == target == out.result.output_triangles
    assert len(out.vertices) == out.result.output_vertices == target // 2 + 2  # genus 0
    check_closed(out.vertices, out.faces)
    # Contracting onto the segment between two points of the unit sphere stays inside it.
    radii = np.linalg.norm(out.vertices, axis=1)
    assert radii.max() <= 1.0 + 1e-12 and radii.min() > 0.5
    assert out.face_attributes is None
    assert (out.result.input_vertices, out.result.input_faces) == (len(vertices), len(faces))
    assert out.result.input_triangles == len(faces)


@pytest.mark.parametrize("kwargs, target", [
    ({}, 2560),                       # the default is ratio 0.5
    ({"target": 1000}, 1000),
    ({"percent": 25}, 1280),
    ({"percent": 12.5}, 640),
    ({"ratio": 0.0}, 0),
])
def test_target_options(sphere, kwargs, target):
    vertices, faces = sphere
    out = simplify(vertices, faces, **kwargs)
    assert out.result.target == target
    assert len(out.faces) >= max(target, 4)  # a closed surface needs four triangles
    assert len(out.faces) <= max(target, 4) + 2
    check_closed(out.vertices, out.faces)


def test_face_dtype_follows_an_int32_input(sphere):
    vertices, faces = sphere
    assert simplify(vertices, faces.astype(np.int32)).faces.dtype == np.int32
    assert simplify(vertices, faces).faces.dtype == np.int64
    assert simplify(vertices, faces.tolist()).faces.dtype == np.int64


def test_float32_and_integer_vertices_give_the_float64_result():
    vertices, faces = icosphere(2)
    scaled = np.round(vertices * 1000)
    expected = simplify(scaled, faces, ratio=0.3)
    for variant in (scaled.astype(np.int32), scaled.astype(np.float32), scaled.tolist()):
        out = simplify(variant, faces, ratio=0.3)
        np.testing.assert_array_equal(out.vertices, expected.vertices)
        np.testing.assert_array_equal(out.faces, expected.faces)


@pytest.fixture(scope="module")
def sheet():
    n = 25
    return grid_points(n), grid_triangles(n)


def border_positions(vertices, faces):
    return {tuple(vertices[v]) for v in border_vertices(faces)}


@pytest.mark.parametrize("border", ["free", "keep", "lock"])
def test_border_modes_on_an_open_sheet(sheet, border):
    vertices, faces = sheet
    out = simplify(vertices, faces, ratio=0.2, border=border)
    check_triangle_mesh(out.vertices, out.faces)
    assert out.result.status == 1
    before = border_positions(vertices, faces)
    after = border_positions(out.vertices, out.faces)
    # Distance of each result border vertex from the square's outline in the plane.
    xy = out.vertices[sorted(border_vertices(out.faces))][:, :2]
    off_outline = np.minimum(np.abs(xy), np.abs(xy - 1.0)).min(axis=1)
    if border == "lock":
        # Never moved, never removed: the same border, bit for bit.
        assert after == before
        assert len(out.faces) >= out.result.target
    else:
        assert after != before  # the border was simplified too
        # The last contraction may take a triangle or two more than the target needs.
        assert out.result.target - 3 <= len(out.faces) <= out.result.target
        if border == "keep":
            assert off_outline.max() < 1e-6


def test_free_border_moves_off_its_outline_more_than_keep(sheet):
    vertices, faces = sheet

    def drift(border):
        out = simplify(vertices, faces, ratio=0.05, border=border)
        xy = out.vertices[sorted(border_vertices(out.faces))][:, :2]
        return np.minimum(np.abs(xy), np.abs(xy - 1.0)).min(axis=1).max()

    assert drift("free") > drift("keep")


def test_attributes_follow_their_triangles_without_contraction(sphere):
    vertices, faces = sphere
    ids = np.arange(len(faces), dtype=np.int64) * 7 - 3
    out = simplify(vertices, faces, ratio=1.0, face_attributes=ids)
    assert out.face_attributes.dtype == ids.dtype
    source = {frozenset(map(tuple, vertices[f])): i for f, i in zip(faces, ids.tolist())}
    carried = {frozenset(map(tuple, out.vertices[f])): i
               for f, i in zip(out.faces, out.face_attributes.tolist())}
    assert carried == source


def test_attributes_are_carried_through_contraction(sphere):
    vertices, faces = sphere
    centroids = vertices[faces].mean(axis=1)
    # Two halves plus a band without attributes (-1).
    ids = np.where(centroids[:, 2] > 0.2, 11, np.where(centroids[:, 2] < -0.2, 22, -1))
    ids = ids.astype(np.int32)
    out = simplify(vertices, faces, ratio=0.1, face_attributes=ids)
    check_closed(out.vertices, out.faces)
    assert out.face_attributes.dtype == np.int32
    assert out.face_attributes.shape == (len(out.faces),)
    assert set(out.face_attributes.tolist()) == {11, 22, -1}
    z = out.vertices[out.faces].mean(axis=1)[:, 2]
    assert (z[out.face_attributes == 11] > 0).all()
    assert (z[out.face_attributes == 22] < 0).all()


def polygon_sheet():
    """A 6x6 vertex sheet of quads, with a pentagon and a triangle in place of two quads."""
    n = 6
    vertices = grid_points(n)
    quads = grid_quads(n).tolist()
    # Add a vertex in the middle of the first quad's bottom side and make that quad a pentagon.
    vertices = np.vstack([vertices, [(vertices[0] + vertices[1]) / 2]])
    a, b, c, d = quads[0]
    polygons = [[a, len(vertices) - 1, b, c, d]] + quads[1:]
    # The neighbouring quad below does not exist (it is the border), so the sheet stays valid.
    last = polygons.pop()
    polygons += [[last[0], last[1], last[2]], [last[0], last[2], last[3]]]
    return vertices, polygons


def padded(polygons):
    width = max(len(p) for p in polygons)
    return np.array([p + [-1] * (width - len(p)) for p in polygons], dtype=np.int64)


def test_polygons_are_triangulated_inside_their_own_corners():
    vertices, polygons = polygon_sheet()
    ids = np.arange(len(polygons))
    out = simplify(vertices, polygons, ratio=1.0, face_attributes=ids)
    check_triangle_mesh(out.vertices, out.faces)
    assert out.result.input_triangles == sum(len(p) - 2 for p in polygons) == len(out.faces)
    for triangle, source in zip(out.faces, out.face_attributes):
        corners = {tuple(out.vertices[v]) for v in triangle}
        assert corners <= {tuple(vertices[v]) for v in polygons[source]}
    assert sorted(np.bincount(out.face_attributes).tolist()) == sorted(
        len(p) - 2 for p in polygons)


def object_array(polygons):
    array = np.empty(len(polygons), dtype=object)
    array[:] = [np.array(p, dtype=np.int32) for p in polygons]
    return array


@pytest.mark.parametrize("ratio", [1.0, 0.5])
@pytest.mark.parametrize("form", [padded, object_array, lambda p: (tuple(f) for f in p)],
                         ids=["padded array", "object array", "generator of tuples"])
def test_polygon_forms_agree_with_the_list(ratio, form):
    vertices, polygons = polygon_sheet()
    as_list = simplify(vertices, polygons, ratio=ratio)
    other = simplify(vertices, form(polygons), ratio=ratio)
    assert len(as_list.faces) == math.floor(ratio * as_list.result.input_triangles)
    np.testing.assert_array_equal(as_list.vertices, other.vertices)
    np.testing.assert_array_equal(as_list.faces, other.faces)
    check_triangle_mesh(other.vertices, other.faces)


def test_repeated_corners_are_cleaned_like_the_program_does():
    vertices, faces = icosphere(2)
    # A triangle with a repeated corner, a quad with one (becomes a triangle), and an unused
    # vertex: the first is dropped, the vertex left out.
    spare = np.vstack([vertices, [[5.0, 5.0, 5.0]]])
    extra = [[0, 0, 1]]
    out = simplify(spare, faces.tolist() + extra, ratio=1.0)
    assert out.result.dropped_faces == 1
    assert out.result.unused_vertices == 1
    assert len(out.vertices) == len(vertices) and len(out.faces) == len(faces)
    check_closed(out.vertices, out.faces)


def test_defective_input_reports_status_2():
    vertices, faces = icosphere(2)
    # A fin: a third triangle on one edge makes the edge non-manifold.
    a, b = faces[0][:2]
    vertices = np.vstack([vertices, [[2.0, 2.0, 2.0]]])
    faces = np.vstack([faces, [[a, b, len(vertices) - 1]]])
    out = simplify(vertices, faces, ratio=0.5)
    assert out.result.status == 2
    assert "defects" in out.result.status_text


def test_inputs_are_not_modified(sphere):
    vertices, faces = sphere
    vertices, faces = vertices.copy(), faces.copy()
    ids = np.arange(len(faces), dtype=np.int32)
    keep = vertices.copy(), faces.copy(), ids.copy()
    for array in (vertices, faces, ids):
        array.flags.writeable = False  # read-only arrays are accepted too
    out = simplify(vertices, faces, ratio=0.3, face_attributes=ids)
    for array, before in zip((vertices, faces, ids), keep):
        np.testing.assert_array_equal(array, before)
    # The results are new arrays, not views of the inputs.
    for result in out[:3]:
        for array in (vertices, faces, ids):
            assert not np.shares_memory(result, array)


def test_input_lists_are_not_modified():
    vertices, polygons = polygon_sheet()
    vertex_list = vertices.tolist()
    before = [list(p) for p in polygons], [list(v) for v in vertex_list]
    simplify(vertex_list, polygons, ratio=0.5)
    assert (polygons, vertex_list) == before


def test_best_quality_stays_closed_and_lies_closer_to_the_sphere(sphere):
    vertices, faces = sphere

    def deviation(quality):
        out = simplify(vertices, faces, ratio=0.1, quality=quality)
        check_closed(out.vertices, out.faces)
        assert len(out.faces) <= len(faces) // 10
        centroids = out.vertices[out.faces].mean(axis=1)
        return np.sqrt(np.mean((np.linalg.norm(centroids, axis=1) - 1.0) ** 2))

    standard = deviation("standard")
    assert standard == deviation("standard"), "the same run twice gives the same result"
    assert deviation("best") < standard
