import operator
import itertools

try:
    izip = itertools.izip
except:  # noqa: E722 -- any failure of the lookup falls back to zip
    izip = zip


def __isstr(x):
    return type(x) is str


class tuplelist(list):
    """
  Custom Vordal class: tuplelist is a subclass of list that is
  designed to hold lists of tuples.  Its select() method
  efficiently selects sub-lists of tuples by matching given values
  in given fields, the string '*' matching any value:

    l = tuplelist([(1, 2), (1, 3), (2, 3), (2, 4)])
    l.select('*', '*')   # all four tuples
    l.select('*', 3)     # (1, 3) and (2, 3)
    l.select(1, '*')     # (1, 2) and (1, 3)

  tuplelist is meant for tuples of scalar values (int, float,
  string, ...).  It may give unpredictable results with other
  objects, such as tuples of tuples.
  """

    @staticmethod
    def __repl(x, k, v):
        y = list(x)
        y[k] = v
        return y

    def __init__(self, data=[], wild="*"):
        list.__init__(self)
        self.__wild = wild
        self.__scalardelcheck()
        self.extend(data)

    # Each neighbour map is built on first use; an empty map counts as not
    # built (a one-item list has empty prev and next maps).
    def prev(self, v):
        if not self.__prev:
            self.__prev = _bridge.tuplelist_neighbours(self, -1, False)
        return self.__prev[v]

    def prevc(self, v):
        if not self.__prevc:
            self.__prevc = _bridge.tuplelist_neighbours(self, -1, True)
        return self.__prevc[v]

    def next(self, v):
        if not self.__next:
            self.__next = _bridge.tuplelist_neighbours(self, 1, False)
        return self.__next[v]

    def nextc(self, v):
        if not self.__nextc:
            self.__nextc = _bridge.tuplelist_neighbours(self, 1, True)
        return self.__nextc[v]

    def __scalardelcheck(self):
        if not self:
            self.__scalar = None
            self.__tuplelen = None

    def __scalaraddcheck(self, x):
        # An empty batch never changes the kind; a rejected batch changes
        # nothing, so kind and length are stored only once both walks pass.
        if not x:
            return
        scalar = self.__scalar
        if scalar is None:
            scalar = type(x[0]) is not tuple
        kinds = set(map(type, x))
        if (tuple in kinds) if scalar else (kinds != {tuple}):
            raise ValueError("Cannot mix scalar and tuple values in a tuplelist")
        length = None
        if not scalar:
            length = self.__tuplelen
            if length is None:
                length = len(x[0])
            if set(map(len, x)) != {length}:
                raise ValueError("All tuples in a tuplelist must be the same length")
        self.__scalar = scalar
        if length is not None:
            self.__tuplelen = length

    def __repr__(self):
        if not self or self.__scalar is not False:
            return repr(list(self))
        formats = ["%%-%is" % (1 + max(map(len, map(str, column))))
                   for column in izip(*self)]
        lines = [" ( " + ", ".join(f % (field,) for f, field in zip(formats, item)) + ")\n"
                 for item in self]
        header = "<vordal.tuplelist (%d tuples, %d values each):\n" % (len(self), self.__tuplelen)
        return header + "".join(lines) + ">"

    def clean(self):
        """
  ROUTINE:
    clean()

  PURPOSE:
    tuplelist achieves its efficiency by building indices that are
    stored inside the object.  These indices consume memory; calling
    clean() discards them and reclaims that memory.  They are built
    again when next needed.

  ARGUMENTS:
    None.

  RETURN VALUE:
    None.

  EXAMPLE:
    l.clean()
  """
        self.__index = {}
        self.__contents = None
        self.__prev = {}
        self.__next = {}
        self.__prevc = {}
        self.__nextc = {}

    def select(self, *vals):
        """
  ROUTINE:
    select(pattern)

  PURPOSE:
    Select a sub-list from a tuplelist.  All tuples that match the
    arguments in the corresponding fields are returned; the string
    '*' means that any value is acceptable in that field.  Any
    argument may also be a list, which matches if any of its items
    match.

  ARGUMENTS:
    pattern: One value (or list of values) per tuple field.

  RETURN VALUE:
    The matching sub-list, a tuplelist.  Treat it as read-only: it
    may be shared with later selections.

  EXAMPLE:
    l.select('*', 1, '*', 'a')
  """
        for k, v in enumerate(vals):
            if __isstr(v):
                continue
            # A value that cannot be walked (or whose nested selections fail
            # this way) counts as a plain value.
            try:
                items = iter(v)
                result = tuplelist()
                for u in items:
                    result.extend(self.select(*self.__repl(vals, k, u)))
                return result
            except (TypeError, IndexError):
                pass

        wild = self.__wild
        pat = tuple(k for k, v in enumerate(vals) if v != wild)
        if not pat:
            return self
        # One index per set of constrained positions; a scalar list is
        # keyed by its items themselves (getkey None).
        getkey = None if self.__scalar else operator.itemgetter(*pat)
        index = self.__index.get(pat)
        if index is None:
            index = self.__index[pat] = self.__makeindex(getkey)
        key = vals[0] if self.__scalar else getkey(vals)
        try:
            bucket = index[key]
        except (KeyError, IndexError):
            return tuplelist()
        if type(bucket) is list:
            # Turned into its tuplelist once, on first request: a selection
            # costs the size of its result, not the number of keys.
            bucket = index[key] = tuplelist(bucket)
        return bucket

    def __contains__(self, val):
        """
  ROUTINE:
    __contains__(val)

  PURPOSE:
    Determine whether the value is contained in the tuplelist.  Much
    faster than the parent method when "in" is used within a loop.

  ARGUMENTS:
    val: The value to look for.

  RETURN VALUE:
    True if the value is in the list, False otherwise.

  EXAMPLE:
    if (1,2,3) in l:
      print("Tuple (1,2,3) is in l")
  """
        if self.__contents is None:
            self.__contents = dict.fromkeys(self, True)
        return self.__contents.get(val, False)

    def __makeindex(self, getkey):
        # Groups the items by key in list order; getkey None means the item
        # is its own key.
        return _bridge.tuplelist_group(self, getkey)

    def append(self, x):
        self.__scalaraddcheck([x])
        self.clean()
        list.append(self, x)

    def extend(self, L):
        if not isinstance(L, list):
            L = list(L)
        self.__scalaraddcheck(L)
        self.clean()
        list.extend(self, L)

    def insert(self, i, x):
        self.__scalaraddcheck([x])
        self.clean()
        list.insert(self, i, x)

    def pop(self, i=-1):
        item = list.pop(self, i)
        self.__scalardelcheck()
        self.clean()
        return item

    def remove(self, x):
        list.remove(self, x)
        self.__scalardelcheck()
        self.clean()

    def __delitem__(self, i):
        list.__delitem__(self, i)
        self.__scalardelcheck()
        self.clean()

    def __delslice__(self, i, j):
        self.__delitem__(slice(i, j))

    def __add__(self, other):
        return tuplelist(list(self) + list(other), self.__wild)

    def __iadd__(self, other):
        self.extend(other)
        return self

    def __getslice__(self, b, c):
        return tuplelist(list.__getitem__(self, slice(b, c)), self.__wild)
