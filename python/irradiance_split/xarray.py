"""irradiance_split's split over a grid: an xarray DataArray of global
irradiance with a time dimension and latitude/longitude coordinates, each
cell split for its own site. Built on xarray.apply_ufunc with
dask="parallelized": a chunked array stays lazy and is computed by whatever
Dask scheduler the caller has (threads, processes, a distributed cluster).
"""
import numpy as np
import xarray as xr

from . import _core, _large_pages, _option_text, _optional_text, _settings, _utc_counts

__all__ = ["split"]

# Each coordinate's usual names, the first found is taken.
_latitude_names = ("latitude", "lat")
_longitude_names = ("longitude", "lon")

# What each output is, for the files it is written to: CF's names and units.
_irradiance = {"units": "W m-2"}
_described = {
    "altitude": {"units": "degree", "long_name": "solar altitude",
                 "standard_name": "solar_elevation_angle"},
    "diffuse": {**_irradiance, "long_name": "diffuse horizontal irradiance",
                "standard_name": "surface_diffuse_downwelling_shortwave_flux_in_air"},
    "direct_normal": {**_irradiance, "long_name": "direct normal irradiance",
                      "standard_name": "surface_direct_along_beam_shortwave_flux_in_air"},
}


def _attributes(name, model_names, prefixes):
    """An output's attributes; MODEL_diffuse's say which model."""
    for model, prefix in zip(model_names, prefixes):
        quantity = name[len(prefix):] if name.startswith(prefix) else None
        if quantity in ("diffuse", "direct_normal"):
            attrs = dict(_described[quantity])
            attrs["long_name"] += f" by {model}"
            return attrs
    return dict(_described.get(name, {}))


def _east_of_greenwich(longitudes):
    """Longitudes from -180 to 180, as the command line reads a site's: a
    grid's 0 to 360 (350 is 10 degrees west); beyond 360 left to be refused."""
    longitudes = np.asarray(longitudes, dtype=np.float64)
    return np.where((longitudes > 180) & (longitudes <= 360), longitudes - 360, longitudes)


def _coordinate(ghi, names):
    for name in names:
        if name in ghi.coords:
            coordinate = ghi.coords[name]
            if "time" in coordinate.dims:
                raise ValueError(f"ghi's {name} changes with time: a cell's site must be fixed")
            return coordinate
    raise ValueError(f"ghi needs a {names[0]} coordinate (or {names[1]}): the site of each cell")


def _split_cells(ghi, times, latitude, longitude, *arrays, options, weather, per_second, threads):
    """The blocks' function: ghi (..., time) with the cells' latitude and
    longitude (...); returns altitude and each model's columns, (..., time).
    weather: for pressure, dew point and clear-sky global, None where the
    value comes as an array (next in arrays), else the value for all."""
    settings = _core.settings(**options)
    shape = ghi.shape
    n = shape[-1]
    cells = int(np.prod(shape[:-1], dtype=np.int64))
    given = iter(arrays)
    blocks = [np.asarray(next(given), dtype=np.float64).reshape(cells, n) if value is None
              else np.broadcast_to(np.float64(value), (cells, n)) for value in weather]
    # Each cell's site as the command line would have it typed.
    latitudes = [_option_text(float(v)) for v in np.asarray(latitude, dtype=np.float64).reshape(cells)]
    longitudes = [_option_text(float(v)) for v in _east_of_greenwich(longitude).reshape(cells)]
    with _large_pages():
        result = _core.split_block(settings, latitudes, longitudes,
                                   np.asarray(ghi, dtype=np.float64).reshape(cells, n),
                                   np.asarray(times, dtype=np.int64), per_second, *blocks, threads=threads)
    columns = result["columns"]
    return tuple(columns[name].reshape(shape) for name in ["altitude"] + list(settings.columns))


