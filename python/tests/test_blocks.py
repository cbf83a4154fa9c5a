"""Simplifying in blocks: the same arrays on this process's threads, on a thread pool, on a
process pool and on a dask cluster of two worker processes, and the program's own result; the
border modes hold; a failing block fails the run by name."""

import concurrent.futures

import numpy as np
import pytest

from conftest import border_vertices, check_closed, check_triangle_mesh, grid_points, \
    grid_triangles, icosphere
from meshsimplifier import simplify
from test_matches_program import read_off, write_ply


@pytest.fixture(scope="module")
def sphere():
    return icosphere(5)  # 20,480 triangles


def same(a, b):
    assert np.array_equal(a.vertices, b.vertices)
    assert np.array_equal(a.faces, b.faces)
    if a.face_attributes is None:
        assert b.face_attributes is None
    else:
        assert np.array_equal(a.face_attributes, b.face_attributes)
    assert a.result.status == b.result.status


def test_blocks_give_a_closed_result_at_the_target(sphere):
    vertices, faces = sphere
    out = simplify(vertices, faces, ratio=0.1, border="free", blocks=1000)
    check_closed(out.vertices, out.faces)
    assert out.result.target == 2048
    assert 2046 <= len(out.faces) <= 2048
    assert out.result.input_triangles == 20480
    assert not out.result.stopped


def test_every_executor_gives_the_same_arrays(sphere):
    vertices, faces = sphere
    ids = np.arange(len(faces)) // 1000
    threads = simplify(vertices, faces, ratio=0.1, blocks=1000, face_attributes=ids)
    assert set(np.unique(threads.face_attributes)) <= set(np.unique(ids))
    with concurrent.futures.ThreadPoolExecutor(3) as pool:
        same(threads, simplify(vertices, faces, ratio=0.1, blocks=1000, face_attributes=ids,
                               executor=pool))
    with concurrent.futures.ProcessPoolExecutor(2) as pool:
        same(threads, simplify(vertices, faces, ratio=0.1, blocks=1000, face_attributes=ids,
                               executor=pool))


def test_a_mesh_for_one_call_sends_the_executor_no_task(sphere):
    vertices, faces = sphere
    ids = np.arange(len(faces)) // 1000
    one_call = simplify(vertices, faces, ratio=0.1, face_attributes=ids, blocks="off")

    class NoTasks:
        def submit(self, *args, **kwargs):
            raise AssertionError("a task was sent for a mesh that goes through one call")

    for blocks in ("off", "auto"):  # auto: 20,480 triangles are too few for blocks
        out = simplify(vertices, faces, ratio=0.1, face_attributes=ids, blocks=blocks,
                       executor=NoTasks())
        same(one_call, out)
        assert out.result.target == one_call.result.target
        assert out.result.input_triangles == one_call.result.input_triangles


def test_best_quality_reaches_both_passes_and_every_executor(sphere):
    vertices, faces = sphere
    standard = simplify(vertices, faces, ratio=0.1, blocks=1000)
    best = simplify(vertices, faces, ratio=0.1, quality="best", blocks=1000)
    check_closed(best.vertices, best.faces)
    assert 2046 <= len(best.faces) <= 2048
    assert not np.array_equal(best.vertices, standard.vertices)
    # The executor's tasks carry the setting to the first pass: the arrays match the threads'.
    with concurrent.futures.ThreadPoolExecutor(2) as pool:
        same(best, simplify(vertices, faces, ratio=0.1, quality="best", blocks=1000,
                            executor=pool))


def test_a_dask_cluster_of_two_worker_processes_gives_the_same_arrays(sphere):
    distributed = pytest.importorskip("distributed")
    vertices, faces = sphere
    threads = simplify(vertices, faces, ratio=0.1, border="free", blocks=700)
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                  dashboard_address=None) as cluster, \
            distributed.Client(cluster) as client:
        on_cluster = simplify(vertices, faces, ratio=0.1, border="free", blocks=700,
                              executor=client)
        assert len(client.scheduler_info()["workers"]) == 2
    same(threads, on_cluster)


def test_blocks_match_the_program(sphere, meshsimplify_exe, tmp_path):
    import subprocess
    vertices, faces = sphere
    write_ply(tmp_path / "in.ply", vertices, faces)
    subprocess.run([meshsimplify_exe, str(tmp_path / "in.ply"), "-o", str(tmp_path / "out.off"),
                    "--ratio", "0.2", "--blocks", "900", "-j", "2", "-q"], check=True)
    out_vertices, out_faces = read_off(tmp_path / "out.off")
    ours = simplify(vertices, faces, ratio=0.2, blocks=900)
    assert np.array_equal(ours.vertices, out_vertices)
    assert np.array_equal(ours.faces, out_faces)


def test_lock_keeps_the_border_exactly_through_both_passes():
    n = 60
    vertices, faces = grid_points(n), grid_triangles(n)
    border = {tuple(vertices[v]) for v in border_vertices(faces)}
    for executor in (None, concurrent.futures.ThreadPoolExecutor(2)):
        out = simplify(vertices, faces, ratio=0.1, border="lock", blocks=500, executor=executor)
        check_triangle_mesh(out.vertices, out.faces)
        assert {tuple(out.vertices[v]) for v in border_vertices(out.faces)} == border


class FailingExecutor:
    """Runs tasks at once; the third fails."""

    def __init__(self, error):
        self.error = error
        self.calls = 0

    def submit(self, function, *args):
        future = concurrent.futures.Future()
        self.calls += 1
        if self.calls == 3:
            future.set_exception(self.error)
        else:
            future.set_result(function(*args))
        return future


@pytest.mark.parametrize("error", [MemoryError(), RuntimeError("the worker died")])
def test_a_failing_block_fails_the_run_by_name(sphere, error):
    vertices, faces = sphere
    with pytest.raises(RuntimeError, match=r"^block 3 of \d+: ") as raised:
        simplify(vertices, faces, ratio=0.1, blocks=1000, executor=FailingExecutor(error))
    assert raised.value.__cause__ is error


@pytest.mark.parametrize("blocks, error", [("some", ValueError), (0, ValueError),
                                           (2**31, ValueError), (1.5, TypeError),
                                           (True, TypeError)])
def test_bad_blocks_settings_are_refused(sphere, blocks, error):
    vertices, faces = sphere
    with pytest.raises(error, match="blocks"):
        simplify(vertices, faces, blocks=blocks)


def test_an_executor_needs_submit(sphere):
    vertices, faces = sphere
    with pytest.raises(TypeError, match="executor"):
        simplify(vertices, faces, blocks=1000, executor=object())


def test_small_meshes_take_one_call_unless_told(sphere):
    vertices, faces = sphere
    same(simplify(vertices, faces, ratio=0.3), simplify(vertices, faces, ratio=0.3, blocks="off"))
    assert not np.array_equal(simplify(vertices, faces, ratio=0.3).vertices,
                              simplify(vertices, faces, ratio=0.3, blocks=2000).vertices)
