"""Runs on several threads, the progress callback, stopping early and Ctrl-C."""

import os
import signal
import threading
import time
from concurrent.futures import ThreadPoolExecutor

import numpy as np
import pytest

from conftest import check_closed, icosphere
from meshsimplifier import simplify


@pytest.fixture(scope="module")
def big_sphere():
    return icosphere(6)  # 81920 triangles: long enough a run for several progress calls


@pytest.fixture(scope="module")
def small_sphere():
    return icosphere(3)


def test_two_threads_at_once_give_the_sequential_results(small_sphere):
    vertices, faces = small_sphere
    jobs = [dict(ratio=0.2), dict(target=300, border="free")]
    expected = [simplify(vertices, faces, **options) for options in jobs]
    with ThreadPoolExecutor(max_workers=2) as pool:
        futures = [pool.submit(simplify, vertices, faces, **options)
                   for options in jobs * 3]
        results = [future.result() for future in futures]
    for got, want in zip(results, expected * 3):
        np.testing.assert_array_equal(got.vertices, want.vertices)
        np.testing.assert_array_equal(got.faces, want.faces)
        check_closed(got.vertices, got.faces)


def test_the_gil_is_released_while_the_library_works(big_sphere):
    """The main thread keeps running Python while another thread simplifies: held, the GIL
    would leave one gap as long as the whole contraction loop."""
    vertices, faces = big_sphere
    done = threading.Event()
    results = []

    def work():
        results.append(simplify(vertices, faces, ratio=0.1))
        done.set()

    worker = threading.Thread(target=work)
    ticks = [time.perf_counter()]
    worker.start()
    while not done.is_set():
        time.sleep(0.002)
        ticks.append(time.perf_counter())
    worker.join()
    contraction = results[0].result.contract_seconds
    assert contraction > 0.1, "the run is too short to tell"
    assert max(np.diff(ticks)) < contraction / 2


def test_progress_reports_the_count_and_target(big_sphere):
    vertices, faces = big_sphere
    calls = []
    start = time.perf_counter()
    out = simplify(vertices, faces, ratio=0.1,
                   progress=lambda current, target: calls.append((current, target)))
    elapsed = time.perf_counter() - start
    assert not out.result.stopped
    assert calls[0] == (len(faces), out.result.target)  # when the contraction starts
    assert all(target == out.result.target for _, target in calls)
    counts = [current for current, _ in calls]
    assert counts == sorted(counts, reverse=True) and counts[-1] > out.result.target
    # At most about ten a second: the first one, then one per 100 ms at most.
    assert len(calls) <= 2 + 10 * elapsed
    if out.result.contract_seconds > 0.5:
        assert len(calls) >= 2


@pytest.mark.parametrize("stop_after", [1, 2])  # at the start, and in the loop
def test_progress_returning_false_stops_with_the_partial_result(big_sphere, stop_after):
    vertices, faces = big_sphere
    calls = []

    def progress(current, target):
        calls.append(current)
        return False if len(calls) == stop_after else None

    out = simplify(vertices, faces, ratio=0.02, progress=progress)
    if len(calls) < stop_after:
        pytest.fail(f"the run ended after {len(calls)} progress calls; make it longer")
    assert len(calls) == stop_after
    assert out.result.stopped
    assert "stopped early" in out.result.status_text
    assert out.result.status == 1
    # Stopped exactly at the count the callback saw, far from the target, still closed.
    assert len(out.faces) == calls[-1]
    assert len(out.faces) > out.result.target
    check_closed(out.vertices, out.faces)


def test_an_exception_from_progress_stops_the_run_and_is_raised(big_sphere):
    vertices, faces = big_sphere
    calls = []

    def progress(current, target):
        calls.append(current)
        raise LookupError("from the callback")

    with pytest.raises(LookupError, match="from the callback"):
        simplify(vertices, faces, ratio=0.1, progress=progress)
    assert len(calls) == 1


