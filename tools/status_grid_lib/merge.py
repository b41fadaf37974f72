"""Blocks written on their own column numbers, joined into one model."""
import copy

INDEX_FIELDS = ("res", "arg", "bin", "x", "y")
LIST_FIELDS = ("cols", "args")


def shifted(d, k):
    d = copy.deepcopy(d)
    if "coefs" in d:
        d["coefs"] = {j + k: a for j, a in d["coefs"].items()}
    if "quad" in d:
        d["quad"] = [(i + k, j + k, q) for i, j, q in d["quad"]]
    for f in INDEX_FIELDS:
        if f in d:
            d[f] += k
    for f in LIST_FIELDS:
        if f in d:
            d[f] = [j + k for j in d[f]]
    return d


def top_objective(multi):
    """Index of the objective a joined block's own objective adds to: the
    highest priority, with a positive weight."""
    top = max(o["priority"] for o in multi)
    for i, o in enumerate(multi):
        if o["priority"] == top and o["weight"] > 0:
            return i
    i = next(i for i, o in enumerate(multi) if o["priority"] == top)
    multi[i]["weight"] = 1.0
    return i


def join(model, block):
    """Appends block's columns, elements and objective to model; returns the offset."""
    k = len(model.cols)
    model.cols += copy.deepcopy(block.cols)
    model.elems += [(kind, shifted(d, k)) for kind, d in block.elems]
    model.lazy += [shifted(d, k) for d in block.lazy]
    model.nonconvex |= block.nonconvex
    model.fixed_sense = model.fixed_sense or block.fixed_sense
    obj = {j + k: a for j, a in block.obj.items()}
    if block.multi:
        own = [dict(o, lin={j + k: a for j, a in o["lin"].items()}) for o in block.multi]
        if not model.multi:
            model.multi = own
            i = top_objective(model.multi)
            for j, a in model.obj.items():
                model.multi[i]["lin"][j] = model.multi[i]["lin"].get(j, 0.0) + a / model.multi[i]["weight"]
            model.obj = {}
        else:
            for i, o in enumerate(own):
                if i < len(model.multi):
                    for j, a in o["lin"].items():
                        model.multi[i]["lin"][j] = model.multi[i]["lin"].get(j, 0.0) + a
                else:
                    model.multi.append(o)
    if model.multi:
        i = top_objective(model.multi)
        w = model.multi[i]["weight"]
        for j, a in obj.items():
            model.multi[i]["lin"][j] = model.multi[i]["lin"].get(j, 0.0) + a / w
    else:
        model.add_obj(obj)
    model.obj_con += block.obj_con
    model.qobj += [(i + k, j + k, q) for i, j, q in block.qobj]
    model.pwlobj.update({j + k: v for j, v in block.pwlobj.items()})
    model.shadowed.update({j + k: v for j, v in block.shadowed.items()})
    return k
