# Stand-in until the full constant namespace lands: only the constants the
# environment and parameter code read.
class VDL(object):
    VERSION_MAJOR = 10
    VERSION_MINOR = 0
    VERSION_TECHNICAL = 3
    INFINITY = 1e100
    UNDEFINED = 1e101
    ERROR_NULL_ARGUMENT = 10002
    ERROR_INVALID_ARGUMENT = 10003
    ERROR_UNKNOWN_PARAMETER = 10007
    ERROR_VALUE_OUT_OF_RANGE = 10008
    ERROR_FILE_READ = 10012
    ERROR_FILE_WRITE = 10013
