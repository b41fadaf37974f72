def __geterrormsg(obj):
    if hasattr(obj, "_cmodel"):
        return __bytestostring(_bridge.VDLgetmerrormsg(obj._cmodel))
    if hasattr(obj, "_cenv"):
        return __bytestostring(_bridge.VDLgeterrormsg(obj._cenv))
    return ""
