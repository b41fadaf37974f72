import os


def __stringtobytes(string_in):
    if isinstance(string_in, str):
        return string_in.encode("UTF-8")
    return string_in


def __bytestostring(bytes_in):
    if isinstance(bytes_in, bytes):
        return bytes_in.decode()
    return bytes_in
