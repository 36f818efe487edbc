import os

import pytest

from clib import CLibrary, library_path


@pytest.fixture(scope="session")
def clib():
    path = library_path()
    if not os.path.isfile(path):
        pytest.fail("the shared library is not built: %s (set OSTRANE_SHARED_LIB)" % path)
    return CLibrary(path)


@pytest.fixture
def allocation_switch():
    """The extension's allocation failure switch, disarmed again after the test."""
    from ostrane import _ostrane

    yield _ostrane._fail_allocation_after
    _ostrane._fail_allocation_after(-1)
