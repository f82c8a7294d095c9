"""irradiance-split's split for numpy arrays and pandas series.

    split(ghi, times, latitude=..., model="erbs", ...)

gives the numbers the command line prints for the same readings: the
calculator's statements for ``erbs`` (singles whose printed digits are the
command line's), the field's models of ``models/`` at the precise sun for
the others. ``irradiance_split.xarray.split`` does the same over a grid,
lazily on Dask.
"""
import sys

import numpy as np

from . import _core

__all__ = ["split", "calculator_text"]


def _option_text(value):
    """An option's value as the command line would have it typed."""
    if isinstance(value, str):
        return value
    if isinstance(value, (bool, np.bool_)):
        return str(value)
    if isinstance(value, (int, np.integer)):
        return str(int(value))
    if isinstance(value, (float, np.floating)):
        # The shortest text that reads back as the same double.
        return repr(float(value))
    return str(value)


def _optional_text(value):
    return None if value is None else _option_text(value)


def _settings(latitude, longitude, utc_offset, model, interval, label, elevation, delta_t, min_altitude):
    if not isinstance(model, str):
        model = [str(m) for m in model]
    return _core.settings(
        latitude=_option_text(latitude),
        longitude=_option_text(longitude),
        utc_offset=_option_text(utc_offset),
        model=model,
        interval=_optional_text(interval),
        label=_option_text(label),
        elevation=_option_text(elevation),
        delta_t=_optional_text(delta_t),
        min_altitude=_optional_text(min_altitude),
    )


def _pandas():
    # pandas is only needed when it is given: then it is already imported.
    return sys.modules.get("pandas")


def _utc_seconds(times, name="times"):
    """UTC seconds (int64; NaT as int64's least) of numpy datetime64 values,
    read as UTC, or of a pandas DatetimeIndex with a time zone."""
    pd = _pandas()
    if pd is not None and isinstance(times, (pd.Series, pd.DatetimeIndex)):
        if isinstance(times, pd.Series):
            if not pd.api.types.is_datetime64_any_dtype(times.dtype):
                raise ValueError(f"{name}: datetimes are needed, not {times.dtype}")
            times = pd.DatetimeIndex(times)
        if times.tz is None:
            raise ValueError(
                f"{name} have no time zone: say which clock they are in with tz_localize, "
                f"e.g. {name}.tz_localize('UTC') or {name}.tz_localize('Etc/GMT-9')"
            )
        times = times.tz_convert("UTC").tz_localize(None).to_numpy()
    times = np.asarray(times)
    if times.dtype.kind != "M":
        raise ValueError(
            f"{name}: numpy datetime64 (read as UTC) or a pandas DatetimeIndex with a time zone is needed, "
            f"not {times.dtype}"
        )
    if times.ndim != 1:
        raise ValueError(f"{name}: one dimension is needed, not {times.ndim}")
    # Whole seconds, the fraction dropped (rounded down, as the command line
    # drops it from a timestamp's text); NaT stays NaT.
    return times.astype("datetime64[s]").view(np.int64)


def _readings(values, name, n):
    """An array of n doubles from an array, a series or a scalar (None: NaN)."""
    if values is None:
        values = np.nan
    pd = _pandas()
    if pd is not None and isinstance(values, pd.Series):
        values = values.to_numpy(dtype=np.float64, na_value=np.nan)
    values = np.asarray(values, dtype=np.float64)
    if values.ndim == 0:
        return np.broadcast_to(values, (1, n))
    if values.ndim != 1 or values.shape[0] != n:
        raise ValueError(f"ghi has {n} readings, {name} {values.shape[0] if values.ndim == 1 else values.shape}")
    return values.reshape(1, n)


def split(ghi, times=None, *, latitude=36.2, longitude=139.26, utc_offset="+09:00", model="erbs",
          interval=None, label="end", elevation=0.0, pressure=None, dew_point=None, clear_sky_ghi=None,
          delta_t=None, min_altitude=None, threads=None):
    """Splits global horizontal irradiance into diffuse and direct normal.

    ghi: W/m2, a numpy array or a pandas Series; NaN is a missing reading.
    times: numpy datetime64 (read as UTC) or a pandas DatetimeIndex with a
    time zone; may be left out for a Series with such an index.
    pressure (hPa), dew_point (deg C), clear_sky_ghi (W/m2): like ghi, or a
    scalar; NaN for the model's default.
    The other options are irradiance-split's (--latitude, --model, ...),
    checked as it checks them. threads: for the models other than erbs
    (default: one per core, on large arrays).

    Returns a pandas DataFrame indexed like the input when ghi or times is
    pandas, else a dict of numpy arrays: altitude, diffuse, direct_normal
    (MODEL_diffuse, MODEL_direct_normal for several models) and error, the
    reason a row is flagged (its values NaN), None elsewhere.
    """
    settings = _settings(latitude, longitude, utc_offset, model, interval, label, elevation, delta_t,
                         min_altitude)
    pd = _pandas()
    index = None
    if pd is not None and isinstance(ghi, pd.Series):
        index = ghi.index
        if times is None:
            if not isinstance(index, pd.DatetimeIndex):
                raise ValueError("times are needed: ghi's index is not a DatetimeIndex")
            times = index
        ghi = ghi.to_numpy(dtype=np.float64, na_value=np.nan)
    elif times is None:
        raise ValueError("times are needed unless ghi is a pandas Series with a DatetimeIndex")
    if pd is not None and index is None and isinstance(times, pd.DatetimeIndex):
        index = times
    ghi = np.asarray(ghi, dtype=np.float64)
    if ghi.ndim != 1:
        raise ValueError(f"ghi: one dimension is needed, not {ghi.ndim}")
    seconds = _utc_seconds(times)
    n = ghi.shape[0]
    if seconds.shape[0] != n:
        raise ValueError(f"ghi has {n} readings, times {seconds.shape[0]}")
    weather = [_readings(v, name, n) for v, name in
               ((pressure, "pressure"), (dew_point, "dew_point"), (clear_sky_ghi, "clear_sky_ghi"))]

    result = _core.split_block(settings, [_option_text(latitude)], [_option_text(longitude)], ghi.reshape(1, n),
                               seconds, *weather, threads=0 if threads is None else int(threads),
                               with_errors=True)
    columns = {name: values.reshape(n) for name, values in result["columns"].items()}
    error = np.full(n, None, dtype=object)
    error[np.asarray(result["error_rows"], dtype=np.intp)] = result["error_texts"]
    columns["error"] = error
    if index is not None:
        return pd.DataFrame(columns, index=index)
    return columns


def calculator_text(value):
    """The calculator's digits of a single, as irradiance-split prints them
    (no blank before a positive number): calculator_text(317.8721) is
    '317.8721'."""
    return _core.calculator_text(float(np.float32(value)))


def __getattr__(name):
    # irradiance_split.xarray without importing xarray for every user.
    if name == "xarray":
        import importlib

        return importlib.import_module(".xarray", __name__)
    raise AttributeError(f"module {__name__!r} has no attribute {name!r}")
