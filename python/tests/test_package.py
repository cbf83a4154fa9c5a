"""The package as a user meets it: the project's version, help that documents every argument,
and type hints that cover the whole signature and ship with the package."""

import importlib.metadata
import inspect
import re
import typing
from pathlib import Path

import meshsimplifier
from meshsimplifier import Simplified, simplify

ROOT = Path(__file__).resolve().parents[2]


def test_version_is_the_projects():
    cmake = (ROOT / "CMakeLists.txt").read_text()
    project = re.search(r"project\(\s*MeshSimplifier\s+VERSION\s+([0-9.]+)", cmake).group(1)
    assert meshsimplifier.__version__ == project
    try:
        installed = importlib.metadata.version("meshsimplifier")
    except importlib.metadata.PackageNotFoundError:  # the build tree, imported by path
        return
    assert installed == project


def test_help_documents_every_argument_and_the_result():
    doc = inspect.getdoc(simplify)
    documented = set(re.findall(r"^(\w+)  +\S", doc, flags=re.MULTILINE))
    for name in inspect.signature(simplify).parameters:
        assert name in documented, f"help(simplify) does not describe {name}"
    for field in Simplified._fields:
        assert field in documented, f"help(simplify) does not describe the result's {field}"
    for error in ("TypeError", "ValueError", "KeyboardInterrupt"):
        assert error in doc


def test_type_hints_cover_the_signature_and_ship_with_the_package():
    hints = typing.get_type_hints(simplify)
    assert set(hints) == set(inspect.signature(simplify).parameters) | {"return"}
    assert hints["return"] is Simplified
    package = Path(meshsimplifier.__file__).parent
    assert (package / "py.typed").is_file()
    stub = (package / "_meshsimplifier.pyi").read_text()
    assert "def simplify(" in stub
