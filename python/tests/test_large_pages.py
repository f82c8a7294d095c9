"""The arrays a call makes live on large pages while it works, and only
then: the allocator is numpy's again after the call, whether it returned or
raised, and the arrays made meanwhile grow, shrink and free as any other."""
import numpy as np
import pytest

import irradiance_split
from irradiance_split import _large_pages

handler_name = np.core.multiarray.get_handler_name


@pytest.mark.filterwarnings("ignore::irradiance_split.SplitWarning")
def test_a_call_leaves_numpy_its_own_allocator():
    default = handler_name()
    times = np.datetime64("2024-06-01T00:00") + np.arange(3000) * np.timedelta64(1, "m")
    result = irradiance_split.split(np.full(3000, 500.0), times, model="erbs-driesse",
                                    **irradiance_split.calculator_site)
    assert handler_name() == default
    assert handler_name(result["diffuse"].base) != default  # made on large pages
    with pytest.raises(ValueError):
        irradiance_split.split(np.zeros(3), times, **irradiance_split.calculator_site)
    assert handler_name() == default


mib = 1 << 20


@pytest.mark.parametrize("first, second", [
    (1000, 3000),              # small, grown in malloc's arena
    (3000, 1000),              # small, shrunk
    (mib // 2, 3 * mib),       # small to mapped
    (3 * mib, 5 * mib),        # mapped, grown past its pages
    (5 * mib, mib // 4),       # mapped to small
    (8_000_000, 7_000_000),    # mapped, shrunk in place
])
def test_arrays_made_meanwhile_resize_keeping_their_bytes(first, second):
    with _large_pages():
        a = np.arange(first, dtype=np.uint8)
        zeros = np.zeros(first, dtype=np.uint8)
        assert not zeros.any()
        a.resize(second, refcheck=False)
    kept = min(first, second)
    assert np.array_equal(a[:kept], np.arange(kept, dtype=np.uint8))
    if second > first:
        assert not a[first:].any()  # numpy's resize zeroes what it adds
    a[:] = 7  # every byte writable
    del a, zeros
