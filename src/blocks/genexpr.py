def _special_gcargs_concat(*args):
    # Flat to one level: each argument contributes its items (a tupledict its
    # values), or itself when it cannot be iterated.
    result = []
    for arg in args:
        try:
            result += arg.values() if isinstance(arg, tupledict) else arg
        except Exception:
            result.append(arg)
    return result


class GenExpr(object):
    "\n  General expression class.  Used by General constraints.\n  "

    def __ne__(self, other):
        raise VordalError(VDL.ERROR_INVALID_ARGUMENT,
                          "General expressions can only be the right hand side part of an assignment to a single "
                          "variable")

    def __eq__(self, other):
        GenExpr.__ne__(self, other)


class GenExprAbs(GenExpr):
    def __init__(self, argvar):
        self.argvar = argvar

    def __repr__(self):
        return "<vordal.GenExprAbs: ({:s})>".format(str(self.argvar))

    def _addAsConstr(self, model, resvar, name):
        return model.addGenConstrAbs(resvar, self.argvar, name)


def abs_(argvar):
    "Return expression for the absolute value of argvar"
    return GenExprAbs(argvar)


class GenExprAnd(GenExpr):
    def __init__(self, argvars):
        self.argvars = argvars

    def __repr__(self):
        return "<vordal.GenExprAnd: ({:s})>".format(str(self.argvars))

    def _addAsConstr(self, model, resvar, name):
        return model.addGenConstrAnd(resvar, self.argvars, name)


def and_(*args):
    "Return expression for logical 'and' "
    return GenExprAnd(_special_gcargs_concat(*args))


all_ = and_


class GenExprOr(GenExpr):
    def __init__(self, argvars):
        self.argvars = argvars

    def __repr__(self):
        return "<vordal.GenExprOr: ({:s})>".format(str(self.argvars))

    def _addAsConstr(self, model, resvar, name):
        return model.addGenConstrOr(resvar, self.argvars, name)


def or_(*args):
    "Return expression for logical 'or' "
    return GenExprOr(_special_gcargs_concat(*args))


any_ = or_


class GenExprMax(GenExpr):
    def __init__(self, argvars, constant):
        self.argvars = argvars
        self.constant = constant

    def __repr__(self):
        return "<vordal.GenExprMax: ({:s}), constant={:s}>".format(str(self.argvars), str(self.constant))

    def _addAsConstr(self, model, resvar, name):
        return model.addGenConstrMax(resvar, self.argvars, self.constant, name)


def max_(*args, constant=None):
    "Return expression for maximum"
    return GenExprMax(_special_gcargs_concat(*args), constant)


class GenExprMin(GenExpr):
    def __init__(self, argvars, constant):
        self.argvars = argvars
        self.constant = constant

    def __repr__(self):
        return "<vordal.GenExprMin: ({:s}), constant={:s}>".format(str(self.argvars), str(self.constant))

    def _addAsConstr(self, model, resvar, name):
        return model.addGenConstrMin(resvar, self.argvars, self.constant, name)


def min_(*args, constant=None):
    "Return expression for minimum"
    return GenExprMin(_special_gcargs_concat(*args), constant)


class GenExprNorm(GenExpr):
    def __init__(self, argvars, which):
        self.argvars = argvars
        self.which = which

    def __repr__(self):
        return "<vordal.GenExprNorm-{:s}: ({:s})>".format(str(self.which), str(self.argvars))

    def _addAsConstr(self, model, resvar, name):
        return model.addGenConstrNorm(resvar, self.argvars, self.which, name)


def norm(argvars, which):
    "Return expression for norm of a vector"
    return GenExprNorm(argvars, which)
