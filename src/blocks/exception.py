# Stand-in until the full exception block lands: only what the environment
# and parameter code raise (text owners and Env owners).
class VordalError(Exception):
    """Vordal exception class"""

    def _get_message(self):
        return self._message

    def _set_message(self, message):
        self._message = message

    message = property(_get_message, _set_message)

    def __init__(self, errno, argument):
        self.errno = errno
        if isinstance(argument, str):
            self._message = argument
        elif isinstance(argument, Env):
            if argument._cenv is None:
                self._message = "Failed to create environment"
            else:
                self._message = __bytestostring(_bridge.VDLgeterrormsg(argument._cenv))

    def __str__(self):
        return self.message
