import os


def __stringtobytes(string_in):
    if isinstance(string_in, bytes):
        return string_in
    return string_in.encode("UTF-8")


def __bytestostring(bytes_in):
    if isinstance(bytes_in, bytes):
        return bytes_in.decode()
    return bytes_in
