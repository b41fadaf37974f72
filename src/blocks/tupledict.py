class tupledict(dict):
    "\n  Custom Vordal class: tupledict is a subclass of dict where\n  the keys are a tuplelist.\n  "

    def __init__(self, *args, **kwargs):
        dict.__init__(self, *args, **kwargs)
        self.wild = "*"
        self.__pos = {}
        self.clean()

    def clean(self):
        self.__keys = None

    def setord(self, ord):
        # Built natively, as large as it will get from the start where
        # CPython allows, with the shared position ints the handles' indices
        # use too.
        self.__pos = _bridge.positionmap(ord)

    def keys(self):
        # The cached list is also stale when its length differs: setdefault
        # and |= (the dictionary's own) add keys without dropping it.
        keys = self.__keys
        if not keys or len(keys) != len(self):
            keys = tuplelist(dict.keys(self), self.wild)
            pos = self.__pos
            # Positioned keys sort by position, all others share the value
            # after the positions; the sort is stable.  Integer positions
            # are sorted natively.
            if pos and not _bridge.sortbyposition(keys, pos, len(pos) + 1):
                rank = dict.fromkeys(keys, len(pos) + 1)
                rank.update(pos)
                keys.sort(key=rank.__getitem__)
            self.__keys = keys
        return keys

    def iteritems(self, *vals):
        for key in self.keys().select(*vals):
            yield key, self[key]

    def iterkeys(self):
        yield from self.keys()

    def itervalues(self):
        for key in self.keys():
            yield self[key]

    def values(self):
        return list(map(self.__getitem__, self.keys()))

    def items(self):
        return list(self.iteritems())

    def __iter__(self):
        return self.iterkeys()

    def subset(self, *vals):
        keys = self.keys().select(*vals)
        result = tupledict(zip(keys, map(self.__getitem__, keys)))
        result.setord(keys)
        result.wild = self.wild
        return result

    def select(self, *vals):
        return list(map(self.__getitem__, self.keys().select(*vals)))

    def sum(self, *vals):
        return quicksum(map(self.__getitem__, self.keys().select(*vals)))

    def prod(self, d, *vals):
        if isinstance(d, dict):
            small = not vals and len(d) < len(self)
            if type(d) in (dict, tupledict) and type(self) is tupledict:
                # Summed natively in the order items() gives, while quicksum
                # is the module's own (None otherwise).
                total = _bridge.productsum(d.keys() if small else self.keys().select(*vals), d, self)
                if total is not None:
                    return total
            if small:
                return quicksum(c * self[k] for k, c in d.items() if k in self)
            return quicksum(d[k] * v for k, v in self.iteritems(*vals) if k in d)
        if isinstance(d, list) and not vals:
            try:
                return quicksum(c * self[i] for i, c in enumerate(d) if i in self)
            except Exception:
                raise TypeError("Invalid tupledict.prod argument") from None
        raise TypeError("tupledict.prod requires a dictionary")

    # Mutations: the dictionary's own operation first; only when it succeeds
    # is the key list dropped.
    def __delitem__(self, *args, **kwargs):
        dict.__delitem__(self, *args, **kwargs)
        self.clean()

    def __setitem__(self, *args, **kwargs):
        dict.__setitem__(self, *args, **kwargs)
        self.__pos[args[0]] = len(self.__pos)
        self.clean()

    def clear(self, *args, **kwargs):
        dict.clear(self, *args, **kwargs)
        self.clean()

    def pop(self, *args):
        value = dict.pop(self, *args)
        self.clean()
        return value

    def popitem(self, *args):
        item = dict.popitem(self, *args)
        self.clean()
        return item

    def update(self, *args):
        result = dict.update(self, *args)
        self.clean()
        return result
