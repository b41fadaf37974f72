import os


def __stringtobytes(string_in):
    if isinstance(string_in, bytes):
        return string_in
    return string_in.encode("UTF-8")


def __bytestostring(bytes_in):
    if isinstance(bytes_in, bytes):
        return bytes_in.decode()
    return bytes_in


# A file name as the library takes it.  The library reads a name up to its
# first NUL, so a name holding one would silently name another file: refused.
def __filenametobytes(filename):
    if not isinstance(filename, (str, bytes)):
        raise TypeError("file name must be str or bytes, not " + type(filename).__name__)
    filename = __stringtobytes(filename)
    if b"\0" in filename:
        raise ValueError("embedded null character in file name")
    return filename
