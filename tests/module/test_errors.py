"""VordalError, its owner dispatch and the library's error messages."""
import ctypes

import pytest

import vordalpy
from vordalpy import VordalError
from namespace_support import own_members

namespace = vars(vordalpy)
geterrormsg = namespace["__geterrormsg"]

ENV_KINDS = ["Env", "Batch"]
MODEL_KINDS = ["Model", "Var", "Constr", "SOS", "QConstr", "GenConstr", "MVar", "MConstr", "MQConstr"]

NO_ENV = "No environment (null handle)"
BAD_ENV = "Invalid environment (freed or not an environment)"
NO_MODEL = "No model (null handle)"
BAD_MODEL = "Invalid model (freed or not a model)"


def foreign_capsule():
    """An unnamed capsule around memory the library never handed out."""
    make = ctypes.pythonapi.PyCapsule_New
    make.restype = ctypes.py_object
    make.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_void_p]
    foreign_capsule.buffers.append(ctypes.create_string_buffer(64))
    return make(ctypes.addressof(foreign_capsule.buffers[-1]), None, None)


foreign_capsule.buffers = []


class Holder:
    """Anything that carries handles without being an owner class."""

    def __init__(self, **handles):
        self.__dict__.update(handles)


@pytest.fixture
def owners(monkeypatch):
    """Stand-in owner classes bound under the owner names for one test."""
    classes = {}
    for name in ENV_KINDS + MODEL_KINDS:
        classes[name] = type(name, (Holder,), {})
        monkeypatch.setitem(namespace, name, classes[name])
    return classes


@pytest.fixture
def no_owners(monkeypatch):
    for name in ENV_KINDS + MODEL_KINDS:
        monkeypatch.delitem(namespace, name, raising=False)


def test_text_owner():
    error = VordalError(-1, "Invalid Environment")
    assert error.errno == -1
    assert error.message == "Invalid Environment"
    assert str(error) == "Invalid Environment"
    assert error.args == (-1, "Invalid Environment")
    assert isinstance(error, Exception)


def test_text_subclass_is_kept_as_given():
    class Text(str):
        pass

    text = Text("kept")
    assert VordalError(3, text).message is text


def test_keyword_construction_leaves_args_empty():
    error = VordalError(errno=10003, argument="bad value")
    assert (error.args, error.errno, str(error)) == ((), 10003, "bad value")


@pytest.mark.parametrize("args", [(), (1,), (1, "a", "b")])
def test_constructor_takes_exactly_two_arguments(args):
    with pytest.raises(TypeError):
        VordalError(*args)


def test_message_can_be_assigned_not_deleted():
    error = VordalError(0, "before")
    error.message = "after"
    assert str(error) == "after"
    with pytest.raises(AttributeError):
        del error.message
    assert error.message == "after"


@pytest.mark.parametrize("kind, handle, expected", [
    ("Env", None, "Failed to create environment"),
    ("Batch", None, "Failed to create batch request"),
    ("Env", foreign_capsule(), BAD_ENV),
    ("Batch", foreign_capsule(), BAD_ENV),
])
def test_environment_owners(owners, kind, handle, expected):
    error = VordalError(10002, owners[kind](_cenv=handle))
    assert (error.errno, error.message) == (10002, expected)


@pytest.mark.parametrize("kind", MODEL_KINDS)
@pytest.mark.parametrize("handle, expected", [(None, NO_MODEL), (foreign_capsule(), BAD_MODEL)])
def test_model_and_handle_owners_report_the_model_message(owners, kind, handle, expected):
    assert VordalError(10004, owners[kind](_cmodel=handle)).message == expected


def test_subclass_instances_are_owners(owners):
    class MyModel(owners["Model"]):
        pass

    assert VordalError(1, MyModel(_cmodel=None)).message == NO_MODEL


def test_owner_classes_are_looked_up_at_each_construction(owners, monkeypatch):
    var = owners["Var"](_cmodel=None)
    assert VordalError(1, var).message == NO_MODEL
    monkeypatch.delitem(namespace, "Var")
    assert VordalError(1, var).message == str(var)


def test_unbound_owner_names_match_nothing(no_owners):
    holder = Holder(_cmodel=None, _cenv=None)
    error = VordalError(7, holder)
    assert (error.errno, error.message) == (7, str(holder))


def test_invalid_utf8_message_raises_decode_error(owners, monkeypatch):
    class Bridge:
        @staticmethod
        def VDLgetmerrormsg(handle):
            return b"\xff"

    monkeypatch.setitem(namespace, "_bridge", Bridge)
    with pytest.raises(UnicodeDecodeError):
        VordalError(1, owners["Model"](_cmodel=None))


@pytest.mark.parametrize("obj, expected", [
    (3, ""),
    (Holder(_cenv=None), NO_ENV),
    (Holder(_cenv=foreign_capsule()), BAD_ENV),
    (Holder(_cmodel=None), NO_MODEL),
    (Holder(_cmodel=None, _cenv=None), NO_MODEL),
])
def test_geterrormsg(obj, expected):
    assert geterrormsg(obj) == expected


def test_geterrormsg_takes_one_positional_argument():
    with pytest.raises(TypeError):
        geterrormsg(obj=3)
    with pytest.raises(TypeError):
        geterrormsg()


def test_exception_class_layout():
    assert VordalError.__module__ == "vordalpy"
    assert VordalError.__doc__ == "Vordal exception class"
    members = own_members(VordalError)
    assert members == ["_get_message", "_set_message", "message", "__init__", "__str__"]
    assert VordalError.message.fget is VordalError._get_message
    assert VordalError.message.fset is VordalError._set_message
    assert VordalError.message.fdel is None
