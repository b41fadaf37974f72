def multidict(data):
    "\n  ROUTINE:\n    multidict(data)\n  PURPOSE:\n    Split a single dictionary into multiple dictionaries.\n  ARGUMENTS:\n    data: A dictionary that maps each key to a list of 'n' values.\n  RETURN VALUE:\n    A list of the shared keys, followed by individual tupledicts.\n  EXAMPLE:\n    (keys, dict1, dict2) = multidict( {\n             'key1': [1, 2],\n             'key2': [1, 3],\n             'key3': [1, 4] } )\n  "
    whole = tupledict(data)
    keys = whole.keys()
    result = [keys]
    # One dictionary per column, as many as the shortest value has entries;
    # values that cannot be split leave the data whole.
    try:
        columns = [tupledict(zip(keys, column)) for column in zip(*whole.values())]
    except TypeError:
        result.append(whole)
    else:
        result.extend(columns)
    return result
