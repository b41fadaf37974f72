"""Text conversion at the library boundary and handle capsules."""
import pytest

import vordalpy

to_bytes = vars(vordalpy)["__stringtobytes"]
to_text = vars(vordalpy)["__bytestostring"]
bridge = vordalpy._bridge


@pytest.mark.parametrize("value, expected", [
    ("abc", b"abc"),
    ("\u00e9", b"\xc3\xa9"),
    ("", b""),
])
def test_text_to_bytes(value, expected):
    assert to_bytes(value) == expected


def test_bytes_pass_through_unchanged():
    data = b"abc"
    assert to_bytes(data) is data

    class Sub(bytes):
        pass

    sub = Sub(b"x")
    assert to_bytes(sub) is sub


@pytest.mark.parametrize("value", [None, 3, bytearray(b"ab")])
def test_text_to_bytes_refuses_objects_without_encode(value):
    with pytest.raises(AttributeError):
        to_bytes(value)


def test_lone_surrogate_fails_to_encode():
    with pytest.raises(UnicodeEncodeError):
        to_bytes("\ud800")


@pytest.mark.parametrize("value", ["abc", None, 7])
def test_bytes_to_text_passes_other_objects(value):
    assert to_text(value) is value


def test_bytes_to_text_decodes_strictly():
    assert to_text(b"abc") == "abc"
    with pytest.raises(UnicodeDecodeError):
        to_text(b"\xff")


def test_null_handles_get_library_texts():
    assert bridge.VDLgeterrormsg(None) == b"No environment (null handle)"
    assert bridge.VDLgetmerrormsg(None) == b"No model (null handle)"


def test_bad_handle_is_reported_not_raised(capsys):
    import sys

    seen = []
    old_hook = sys.unraisablehook
    sys.unraisablehook = seen.append
    try:
        text = bridge.VDLgeterrormsg(5)
    finally:
        sys.unraisablehook = old_hook
    assert text == b"No environment (null handle)"
    assert [str(u.object) for u in seen] == ["vordalpy.__ptr"]
    assert "PyCapsule_GetPointer" in capsys.readouterr().err


def test_foreign_capsule_is_not_dereferenced():
    import ctypes

    make = ctypes.pythonapi.PyCapsule_New
    make.restype = ctypes.py_object
    make.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_void_p]
    stray = ctypes.create_string_buffer(64)
    capsule = make(ctypes.addressof(stray), None, None)
    assert bridge.VDLgeterrormsg(capsule) == b"Invalid environment (freed or not an environment)"
