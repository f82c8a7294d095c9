"""irradiance_split.xarray.split: a NetCDF grid split on a local Dask
cluster of two worker processes equals the split of each cell on its own;
a chunked grid stays lazy until computed."""
import os
import pathlib
import sys

import numpy as np
import pytest
import xarray as xr

import irradiance_split
import irradiance_split.xarray

latitudes = np.linspace(-33.5, 61.0, 6)
longitudes = np.linspace(-120.25, 151.5, 8)
times = np.datetime64("2024-03-19T00:00", "ns") + np.arange(72) * np.timedelta64(1, "h")


def grid():
    rng = np.random.default_rng(11)
    ghi = rng.uniform(0, 1000, (times.size, latitudes.size, longitudes.size))
    ghi[5, 2, 3] = np.nan
    dew = rng.uniform(-10, 25, (latitudes.size, longitudes.size))
    return xr.Dataset(
        {"ghi": (("time", "latitude", "longitude"), ghi), "dew_point": (("latitude", "longitude"), dew)},
        coords={"time": times, "latitude": latitudes, "longitude": longitudes})


def cell_by_cell(ds, **options):
    """Each cell through split with its own site."""
    columns = {}
    for i, lat in enumerate(latitudes):
        for j, lon in enumerate(longitudes):
            cell = ds.isel(latitude=i, longitude=j)
            result = irradiance_split.split(cell["ghi"].values, times, latitude=float(lat), longitude=float(lon),
                                            dew_point=float(cell["dew_point"]), **options)
            for name, values in result.items():
                if name != "error":
                    columns.setdefault(name, np.empty((times.size, latitudes.size, longitudes.size),
                                                      values.dtype))[:, i, j] = values
    return columns


@pytest.fixture
def cluster_client():
    distributed = pytest.importorskip("distributed")
    # The workers are processes of their own: they find the module where
    # this one was found.
    package_dir = str(pathlib.Path(irradiance_split.__file__).resolve().parents[1])
    paths = os.environ.get("PYTHONPATH", "")
    os.environ["PYTHONPATH"] = package_dir + (os.pathsep + paths if paths else "")
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True, memory_limit="1GiB",
                                  dashboard_address=None) as cluster, distributed.Client(cluster) as client:
        yield client


# Debian's tornado and netCDF4 say so as the cluster starts; nothing of ours.
@pytest.mark.filterwarnings("ignore:make_current is deprecated", "ignore:numpy.ndarray size changed")
def test_netcdf_grid_on_two_worker_processes(tmp_path, cluster_client):
    path = tmp_path / "grid.nc"
    grid().to_netcdf(path)
    options = dict(model="erbs,dirint", interval=60, label="end", utc_offset="+01:00", elevation=120.0,
                   min_altitude=2)
    with xr.open_dataset(path, chunks={"latitude": 3, "longitude": 4}) as ds:
        result = irradiance_split.xarray.split(ds["ghi"], dew_point=ds["dew_point"], **options)
        assert all(v.chunks is not None for v in result.data_vars.values())
        computed = result.compute()
        expected = cell_by_cell(ds.load(), **options)
    # Split in the worker processes, not in this one.
    assert len(cluster_client.scheduler_info()["workers"]) == 2
    assert any(cluster_client.run(lambda: "irradiance_split._core" in sys.modules).values())
    assert list(computed.data_vars) == list(expected)
    for name, values in expected.items():
        assert computed[name].dims == ("time", "latitude", "longitude")
        assert computed[name].dtype == values.dtype
        np.testing.assert_array_equal(computed[name].values, values, err_msg=name)
    np.testing.assert_array_equal(computed["latitude"], latitudes)
    assert np.isnan(computed["dirint_diffuse"][5, 2, 3])


def test_chunked_grid_stays_lazy_until_computed():
    ds = grid()
    blocks_read = []

    def read(block):
        if block.size:  # not Dask's look at the dtype
            blocks_read.append(block.shape)
        return block

    lazy = ds["ghi"].chunk({"latitude": 2}).copy(data=None)
    lazy.data = lazy.data.map_blocks(read, dtype=lazy.dtype)
    result = irradiance_split.xarray.split(lazy, model="disc")
    assert blocks_read == [] and result["diffuse"].chunks is not None
    computed = result.compute(scheduler="synchronous")
    assert len(blocks_read) == 3
    eager = irradiance_split.xarray.split(ds["ghi"], model="disc")
    xr.testing.assert_identical(computed, eager)


@pytest.mark.parametrize("change, words", [
    (lambda g: g.chunk({"time": 24}), r"ghi.chunk\(\{'time': -1\}\)"),
    (lambda g: g.drop_vars("longitude"), "longitude coordinate"),
    (lambda g: g.assign_coords(latitude=g.latitude + 60), "latitude: '"),
    (lambda g: g.isel(time=0), "time dimension"),
])
def test_grids_refused(change, words):
    with pytest.raises(ValueError, match=words):
        irradiance_split.xarray.split(change(grid()["ghi"]))
