class Column(object):
    """
  Column class.  Columns consist of a set of coefficient, constraint
  pairs: the linear constraints in which a variable takes part, with the
  variable's coefficient in each.  Columns are used to give a new variable
  its coefficients when it is added to the model (Model.addVar()), and are
  returned by Model.getCol().

  The constructor takes two arguments, the coefficients and the
  constraints: a single coefficient and a single Constr, or a list of
  coefficients and a list of Constr objects of the same length:
    col = Column(3, c0)
    col = Column([1.0, 2.0], [c0, c1])

  Commonly used methods on this object are:
    addTerms(coeffs, constrs): Add one or more terms to the column
    clear(): Remove all terms from the column
    copy(): Copy the column
    getCoeff(i): Return the coefficient of the term at index 'i'
    getConstr(i): Return the constraint of the term at index 'i'
    remove(which): Remove a term, by index or by constraint
    size(): Return the number of terms in the column

  Use "help(Column.method)" (e.g., help(Column.addTerms)) for more
  information on a method.
  """

    def __init__(self, coeffs=None, constrs=None):
        self._coeffs = []
        self._constrs = []
        if coeffs is None and constrs is None:
            return
        # Both forms take the checks of addTerms: a list of constraints
        # whose members are not all Constr handles is refused here too.
        if (isinstance(coeffs, Iterable) and isinstance(constrs, Iterable)) or isinstance(constrs, Constr):
            self.addTerms(coeffs, constrs)
        else:
            raise VordalError(VDL.ERROR_INVALID_ARGUMENT,
                              "No constructor available for Column(" + str(type(coeffs)) + ", "
                              + str(type(constrs)) + ")")

    def __repr__(self):
        terms = "".join(str(coeff) + " " + constr.getAttr("ConstrName") + " "
                        for coeff, constr in zip(self._coeffs, self._constrs))
        return "<vordal.Column: " + terms + ">"

    def _normalize(self):
        coeffs, constrs = self._coeffs, self._constrs
        first = {}
        for i, constr in enumerate(constrs):
            # Handles compare by identity: the key is the handle object.
            j = first.setdefault(id(constr), i)
            if j != i:
                coeffs[j] = coeffs[j] + coeffs[i]
                coeffs[i] = 0
        self._constrs = [constr for constr, coeff in zip(constrs, coeffs) if coeff != 0]
        self._coeffs = [coeff for coeff in coeffs if coeff != 0]

    def addTerms(self, coeffs, constrs):
        """
    ROUTINE:
      addTerms(coeffs, constrs)

    PURPOSE:
      Add a list of terms into a column.

    ARGUMENTS:
      coeffs: A coefficient, or a list of coefficients.
      constrs: A Constr, or a list of Constr objects of the same length.

    RETURN VALUE:
      None.

    EXAMPLE:
      col.addTerms(1.0, c0)
      col.addTerms([1.0, 2.0], [c1, c2])
    """
        if isinstance(constrs, Constr):
            self._coeffs.append(float(coeffs))
            self._constrs.append(constrs)
        elif isinstance(coeffs, Iterable) and isinstance(constrs, Iterable):
            if len(coeffs) != len(constrs):
                raise VordalError(VDL.ERROR_INVALID_ARGUMENT, "Array lengths don't match")
            if not all(isinstance(constr, Constr) for constr in constrs):
                raise VordalError(VDL.ERROR_INVALID_ARGUMENT, "Second argument should be a list of Constr")
            converted = [float(coeff) for coeff in coeffs]
            self._coeffs += converted
            self._constrs += list(constrs)
        else:
            raise VordalError(VDL.ERROR_INVALID_ARGUMENT,
                              "Unsupported data type (" + str(type(constrs)) + ") for constraint argument")

    def size(self):
        """
    ROUTINE:
      size()

    PURPOSE:
      Return the number of terms in a column.

    ARGUMENTS:
      None.

    RETURN VALUE:
      The number of terms in the column.

    EXAMPLE:
      print(col.size())
    """
        return len(self._coeffs)

    def getCoeff(self, i):
        """
    ROUTINE:
      getCoeff(i)

    PURPOSE:
      Return the coefficient for the term at index 'i'.

    ARGUMENTS:
      i: The index of the term.

    RETURN VALUE:
      The coefficient of that term.

    EXAMPLE:
      print(col.getCoeff(0))
    """
        return self._coeffs[i]

    def getConstr(self, i):
        """
    ROUTINE:
      getConstr(i)

    PURPOSE:
      Return the constraint for the term at index 'i'.

    ARGUMENTS:
      i: The index of the term.

    RETURN VALUE:
      The constraint of that term.

    EXAMPLE:
      print(col.getConstr(0))
    """
        return self._constrs[i]

    def remove(self, which):
        """
    ROUTINE:
      remove(which)

    PURPOSE:
      Remove a term from the column.

    ARGUMENTS:
      which: The index of the term to remove, or a Constr: every term of
        that constraint is removed.

    RETURN VALUE:
      None.

    EXAMPLE:
      col.remove(0)
      col.remove(c0)
    """
        if isinstance(which, int):
            del self._constrs[which]
            del self._coeffs[which]
        elif isinstance(which, Constr):
            kept = [(coeff, constr) for coeff, constr in zip(self._coeffs, self._constrs) if constr is not which]
            self._coeffs = [coeff for coeff, _ in kept]
            self._constrs = [constr for _, constr in kept]

    def clear(self):
        """
    ROUTINE:
      clear()

    PURPOSE:
      Clear a column.

    ARGUMENTS:
      None.

    RETURN VALUE:
      None.

    EXAMPLE:
      col.clear()
    """
        self._coeffs = []
        self._constrs = []

    def copy(self):
        """
    ROUTINE:
      copy()

    PURPOSE:
      Copy a column.

    ARGUMENTS:
      None.

    RETURN VALUE:
      A new Column with the same terms.

    EXAMPLE:
      col2 = col.copy()
    """
        return Column(self._coeffs, self._constrs)