class _TruthRaises:
    """An answer whose truth test raises."""

    def __bool__(self):
        raise ArithmeticError("from the truth test")


# The callback's answer: false by Python's truth test stops the run, None and true ones go on.
ANSWERS = [(False, True), (0, True), (np.False_, True), ("", True), ([], True),
           (None, False), (True, False), (1, False), (np.True_, False), ("no", False)]


@pytest.mark.parametrize("answer, stops", ANSWERS, ids=[repr(a) for a, _ in ANSWERS])
@pytest.mark.parametrize("at_call", [1, 2])  # at the start, and in the loop
def test_a_false_answer_stops_the_run_and_any_other_goes_on(big_sphere, answer, stops, at_call):
    vertices, faces = big_sphere
    calls = []

    def progress(current, target):
        calls.append(current)
        return answer if len(calls) == at_call else None

    out = simplify(vertices, faces, ratio=0.02, progress=progress)
    if len(calls) < at_call:
        pytest.fail(f"the run ended after {len(calls)} progress calls; make it longer")
    assert out.result.stopped == stops
    if stops:
        assert len(calls) == at_call
        assert len(out.faces) == calls[-1]
        assert "stopped early" in out.result.status_text
    else:
        assert len(out.faces) <= out.result.target
    check_closed(out.vertices, out.faces)


RAISING = [(lambda: 1 / 0, ZeroDivisionError, "division by zero"),
           (lambda: _TruthRaises(), ArithmeticError, "from the truth test"),
           (lambda: np.array([True, False]), ValueError, "truth value of an array")]


@pytest.mark.parametrize("make, error, message", RAISING, ids=[e.__name__ for _, e, _ in RAISING])
@pytest.mark.parametrize("at_call", [1, 2])
def test_an_exception_from_progress_or_its_answer_is_raised_later_in_the_run(
        big_sphere, make, error, message, at_call):
    vertices, faces = big_sphere
    calls = []

    def progress(current, target):
        calls.append(current)
        return make() if len(calls) == at_call else None

    with pytest.raises(error, match=message):
        simplify(vertices, faces, ratio=0.02, progress=progress)
    assert len(calls) == at_call  # the run stopped there: never called again


@pytest.mark.skipif(threading.current_thread() is not threading.main_thread(),
                    reason="signals reach only the main thread")
def test_ctrl_c_stops_the_run_with_keyboard_interrupt(big_sphere):
    """SIGINT arrives while the library works: the progress bridge finds it at its next visit,
    before calling back again, and the run ends with KeyboardInterrupt. The callback is a
    built-in (dict.__setitem__), so no Python code of it could notice the signal instead; it
    only shows how far the run came."""
    vertices, faces = big_sphere
    seen = {}  # current -> target, one entry per call
    pid = os.getpid()
    stop_waiting = threading.Event()

    def interrupt():
        # Runs once the main thread is back in the library and has let go of the GIL.
        while not seen and not stop_waiting.is_set():
            time.sleep(0.001)
        if seen:
            os.kill(pid, signal.SIGINT)

    # A shell starts background jobs with SIGINT ignored, and Python then keeps it ignored: give
    # the test the interpreter's usual Ctrl-C handler whatever started it.
    previous = signal.signal(signal.SIGINT, signal.default_int_handler)
    sender = threading.Thread(target=interrupt)
    sender.start()
    try:
        with pytest.raises(KeyboardInterrupt):
            simplify(vertices, faces, ratio=0.02, progress=seen.__setitem__)
            time.sleep(5)  # a signal found only after the run would be raised here
    finally:
        stop_waiting.set()
        sender.join()
        signal.signal(signal.SIGINT, previous)
    assert len(seen) == 1
    # The module is still usable afterwards, and the whole run calls back more often.
    seen.clear()
    again = simplify(vertices, faces, ratio=0.02, progress=seen.__setitem__)
    check_closed(again.vertices, again.faces)
    assert len(seen) > 1
