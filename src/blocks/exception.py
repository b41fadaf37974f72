class VordalError(Exception):
    """Vordal exception class"""

    def _get_message(self):
        return self._message

    def _set_message(self, message):
        self._message = message

    message = property(_get_message, _set_message)

    def __init__(self, errno, argument):
        # Owner classes belong to later blocks and are looked up at each
        # construction; a name that is not bound yet matches nothing.
        bound = globals().get
        self.errno = errno
        if isinstance(argument, str):
            self._message = argument
        elif isinstance(argument, (bound("Env", ()), bound("Batch", ()))):
            if argument._cenv is not None:
                self._message = __bytestostring(_bridge.VDLgeterrormsg(argument._cenv))
            elif isinstance(argument, bound("Env", ())):
                self._message = "Failed to create environment"
            else:
                self._message = "Failed to create batch request"
        elif isinstance(argument, tuple(bound(name, ()) for name in (
                "Model", "Var", "Constr", "SOS", "QConstr", "GenConstr", "MVar", "MConstr", "MQConstr"))):
            self._message = __bytestostring(_bridge.VDLgetmerrormsg(argument._cmodel))
        else:
            # Not an owner the library knows: show the argument itself rather
            # than leave an exception whose str() fails.
            self._message = str(argument)

    def __str__(self):
        return self.message
