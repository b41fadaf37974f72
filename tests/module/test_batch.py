"""Batch requests on the default batch store (a temporary one, see
conftest): submitted with Model.optimizeBatch, opened, watched and collected
through Batch."""
import json

import pytest

import vordalpy
from batch_support import wait_done
from optimize_support import LP, VDL, make, raises  # noqa: F401


@pytest.fixture
def submitted(make, env):
    """A completed request of the hand-solved LP, opened on the test's
    environment."""
    batch_id = make.lp(LP).optimizeBatch()
    batch = vordalpy.Batch(batch_id, env)
    wait_done(batch)
    yield batch_id, batch
    batch.dispose()


def test_submitted_request_is_solved_and_collected(make, submitted, tmp_path):
    batch_id, batch = submitted
    assert type(batch_id) is str and len(batch_id) == 36
    assert batch.BatchStatus == batch.batchstatus == batch.BATCHSTATUS == VDL.BATCH_COMPLETED
    assert batch.BatchID == batch_id and batch.BatchErrorCode == 0
    assert repr(batch) == str(batch) == "<vordalpy.Batch, ID " + batch_id + ">"
    solution = json.loads(batch.getJSONSolution())
    assert solution["SolutionInfo"]["ObjVal"] == pytest.approx(36.0)
    assert [v["X"] for v in solution["Vars"]] == pytest.approx([2.0, 6.0])
    path = tmp_path / "solution.json"
    batch.writeJSONSolution(str(path))
    assert json.loads(path.read_text()) == solution
    raises(VDL.ERROR_FILE_WRITE, batch.writeJSONSolution, str(tmp_path / "missing" / "x.json"))
    with pytest.raises(TypeError, match="^file name must be str or bytes, not int$"):
        batch.writeJSONSolution(5)
    with pytest.raises(ValueError, match="embedded null character"):
        batch.writeJSONSolution(str(tmp_path / "a\0b.json"))
    assert not list(tmp_path.glob("a*"))
    assert {"BatchErrorCode", "BatchErrorMessage", "BatchID", "BatchStatus", "abort", "_cbatch"} <= set(dir(batch))


def test_submission_leaves_the_model_unsolved(make):
    m = make.lp(LP)
    m.optimizeBatch()
    assert m.Status == VDL.LOADED


def test_handles_on_one_request(submitted, env):
    batch_id, batch = submitted
    same = vordalpy.Batch(batch_id, env)
    assert same == batch and batch != batch_id
    with pytest.raises(TypeError, match="unhashable"):
        hash(batch)
    with vordalpy.Batch(batch_id) as default:  # on the default environment
        assert default == batch
    assert repr(default) == "<vordalpy.Batch, invalid or closed state>"
    with pytest.raises(KeyError):
        with vordalpy.Batch(batch_id, env) as inner:
            raise KeyError("propagates")
    assert inner._cbatch is None
    same.dispose()


def test_attribute_errors(submitted):
    _, batch = submitted
    with pytest.raises(AttributeError, match="^Attribute 'batchStatus' cannot be set$"):
        batch.batchStatus = 1
    with pytest.raises(AttributeError, match="nonsense"):
        batch.Nonsense
    assert getattr(batch, "Nonsense", "default") == "default"
    assert not hasattr(batch, "_missing")
    batch._note = "kept"
    assert batch.__dict__["_note"] == "kept"


def test_disposed_batch(submitted):
    _, batch = submitted
    batch.dispose()
    assert batch._cbatch is None and batch._cenv is None and batch._uenv is None
    assert repr(batch) == "<vordalpy.Batch, invalid or closed state>"
    assert raises(0, getattr, batch, "BatchID") == "Batch has already been freed"
    assert raises(0, setattr, batch, "BatchID", "x") == "Batch has already been freed"
    assert batch.dispose() is None and batch.close() is None


def test_failed_request_and_control_calls(make, env):
    batch = vordalpy.Batch(make.refused().optimizeBatch(), env)
    assert wait_done(batch) == VDL.BATCH_FAILED
    assert batch.BatchErrorCode == VDL.ERROR_Q_NOT_PSD and "PSD" in batch.BatchErrorMessage
    raises(VDL.ERROR_DATA_NOT_AVAILABLE, batch.getJSONSolution)
    assert batch.retry() is None
    assert wait_done(batch) == VDL.BATCH_FAILED and batch.BatchErrorCode == VDL.ERROR_Q_NOT_PSD
    batch.dispose()


def test_discarded_request(submitted, env):
    batch_id, batch = submitted
    raises(VDL.ERROR_INVALID_ARGUMENT, batch.abort)  # completed already
    batch.discard()
    raises(VDL.ERROR_INVALID_ARGUMENT, vordalpy.Batch, batch_id, env)


@pytest.mark.parametrize("batch_id, text", [(42, "42"), (b"ab", "b'ab'")])
def test_unknown_request_ids(env, batch_id, text):
    message = raises(VDL.ERROR_INVALID_ARGUMENT, vordalpy.Batch, batch_id, env)
    assert "'" + text + "'" in message
