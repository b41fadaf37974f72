

def __isscalar(value):
    try:
        float(value)
    except Exception:
        return False
    return True


def _extract_varlike_cindex(source, model=None):
    # The matrix classes come from later work; a class this module does not
    # bind matches nothing.
    if isinstance(source, Var):
        var = source
    elif isinstance(source, globals().get("MVar", ())):
        var = source.item()
    else:
        raise TypeError(format(source, "") + " is not a variable")
    cindex = var.__cindex__()
    if (model is not None and not model._owns(var)) or cindex < 0:
        raise VordalError(VDL.ERROR_NOT_IN_MODEL, "Variable not in model")
    return cindex


# kind, when given, is the one class (Constr or QConstr) the call takes:
# linear and quadratic constraints are numbered apart, so the index of the
# other kind would name an unrelated constraint.
def _extract_constrlike_cindex(source, model=None, kind=None):
    if isinstance(source, (Constr, QConstr)):
        constr = source
    elif isinstance(source, tuple(globals().get(name, ()) for name in ("MConstr", "MQConstr"))):
        constr = source.item()
    else:
        raise TypeError(format(source, "") + " is not a constraint")
    cindex = constr.__cindex__()
    if cindex < 0 or (model is not None and not model._owns(constr)):
        raise VordalError(VDL.ERROR_NOT_IN_MODEL, "Constraint not in model")
    if kind is not None and not isinstance(constr, kind):
        raise TypeError(format(source, "") + " is not a " + ("linear" if kind is Constr else "quadratic")
                        + " constraint")
    return cindex
