import sys


class Batch(object):
    """
  Vordal batch object. Commonly used methods on this object are:
    abort(): Abort the processing of this batch request
    discard(): Remove the batch request and its solution from the batch
      store
    dispose(): Free the resources held by this Batch object
    getJSONSolution(): Get the solution of the batch request as a JSON
      string
    update(): Refresh the attribute values of this object from the batch
      store

  Batch attributes:
    BatchErrorCode: Last error code of the batch request
    BatchErrorMessage: Last error message of the batch request
    BatchID: ID of the batch request
    BatchStatus: Status of the batch request (VDL.BATCH_CREATED,
      VDL.BATCH_SUBMITTED, VDL.BATCH_ABORTED, VDL.BATCH_FAILED or
      VDL.BATCH_COMPLETED)

  Use "help(Batch.method)" (e.g., help(Batch.getJSONSolution)) for more
  information on a method.
  """

    def __init__(self, batchID, env=None):
        self._cbatch = None
        batchid = __stringtobytes(str(batchID))
        if env is None:
            env = vordal._getdefaultenv()
        code, cbatch = _bridge.VDLgetbatch(env._cenv, batchid)
        if code:
            raise VordalError(code, env)
        self._cbatch = cbatch
        self._cenv = _bridge.VDLgetbatchenv(cbatch)
        self._uenv = env

    def __getattr__(self, name):
        if name[0] == "_":
            raise AttributeError("'%s' object has no attribute '%s'" % (type(self).__name__, name))
        if self._cbatch is None:
            raise VordalError(0, "Batch has already been freed")
        lname = __stringtobytes(name.lower())
        code, flags = _bridge.VDLgetbatchattrflags(self._cbatch, lname)
        if code:
            raise AttributeError(__geterrormsg(self))
        if flags & 0xF == 1:
            return _bridge.VDLgetbatchintattr(self._cbatch, lname)[1]
        if flags & 0xF == 3:
            return __bytestostring(_bridge.VDLgetbatchstrattr(self._cbatch, lname)[1])
        raise VordalError(VDL.ERROR_INTERNAL, "Unexpected internal error")

    def __setattr__(self, name, value):
        if name[0] == "_":
            self.__dict__[name] = value
            return
        if self._cbatch is None:
            raise VordalError(0, "Batch has already been freed")
        code, flags = _bridge.VDLgetbatchattrflags(self._cbatch, __stringtobytes(name.lower()))
        if code:
            raise AttributeError(__geterrormsg(self))
        if flags & 0x10:
            raise AttributeError("Attribute '" + name + "' cannot be set")
        raise VordalError(VDL.ERROR_INTERNAL, "Unexpected internal error")

    def __del__(self):
        self.dispose()

    def dispose(self):
        """
    ROUTINE:
      dispose()

    PURPOSE:
      Free the resources held by this Batch object.  The batch request
      itself stays in the batch store.

    ARGUMENTS:
      None.

    RETURN VALUE:
      None.

    EXAMPLE:
      batch.dispose()

    NOTES:
      The Batch object must not be used after this call.
    """
        self._cenv = None
        self._uenv = None
        cbatch = self.__dict__.get("_cbatch")
        if cbatch is None:
            return
        code = _bridge.VDLfreebatch(cbatch)
        self._cbatch = None
        if code:
            raise VordalError(code, self)

    def close(self):
        """
    ROUTINE:
      close()

    PURPOSE:
      Free the resources held by this Batch object; a synonym of dispose().

    ARGUMENTS:
      None.

    RETURN VALUE:
      None.

    EXAMPLE:
      batch.close()
    """
        return self.dispose()

    def __enter__(self):
        return self

    def __exit__(self, exc_type, exc_value, traceback):
        self.close()
        return False

    def __eq__(self, other):
        if not isinstance(other, Batch):
            return False
        return self.batchID == other.batchID

    def __repr__(self):
        if self._cbatch is None:
            return "<vordalpy.Batch, invalid or closed state>"
        return "<vordalpy.Batch, ID {}>".format(self.BatchID)

    def __dir__(self):
        names = []
        for i in range(_bridge.VDLgetnumbatchattributes(self._cenv)):
            code, name = _bridge.VDLgetbatchattrname(self._cenv, i)
            # A position the library cannot name is left out.
            if code == 0:
                names.append(__bytestostring(name))
        return sorted(set(dir(type(self)) + list(self.__dict__) + names))

    def abort(self):
        """
    ROUTINE:
      abort()

    PURPOSE:
      Abort the processing of this batch request.

    ARGUMENTS:
      None.

    RETURN VALUE:
      None.

    EXAMPLE:
      batch.abort()

    NOTES:
      Only a request that has not completed can be aborted.
    """
        code = _bridge.VDLabortbatch(self._cbatch)
        if code:
            raise VordalError(code, self)

    def retry(self):
        """
    ROUTINE:
      retry()

    PURPOSE:
      Process an aborted or failed batch request again.

    ARGUMENTS:
      None.

    RETURN VALUE:
      None.

    EXAMPLE:
      batch.retry()
    """
        code = _bridge.VDLretrybatch(self._cbatch)
        if code:
            raise VordalError(code, self)

    def discard(self):
        """
    ROUTINE:
      discard()

    PURPOSE:
      Remove the batch request, its model and its solution from the batch
      store.

    ARGUMENTS:
      None.

    RETURN VALUE:
      None.

    EXAMPLE:
      batch.discard()
    """
        code = _bridge.VDLdiscardbatch(self._cbatch)
        if code:
            raise VordalError(code, self)

    def update(self):
        """
    ROUTINE:
      update()

    PURPOSE:
      Refresh the attribute values of this object (BatchStatus,
      BatchErrorCode, ...) from the batch store.

    ARGUMENTS:
      None.

    RETURN VALUE:
      None.

    EXAMPLE:
      batch.update()
      print(batch.BatchStatus)

    NOTES:
      For a queued request on an SQLite batch store that no live worker
      serves (the one started for it died), a worker is started.
    """
        code = _bridge.VDLupdatebatch(self._cbatch)
        if code:
            raise VordalError(code, self)

    def getJSONSolution(self):
        """
    ROUTINE:
      getJSONSolution()

    PURPOSE:
      Retrieve the solution of the batch request as a JSON string.

    ARGUMENTS:
      None.

    RETURN VALUE:
      A JSON string.

    EXAMPLE:
      print(batch.getJSONSolution())
    """
        # The bridge hands over the text as bytes and releases the library's
        # copy before the decoding, which may fail.
        code, text = _bridge.VDLgetbatchjsonsolution(self._cbatch)
        if code:
            raise VordalError(code, self)
        return text.decode("UTF-8", "strict")

    def writeJSONSolution(self, filename):
        """
    ROUTINE:
      writeJSONSolution(filename)

    PURPOSE:
      Write the solution of the batch request to a JSON file.

    ARGUMENTS:
      filename: Name of the file to write.

    RETURN VALUE:
      None.

    EXAMPLE:
      batch.writeJSONSolution("solution.json")
    """
        cbatch = self._cbatch
        code = _bridge.VDLwritebatchjsonsolution(cbatch, __filenametobytes(filename))
        if code:
            raise VordalError(code, self)
