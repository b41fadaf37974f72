

def __isscalar(value):
    try:
        float(value)
    except Exception:
        return False
    return True