def split(ghi, *, utc_offset="+09:00", model="erbs", interval=None, label="end", elevation=0.0, pressure=None,
          dew_point=None, clear_sky_ghi=None, delta_t=None, min_altitude=None, threads=None):
    """Splits a grid of global horizontal irradiance (W/m2).

    ghi: an xarray.DataArray with a time dimension (UTC) and latitude and
    longitude coordinates (or lat and lon) over its other dimensions;
    longitudes from -180 to 180 or from 0 to 360. time must be one chunk
    (DIRINT's neighbours run along it): rechunk with ghi.chunk({"time": -1}).
    pressure (hPa), dew_point (deg C), clear_sky_ghi (W/m2): DataArrays that
    broadcast against ghi, or scalars; NaN for the model's default.
    utc_offset: the clock the calculator's erbs works in (for a grid, the
    region's). The other options are irradiance_split.split's. threads: for
    the models other than erbs, in each block (default: one when ghi is a
    Dask array, whose scheduler already runs blocks side by side; else one
    per core).

    Returns a Dataset of altitude, diffuse and direct_normal (with several
    models MODEL_diffuse, MODEL_direct_normal), shaped and indexed like ghi,
    each with its units, long_name and CF standard_name, and ghi's own
    attributes; flagged readings (a NaN, a time outside the years 1 to
    9999) are NaN.
    """
    # The options first, as the command line checks them; any site does for
    # that, each cell's own is checked below.
    options = dict(latitude="36.2", longitude="139.26", utc_offset=_option_text(utc_offset),
                   model=model if isinstance(model, str) else [str(m) for m in model],
                   interval=_optional_text(interval), label=_option_text(label),
                   elevation=_option_text(elevation), delta_t=_optional_text(delta_t),
                   min_altitude=_optional_text(min_altitude))
    settings = _settings(**options)
    if not isinstance(ghi, xr.DataArray):
        raise ValueError(f"ghi: an xarray.DataArray is needed, not {type(ghi).__name__}")
    if "time" not in ghi.dims:
        raise ValueError(f"ghi needs a time dimension; it has {', '.join(map(str, ghi.dims)) or 'none'}")
    lazy = ghi.chunks is not None
    if lazy:
        time_chunks = ghi.chunks[ghi.get_axis_num("time")]
        if len(time_chunks) > 1:
            raise ValueError(
                f"ghi is in {len(time_chunks)} chunks along time, which is a core dimension (DIRINT's "
                f"neighbours run along it): rechunk it into one, ghi.chunk({{'time': -1}})")
    latitude = _coordinate(ghi, _latitude_names)
    longitude = _coordinate(ghi, _longitude_names)
    # Every cell's site, refused as --latitude and --longitude refuse one,
    # before any work.
    site_latitude, site_longitude = (c.variable.set_dims({d: ghi.sizes[d] for d in ghi.dims if d != "time"})
                                     for c in (latitude, longitude))
    pairs = np.unique(np.stack([np.asarray(site_latitude.values, dtype=np.float64).ravel(),
                                _east_of_greenwich(site_longitude.values).ravel()]), axis=1)
    for lat, lon in pairs.T:
        _core.check_site(_option_text(float(lat)), _option_text(float(lon)), options["utc_offset"])
    counts, per_second = _utc_counts(ghi["time"].values, "ghi's time")
    times = xr.Variable(("time",), counts)

    cell_dims = [d for d in ghi.dims if d != "time"]
    if lazy:
        chunks = {d: ghi.chunksizes[d] for d in cell_dims}
        site_latitude, site_longitude = (v.chunk(chunks) for v in (site_latitude, site_longitude))
    inputs = [ghi, times, site_latitude, site_longitude]
    weather = []
    for value in (pressure, dew_point, clear_sky_ghi):
        if isinstance(value, xr.DataArray):
            value = value.broadcast_like(ghi).transpose(*ghi.dims)
            inputs.append(value.chunk(ghi.chunksizes) if lazy else value)
            weather.append(None)
        elif value is None or np.isscalar(value):
            weather.append(np.nan if value is None else float(value))
        else:
            raise ValueError("pressure, dew_point and clear_sky_ghi: a DataArray that broadcasts against ghi, "
                             "or a scalar")

    names = ["altitude"] + list(settings.columns)
    dtypes = [np.float32 if single else np.float64 for single in settings.singles]
    outputs = xr.apply_ufunc(
        _split_cells, *inputs,
        input_core_dims=[["time"], ["time"], [], []] + [["time"]] * (len(inputs) - 4),
        output_core_dims=[["time"]] * len(names),
        dask="parallelized",
        output_dtypes=dtypes,
        kwargs=dict(options=options, weather=weather, per_second=per_second,
                    threads=(1 if lazy else 0) if threads is None else int(threads)),
        keep_attrs=False,
    )
    prefixes = [diffuse[:-len("diffuse")] for diffuse in settings.columns[0::2]]
    model_names = settings.model_names
    return xr.Dataset({name: out.transpose(*ghi.dims).assign_attrs(_attributes(name, model_names, prefixes))
                       for name, out in zip(names, outputs)}, attrs=dict(ghi.attrs))
