"""The source tree's own rules: the module reaches the library only through
its public headers, and the constants of the C header are the module's."""
import pathlib
import re

import pytest

from vordalpy import VDL

ROOT = pathlib.Path(__file__).resolve().parents[1]
PUBLIC_HEADERS = {"vordal.h", "vordal_module.h"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def headers_below(lib, folder=""):
    """The headers under lib/folder, named as library sources include them."""
    return {p.relative_to(lib).as_posix() for p in (lib / folder).rglob("*.h")}


def private_library_includes(src, lib):
    """(file, header) for every include of a module source that names a
    library source file rather than one of the public headers."""
    lib_headers = headers_below(lib)
    found = []
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".cpp", ".h"):
            continue
        for header in INCLUDE.findall(path.read_text()):
            if header in PUBLIC_HEADERS:
                continue
            if "lib/" in header or header.startswith("..") or header in lib_headers:
                found.append((path.relative_to(src).as_posix(), header))
    return found


def test_module_uses_only_the_public_headers():
    assert private_library_includes(ROOT / "src", ROOT / "lib") == []


@pytest.mark.parametrize("header", ["../lib/solve/callback.h", "solve/callback.h"])
def test_a_private_include_is_found(tmp_path, header):
    src, lib = tmp_path / "src", tmp_path / "lib"
    (lib / "solve").mkdir(parents=True)
    (lib / "solve" / "callback.h").write_text("")
    (src / "bridge").mkdir(parents=True)
    (src / "bridge" / "kernel.cpp").write_text(f'#include "vordal.h"\n#include "{header}"\n')
    assert private_library_includes(src, lib) == [("bridge/kernel.cpp", header)]


# The engines' own headers stay at their edges: HiGHS's behind lib/solve/highs/
# (and the services that solve on HiGHS alone), so the store, the
# reformulations and the SCIP engine work on the library's solver model.
ENGINE_HEADERS = {"Highs.h", "Highs_c_api.h", "highs_c_api.h"}
HIGHS_USERS = ("solve/highs/", "solve/services/iis.cpp", "solve/services/tune.cpp", "derive/presolve.cpp")


def files_reaching(lib, targets):
    """Library files that include one of `targets`, directly or through
    headers of the library, relative to lib/."""
    includes = {p.relative_to(lib).as_posix(): set(INCLUDE.findall(p.read_text()))
                for p in lib.rglob("*") if p.suffix in (".cpp", ".h")}
    reaching = set()
    changed = True
    while changed:
        changed = False
        for name, headers in includes.items():
            if name not in reaching and headers & (targets | reaching):
                reaching.add(name)
                changed = True
    return reaching


def test_highs_headers_are_included_only_at_the_highs_edge():
    reaching = files_reaching(ROOT / "lib", ENGINE_HEADERS)
    assert sorted(f for f in reaching if not f.startswith(HIGHS_USERS)) == []


def test_a_header_reaching_highs_is_followed(tmp_path):
    (tmp_path / "solve" / "highs").mkdir(parents=True)
    (tmp_path / "solve" / "highs" / "edge.h").write_text('#include "Highs.h"\n')
    (tmp_path / "solve" / "neutral.h").write_text('#include "solve/highs/edge.h"\n')
    (tmp_path / "solve" / "user.cpp").write_text('#include "solve/neutral.h"\n')
    assert files_reaching(tmp_path, ENGINE_HEADERS) == {"solve/highs/edge.h", "solve/neutral.h", "solve/user.cpp"}


def test_store_includes_nothing_from_solve():
    # The store sits below the engines: what it asks of them is declared in
    # store/solving_side.h, never reached through their headers.
    lib = ROOT / "lib"
    reaching = files_reaching(lib, headers_below(lib, "solve"))
    assert sorted(f for f in reaching if f.startswith("store/")) == []


# Defines of the C header that the module's VDL namespace does not carry:
# parameter type and flag codes are the library's own vocabulary.
LIBRARY_ONLY = {"ERROR_NO_LICENSE", "PARAMTYPE_INT", "PARAMTYPE_DBL", "PARAMTYPE_STR",
                "PARAMFLAG_SILENT", "PARAMFLAG_OPAQUE"}


def header_defines():
    text = (ROOT / "include" / "vordal.h").read_text()
    return [(name, float(value) if "e" in value else int(value.rstrip("uU"), 0))
            for name, value in re.findall(r"^#define VDL_(\w+) (\S+)", text, re.M)]


def vdl_constant(name):
    if name.startswith("CB_"):
        return getattr(VDL.Callback, name[3:])
    return getattr(VDL, name)


@pytest.mark.parametrize("name, value", [d for d in header_defines() if d[0] not in LIBRARY_ONLY])
def test_header_define_is_the_vdl_constant(name, value):
    assert vdl_constant(name) == value
