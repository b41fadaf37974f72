

def __geterrormsg(obj):
    if hasattr(obj, "_cmodel"):
        return __bytestostring(_bridge.VDLgetmerrormsg(obj._cmodel))
    if hasattr(obj, "_cenv"):
        return __bytestostring(_bridge.VDLgeterrormsg(obj._cenv))
    return ""


def __getattrinfo(obj, attrname):
    # Read from the instance dictionary: an object made without its
    # constructor (copy.copy) lacks _cmodel, and looking it up would come
    # back here through the object's attribute hook.
    code, attrtype, attrsize, settable = _bridge.VDLgetattrinfo(
        vars(obj).get("_cmodel"), __stringtobytes(attrname))
    if code:
        raise AttributeError("'vordalpy.%s' object has no attribute '%s'" % (obj._typename, attrname))
    return (attrtype, attrsize, settable)


def __getattr(obj, attrname):
    uattrname = __stringtobytes(attrname)
    attrtype, attrsize, settable = __getattrinfo(obj, attrname)
    if isinstance(obj, Model):
        if attrtype == 1:
            code, value = _bridge.VDLgetintattr(obj._cmodel, uattrname)
        elif attrtype == 2:
            code, value = _bridge.VDLgetdblattr(obj._cmodel, uattrname)
        elif attrtype == 3:
            code, value = _bridge.VDLgetstrattr(obj._cmodel, uattrname)
        else:
            raise AttributeError("'vordalpy.Model' object has no attribute '%s'" % (attrname,))
    else:
        # The handle's position, after the checks of its kind and model that
        # the bulk reads and writes make too, and of its state: a pending or
        # removed handle is refused here by name.
        cindex = _bridge.attrindices([obj], obj._cmodel, attrsize, attrname, True)[0]
        if attrtype == 0:
            code, value = _bridge.VDLgetcharattrelement(obj._cmodel, uattrname, cindex)
        elif attrtype == 1:
            code, value = _bridge.VDLgetintattrelement(obj._cmodel, uattrname, cindex)
        elif attrtype == 2:
            code, value = _bridge.VDLgetdblattrelement(obj._cmodel, uattrname, cindex)
        else:
            code, value = _bridge.VDLgetstrattrelement(obj._cmodel, uattrname, cindex)
    if code:
        # The attribute exists but has no value now.  name=None keeps
        # Python (3.12 on) from adding "Did you mean" with a similar name.
        raise AttributeError(__geterrormsg(obj), name=None)
    if attrtype == 0:
        # chr of the byte read as a signed 8-bit number
        return chr(value - 256 if value > 127 else value)
    if attrtype == 2:
        if value == VDL.UNDEFINED:
            return value
        if value >= VDL.INFINITY:
            return float("inf")
        if value <= -VDL.INFINITY:
            return float("-inf")
        return value
    if attrtype == 3:
        return "" if value is None else __bytestostring(value)
    return value


def __gettypedattrlist(obj, attrname, attrtype, inputlist):
    code, values = _bridge.attrlistget(obj._cmodel, __stringtobytes(attrname), attrtype, inputlist,
                                       VDL.INFINITY, VDL.UNDEFINED)
    if code:
        raise VordalError(code, obj)
    return values


def __setattr(obj, attrname, newval):
    # No attribute of a model changes while it is being solved.
    _bridge.checkidle(obj._cmodel)
    uattrname = __stringtobytes(attrname)
    attrtype, attrsize, settable = __getattrinfo(obj, attrname)
    ismodel = isinstance(obj, Model)
    if not ismodel:
        cindex = _bridge.attrindices([obj], obj._cmodel, attrsize, attrname, True)[0]
        if settable == 0:
            raise AttributeError("Attribute '%s' cannot be set" % (attrname,))
    if ismodel and attrtype not in (1, 2, 3):
        # The library has no model-level character attribute to write.
        raise AttributeError("Attribute '%s' cannot be set" % (attrname,))
    if attrtype == 0:
        # A character beyond U+007F would lose its high bits on the way.
        if not isinstance(newval, str) or (newval and ord(newval[0]) > 0x7F):
            raise AttributeError("Attribute '%s' takes character value" % (attrname,))
        value = ord(newval[0])
    elif attrtype == 1:
        if not isinstance(newval, int):
            raise AttributeError("Attribute '%s' takes integer value" % (attrname,))
        value = newval
    elif attrtype == 2:
        if not __isscalar(newval):
            raise AttributeError("Attribute '%s' takes double value" % (attrname,))
        if newval == float("inf"):
            value = VDL.INFINITY
        elif newval == -float("inf"):
            value = -VDL.INFINITY
        else:
            value = newval
    else:
        if not isinstance(newval, str):
            raise AttributeError("Attribute '%s' takes string value" % (attrname,))
        value = __stringtobytes(newval)
    if ismodel:
        setter = (None, _bridge.VDLsetintattr, _bridge.VDLsetdblattr, _bridge.VDLsetstrattr)[attrtype]
        code = setter(obj._cmodel, uattrname, value)
    else:
        setter = (_bridge.VDLsetcharattrelement, _bridge.VDLsetintattrelement,
                  _bridge.VDLsetdblattrelement, _bridge.VDLsetstrattrelement)[attrtype]
        code = setter(obj._cmodel, uattrname, cindex, value)
    if code:
        raise AttributeError(__geterrormsg(obj))


def __settypedattrlist(obj, attrname, attrtype, indlist, newval):
    _bridge.checkidle(obj._cmodel)
    code = _bridge.attrlistset(obj._cmodel, __stringtobytes(attrname), attrtype, indlist, newval,
                               VDL.INFINITY, attrname)
    if code:
        raise AttributeError(__geterrormsg(obj))


def __prefetchattr(obj, attrname):
    uattrname = __stringtobytes(attrname)
    attrtype, attrsize, settable = __getattrinfo(obj, attrname)
    if not isinstance(obj, Model) and attrsize != obj._typeenum:
        raise AttributeError("'vordalpy.%s' object has no attribute '%s'" % (obj._typename, attrname))
    if _bridge.VDLprefetchattr(obj._cmodel, uattrname):
        raise AttributeError(__geterrormsg(obj))
