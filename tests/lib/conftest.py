"""Tests of the optimizer library, driven through the module's private bridge:
one Python call is one C call."""
import pytest

from store_support import free_env, new_env


@pytest.fixture
def env():
    """A started, silent library environment (a capsule) of its own."""
    e = new_env()
    yield e
    free_env(e)
