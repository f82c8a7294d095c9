"""irradiance-split's split for numpy arrays and pandas series.

    split(ghi, times, latitude=..., longitude=..., model="erbs", ...)

gives the numbers the command line prints for the same readings: the
calculator's statements for ``erbs`` (singles whose printed digits are the
command line's), the field's models of ``models/`` at the precise sun for
the others. ``irradiance_split.xarray.split`` does the same over a grid,
lazily on Dask. What the command line warns of comes as warnings of
SplitWarning's kinds; score(result, measured_dni=...) gives its --score
table.

    data, metadata = read(path)

reads a station archive's or weather file's rows and what it says of its
site, clock and interval, as the command line reads them;
``split(data, metadata=metadata)`` splits them without retyping the site.
"""
import datetime
import functools
import os
import sys
import warnings

import numpy as np

from . import _core

__all__ = ["split", "score", "read", "formats", "calculator_text", "calculator_site", "SplitWarning", "SiteWarning",
           "OrderWarning", "UnitWarning"]

# The calculator's own site and clock, for readings taken there:
# split(ghi, times, **calculator_site).
calculator_site = {"latitude": 36.2, "longitude": 139.26, "utc_offset": "+09:00"}


class SplitWarning(UserWarning):
    """Something in the readings the split takes as it is but that looks
    wrong: the command line's warnings, in the same words."""


class SiteWarning(SplitWarning):
    """The light falls where the sun is not, for the site and clock given: a
    longitude's sign, stamps of another clock, stamps at another place in
    their interval."""


class OrderWarning(SplitWarning):
    """Readings whose moment goes back or repeats the one before."""


class UnitWarning(SplitWarning):
    """A global that looks like kW/m2, a pressure read in Pa or kPa, dew
    points that look like kelvin."""


_warning_kinds = {"site": SiteWarning, "order": OrderWarning, "unit": UnitWarning}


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


def _settings(latitude, longitude, utc_offset, model, interval, label, elevation, delta_t, min_altitude,
              offset_seconds=0, total_unit=None, qc=False):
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
        offset_seconds=int(offset_seconds),
        total_unit=_optional_text(total_unit),
        qc=bool(qc),
    )


def _pandas():
    # pandas is only needed when it is given: then it is already imported.
    return sys.modules.get("pandas")


# datetime64 units the module reads as they are: counts in a second.
_per_second = {"s": 1, "ms": 1_000, "us": 1_000_000, "ns": 1_000_000_000}
_no_time = np.iinfo(np.int64).min


def _utc_counts(times, name="times", localize="times"):
    """numpy datetime64 values (read as UTC) or a pandas DatetimeIndex with a
    time zone as int64 counts since 1970 UTC (NaT: int64's least), and how
    many counts make a second. Seconds and finer are taken as they are,
    without a copy; coarser units become seconds. name: the times in a
    message; localize: what tz_localize would be called on."""
    pd = _pandas()
    if pd is not None and isinstance(times, (pd.Series, pd.DatetimeIndex)):
        if isinstance(times, pd.Series):
            if not pd.api.types.is_datetime64_any_dtype(times.dtype):
                raise ValueError(f"{name}: datetimes are needed, not {times.dtype}")
            times = pd.DatetimeIndex(times)
        if times.tz is None:
            raise ValueError(
                f"{name} have no time zone: say which clock they are in with tz_localize, "
                f"e.g. {localize}.tz_localize('UTC') or {localize}.tz_localize('Etc/GMT-9')"
            )
        # A zone's index holds UTC nanoseconds.
        return np.asarray(times.asi8), _per_second["ns"]
    times = np.asarray(times)
    if times.dtype.kind != "M":
        raise ValueError(
            f"{name}: numpy datetime64 (read as UTC) or a pandas DatetimeIndex with a time zone is needed, "
            f"not {times.dtype}"
        )
    if times.ndim != 1:
        raise ValueError(f"{name}: one dimension is needed, not {times.ndim}")
    unit, count = np.datetime_data(times.dtype)
    if unit in _per_second and count == 1:
        return times.view(np.int64), _per_second[unit]
    # Minutes, days, ...: whole seconds (NaT stays NaT).
    return times.astype("datetime64[s]").view(np.int64), 1


def _zone_of(times):
    """The time zone of pandas times, or None (numpy's, or none)."""
    pd = _pandas()
    if pd is None:
        return None
    if isinstance(times, pd.Series) and pd.api.types.is_datetime64_any_dtype(times.dtype):
        return times.dt.tz
    if isinstance(times, pd.DatetimeIndex):
        return times.tz
    return None


def _offset_text(offset):
    """"+09:00" for a timedelta of whole minutes, else None."""
    minutes, seconds = divmod(int(offset.total_seconds()), 60)
    if seconds:
        return None
    sign = "-" if minutes < 0 else "+"
    return f"{sign}{abs(minutes) // 60:02d}:{abs(minutes) % 60:02d}"


def _fixed_clock(zone, times=None):
    """"+09:00" for a zone of one offset (UTC, a fixed offset, Etc/GMT-9),
    or for a named zone whose offset was the same at every one of the times
    (Asia/Tokyo after 1951, Arizona's); None for times across a change of
    offset (daylight saving) or without a zone."""
    if zone is None:
        return None
    # A tzinfo answers utcoffset(None) only when it has a single offset.
    try:
        offset = zone.utcoffset(None)
    except (TypeError, ValueError, AttributeError):
        offset = None
    return _offset_of_times(times) if offset is None else _offset_text(offset)


def _offset_of_times(times):
    """The one offset the zone of pandas times had at all of them, or None."""
    pd = _pandas()
    if pd is None or times is None:
        return None
    index = pd.DatetimeIndex(times)
    if len(index) == 0 or index.tz is None:
        return None
    wall = index.tz_localize(None).asi8
    utc = index.tz_convert("UTC").tz_localize(None).asi8
    valid = ~index.isna()
    if not valid.any():
        return None
    shifts = (wall - utc)[np.asarray(valid)]
    if shifts.min() != shifts.max():
        return None
    return _offset_text(pd.Timedelta(int(shifts[0]), unit="ns"))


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


def _texts(codes, texts, by_row, n):
    """A column of texts: texts[code] for each row's code, by_row's own text
    where it has one, None where the code is 0."""
    codes = codes.reshape(n)
    column = np.empty(n, dtype=object)  # None throughout
    marked = codes.nonzero()[0]
    if marked.size:
        column[marked] = np.array(texts, dtype=object)[codes[marked]]
        for row, why in by_row.items():
            column[row] = why
    return column


def _from_metadata(metadata, name, given, default):
    """An option given, else the file's own (read()'s metadata), else the default."""
    if given is not None:
        return given
    if metadata is not None and metadata.get(name) is not None:
        return metadata[name]
    return default


def _same_moments(index, counts, per_second):
    """Whether a Series' DatetimeIndex holds the moments of times (as
    counts since 1970 UTC), to the count; an index without a zone is read
    as UTC, as numpy times are."""
    if len(index) != len(counts):
        return False
    nanoseconds = index.asi8
    own = np.where(nanoseconds == _no_time, _no_time, nanoseconds // (_per_second["ns"] // per_second))
    return bool(np.array_equal(own, counts))


def _warn(found, stacklevel):
    for kind, text in found:
        warnings.warn(text, _warning_kinds[kind], stacklevel=stacklevel + 1)


def _in_order(counts):
    """Whether the moments never step back (missing ones aside)."""
    known = counts[counts != _no_time]
    return known.size < 2 or not bool(np.any(known[1:] < known[:-1]))


class _Columns(dict):
    """split()'s columns when no pandas is given, with what score() needs
    of the call in attrs, as a DataFrame carries it."""

    def __init__(self, columns, attrs):
        super().__init__(columns)
        self.attrs = attrs


class _large_pages:
    """numpy's arrays on the machine's large pages while a call works: each
    first touch of a small page is a trap, costly on a virtual machine, and
    a million readings' columns touch thousands of them (the arrays made
    meanwhile, the result's among them, are freed as any other)."""

    def __enter__(self):
        self._previous = _core.use_large_pages()

    def __exit__(self, *error):
        _core.restore_allocator(self._previous)


def _on_large_pages(function):
    """function, called on large pages (its signature and text kept)."""

    @functools.wraps(function)
    def on_large_pages(*arguments, **options):
        with _large_pages():
            return function(*arguments, **options)

    return on_large_pages


@_on_large_pages
def split(ghi, times=None, *, latitude=None, longitude=None, utc_offset=None, model="erbs",
          interval=None, label=None, elevation=None, pressure=None, dew_point=None, clear_sky_ghi=None,
          delta_t=None, min_altitude=None, threads=None, metadata=None, total_unit=None, pressure_unit=None,
          qc=False):
    """Splits global horizontal irradiance into diffuse and direct normal.

    ghi: a numpy array, a pandas Series, or a DataFrame with a ghi column
    (as read() gives; its pressure and temp_dew columns are the models'
    pressure and dew point); W/m2 unless total_unit says otherwise; NaN is
    a missing reading.
    times: numpy datetime64 (read as UTC) or a pandas DatetimeIndex with a
    time zone; may be left out for a Series with such an index (given
    beside a Series with a DatetimeIndex, they must be its moments).
    latitude, longitude: the site, required (calculator_site holds the
    calculator's own). utc_offset: the clock erbs reads its moments in; by
    default the times' own when their zone has one offset (UTC,
    "+09:00", Etc/GMT-9), else it must be given.
    total_unit: W/m2, kW/m2, Wh/m2, kWh/m2, J/m2, kJ/m2 or MJ/m2 (an energy
    needs interval). pressure: hPa, or pressure_unit's (hPa, mbar, Pa,
    kPa); without one the unit its values lie in, Pa and kPa with a
    warning. dew_point (deg C), clear_sky_ghi (W/m2): like ghi, or a
    scalar; NaN for the model's default.
    qc: a row beyond the physical limits keeps its altitude, its split is
    NaN and the note column says why.
    metadata: read()'s: the site, clock, elevation and interval of the file,
    for the options not given.
    The other options are irradiance-split's (--model, --interval, ...),
    checked as it checks them. threads: for the models other than erbs
    (default: one per core, on large arrays).

    Warns (SiteWarning, OrderWarning, UnitWarning) of what the command line
    warns of. Returns a pandas DataFrame indexed like the input when ghi or
    times is pandas, else a dict of numpy arrays: altitude, diffuse,
    direct_normal (MODEL_diffuse, MODEL_direct_normal for several models),
    error (why a row is flagged, its values NaN; None elsewhere), note
    (with qc or min_altitude: why a computed row's split is left out), then
    ghi (W/m2 as split) and dni, dhi (MODEL_dni, MODEL_dhi), the same
    values as direct_normal and diffuse under the names score() and the
    field's Python users look for.
    """
    if metadata is not None and not isinstance(metadata, dict):
        raise TypeError(f"metadata: read()'s dict is needed, not {type(metadata).__name__}")
    latitude = _from_metadata(metadata, "latitude", latitude, None)
    longitude = _from_metadata(metadata, "longitude", longitude, None)
    if latitude is None or longitude is None:
        missing = " and ".join(name for name, value in (("latitude", latitude), ("longitude", longitude))
                               if value is None)
        raise TypeError(
            f"split() needs the site: {missing} (degrees, north and east positive) missing. For readings at the "
            f"calculator's own site give irradiance_split.calculator_site: "
            f"split(ghi, times, **irradiance_split.calculator_site)")
    offset_seconds = 0
    if label is None and metadata is not None and interval is None and metadata.get("interval") is not None:
        label = metadata.get("label", "end")
        offset_seconds = metadata.get("offset_seconds", 0)

    pd = _pandas()
    index = None
    from_index = False
    own_moments = None  # a Series' DatetimeIndex beside the times given
    if pd is not None and isinstance(ghi, pd.DataFrame):
        frame = ghi
        if "ghi" not in frame.columns:
            raise ValueError("a DataFrame needs a ghi column (W/m2)")
        if pressure is None and "pressure" in frame.columns:
            pressure = frame["pressure"]
        if dew_point is None and "temp_dew" in frame.columns:
            dew_point = frame["temp_dew"]
        ghi = frame["ghi"]
    if pd is not None and isinstance(ghi, pd.Series):
        index = ghi.index
        if times is None:
            if not isinstance(index, pd.DatetimeIndex):
                raise ValueError("times are needed: ghi's index is not a DatetimeIndex")
            times = index
            from_index = True
        elif isinstance(index, pd.DatetimeIndex):
            own_moments = index
        # Floats as they are (NaN is their missing value); others converted,
        # pandas' NA to NaN.
        ghi = ghi.to_numpy() if ghi.dtype == np.float64 else ghi.to_numpy(dtype=np.float64, na_value=np.nan)
    elif times is None:
        raise ValueError("times are needed unless ghi is a pandas Series with a DatetimeIndex")
    if pd is not None and index is None and isinstance(times, pd.DatetimeIndex):
        index = times

    if utc_offset is None and metadata is not None:
        utc_offset = metadata.get("utc_offset")
    if utc_offset is None:
        zone = _zone_of(times)
        utc_offset = _fixed_clock(zone, times)
        if utc_offset is None:
            whose = (f"the times' zone {zone} changes its offset between them (daylight saving)"
                     if zone is not None
                     else "the times carry no zone of one offset")
            raise TypeError(
                f"split() needs utc_offset, the clock erbs reads its moments in: {whose}; give it "
                f"(utc_offset='-07:00'), or times in a zone of one offset (UTC, '+09:00', 'Etc/GMT-9')")
    elevation = _from_metadata(metadata, "elevation", elevation, 0.0)
    interval = _from_metadata(metadata, "interval", interval, None)
    label = "end" if label is None else label
    settings = _settings(latitude, longitude, utc_offset, model, interval, label, elevation, delta_t,
                         min_altitude, offset_seconds, total_unit, qc)

    ghi = np.asarray(ghi, dtype=np.float64)
    if ghi.ndim != 1:
        raise ValueError(f"ghi: one dimension is needed, not {ghi.ndim}")
    if from_index:
        counts, per_second = _utc_counts(times, "the times of ghi's index", "ghi")
    else:
        counts, per_second = _utc_counts(times)
    n = ghi.shape[0]
    if counts.shape[0] != n:
        raise ValueError(f"ghi has {n} readings, times {counts.shape[0]}")
    if own_moments is not None and not _same_moments(own_moments, counts, per_second):
        # The rows would keep the index's moments and hold others' values.
        raise ValueError(
            "ghi's index and times name different moments: give the Series alone (its index is its times), "
            "or times beside a plain array")
    pressure, dew_point, clear_sky_ghi = (_readings(v, name, n) for v, name in
                                          ((pressure, "pressure"), (dew_point, "dew_point"),
                                           (clear_sky_ghi, "clear_sky_ghi")))
    given_pressure = None if np.isnan(pressure).all() else pressure.reshape(n)
    hpa, said = _core.pressure_factor(given_pressure, pressure_unit)
    if hpa != 1:
        pressure = pressure * hpa
    taken = _core.taken_global(settings, ghi)
    taken_doubles = taken.astype(np.float64)
    found = [("unit", text) for text in said]
    # A typical year's months come from several years, in order month by
    # month: its moments are ordered, and its readings split, as they come.
    typical_year = bool(metadata is not None and metadata.get("typical_year"))
    checks = _Checks(threads, n, settings, counts, per_second, taken_doubles, given_pressure,
                     None if np.isnan(dew_point).all() else dew_point.reshape(n), typical_year)

    # DIRINT takes its neighbours by time: readings out of order are split in
    # order and answered in their own places.
    inputs = [taken_doubles.reshape(1, n), counts, pressure, dew_point, clear_sky_ghi]
    order = None
    if settings.needs_neighbours and not typical_year and not _in_order(counts):
        order = np.argsort(counts, kind="stable")
        inputs = [a[..., order] for a in inputs]
    try:
        result = _core.split_block(settings, [_option_text(latitude)], [_option_text(longitude)], inputs[0],
                                   inputs[1], per_second, *inputs[2:], threads=0 if threads is None else int(threads))
    finally:
        found += checks.found()
        _warn(found, stacklevel=3)
    columns = {name: values.reshape(n) for name, values in result["columns"].items()}
    columns["error"] = _texts(result["problems"], result["problem_texts"], result["statement_errors"], n)
    if qc or min_altitude is not None:
        columns["note"] = _texts(result["notes"], [None, result["below_text"], None], result["note_texts"], n)
    if order is not None:
        places = np.empty(n, dtype=np.intp)
        places[order] = np.arange(n)
        columns = {name: values[places] for name, values in columns.items()}
    columns["ghi"] = taken
    for prefix, (diffuse, direct_normal) in zip(_prefixes(settings), _pairs(settings.columns)):
        columns[prefix + "dni"] = columns[direct_normal].copy()
        columns[prefix + "dhi"] = columns[diffuse].copy()

    call = dict(latitude=_option_text(latitude), longitude=_option_text(longitude),
                utc_offset=_option_text(utc_offset), model=settings.model_names, interval=_optional_text(interval),
                label=_option_text(label), elevation=_option_text(elevation), delta_t=_optional_text(delta_t),
                min_altitude=_optional_text(min_altitude), offset_seconds=int(offset_seconds))
    if index is not None:
        frame = _frame(pd, columns, index)
        if not (isinstance(index, pd.DatetimeIndex) and index.tz is not None):
            # No moments in the index: score() finds them here.
            call["times"], call["per_second"] = np.array(counts), per_second
        frame.attrs["irradiance_split"] = call
        return frame
    call["times"], call["per_second"] = np.array(counts), per_second
    return _Columns(columns, {"irradiance_split": call})


class _Checks:
    """The readings' checks (light, order, units), run on a thread of their
    own beside the split on large arrays when more than one thread is
    allowed: both leave the interpreter free while they work."""

    _beside_from = 100_000  # readings: below, a thread costs more than it saves

    def __init__(self, threads, n, *arguments):
        self._found = None
        self._error = None
        self._thread = None
        if (threads is None or int(threads) > 1) and n >= self._beside_from and (os.cpu_count() or 1) > 1:
            import threading

            self._thread = threading.Thread(target=self._run, args=arguments, daemon=True)
            self._thread.start()
        else:
            self._run(*arguments)

    def _run(self, *arguments):
        try:
            self._found = _core.check_readings(*arguments)
        except BaseException as error:  # raised in the caller's thread
            self._error = error

    def found(self):
        if self._thread is not None:
            self._thread.join()
        if self._error is not None:
            raise self._error
        return self._found


def _frame(pd, columns, index):
    """The result's DataFrame around the columns as they are: no copy into
    one block of floats (pandas would stack them), and the text columns
    taken as objects without a search for dates in them."""
    taken = {}
    for name, values in columns.items():
        if values.dtype == object:
            values = pd.Series(values, index=index, dtype=object, copy=False)
        taken[name] = values
    return pd.DataFrame(taken, index=index, copy=False)


def _pairs(columns):
    """(diffuse, direct_normal) column names of each model."""
    return list(zip(columns[0::2], columns[1::2]))


def _prefixes(settings):
    """What each model's columns begin with: nothing for one model."""
    return [diffuse[:-len("diffuse")] for diffuse, _ in _pairs(settings.columns)]


def _aligned(values, name, index, n):
    """A measured quantity (or the global) as n doubles in the result's rows:
    a Series by its index where the result has one, else by place."""
    pd = _pandas()
    if pd is not None and isinstance(values, pd.Series):
        if index is not None:
            if not values.index.is_unique:
                raise ValueError(f"{name}: its index names a row twice; it is matched to the result by its index")
            matched = values.reindex(index)
            if matched.isna().all() and values.notna().any():
                raise ValueError(f"{name}: its index shares no row with the result's (it is matched by its index: "
                                 f"the same moments, in a time zone, are needed)")
            values = matched
        values = values.to_numpy(dtype=np.float64, na_value=np.nan)
    try:
        values = np.asarray(values, dtype=np.float64)
    except (TypeError, ValueError):
        raise TypeError(f"{name}: numbers are needed (an array or a Series)") from None
    if values.ndim != 1:
        raise ValueError(f"{name}: one value for each of the result's {n} rows is needed, not shape {values.shape}")
    if values.shape[0] != n:
        raise ValueError(f"{name} has {values.shape[0]} values, the result {n} rows")
    return values


def score(result, measured_dni=None, measured_dhi=None, ghi=None, keep_unclosed=False, *, keep_suspect=False):
    """The command line's --score table for split()'s result against
    measured direct normal and diffuse irradiance (W/m2).

    measured_dni, measured_dhi: arrays in the result's rows, or Series
    matched to a DataFrame result by their index; one of them at least.
    ghi: the measured global, where the result carries none (split()'s
    result has its ghi column). keep_suspect (keep_unclosed, its other
    name): score the rows whose measured components fail the tests that
    leave a row out (as --keep-suspect).

    Returns a DataFrame, one row per model, best first as the command line
    ranks them (by the direct normal's RMSE, the diffuse's when only that
    is measured): rows, then dni_mean, dni_mbe, dni_rmse, dni_mae,
    dni_mbe_percent, dni_rmse_percent and the same for dhi (only the
    quantities measured). attrs["left_out"]: the rows left out under each
    rule; attrs["summary"]: the command line's summary line.
    """
    import pandas as pd

    if measured_dni is None and measured_dhi is None:
        raise TypeError("score() needs measured_dni or measured_dhi (or both)")
    if not isinstance(result, (pd.DataFrame, dict)):
        raise TypeError(f"result: split()'s result is needed, not {type(result).__name__}")
    call = (getattr(result, "attrs", None) or {}).get("irradiance_split")
    if call is None:
        raise ValueError("result: split()'s result is needed: this one does not say the call's site and models "
                         "(attrs['irradiance_split'])")
    settings = _settings(call["latitude"], call["longitude"], call["utc_offset"], list(call["model"]),
                         call["interval"], call["label"], call["elevation"], call["delta_t"], call["min_altitude"],
                         call["offset_seconds"])
    frame = isinstance(result, pd.DataFrame)
    index = result.index if frame else None
    if frame and isinstance(index, pd.DatetimeIndex) and index.tz is not None:
        counts, per_second = _utc_counts(index)
    elif "times" in call:
        counts, per_second = call["times"], call["per_second"]
    else:
        raise ValueError("result: its index holds no moments, and score() needs each row's moment")
    n = len(result[next(iter(result))]) if not frame else len(result)
    if len(counts) != n:
        raise ValueError(f"result: {n} rows, but split() answered {len(counts)}: score the whole result")

    def column(name):
        if name not in result:
            raise ValueError(f"result: no {name} column (split() gives one)")
        values = result[name]
        if frame:
            return values.to_numpy(dtype=np.float64, na_value=np.nan)
        return np.asarray(values, dtype=np.float64)

    if "ghi" in result:
        total = column("ghi")
    elif ghi is not None:
        total = _aligned(ghi, "ghi", index, n)
    else:
        raise TypeError("score() needs the global: the result has no ghi column, give ghi")
    if "error" not in result:
        raise ValueError("result: no error column (split() gives one)")
    computed = np.asarray(pd.isna(np.asarray(result["error"], dtype=object)), dtype=bool)
    pairs = _pairs(settings.columns)
    dhi = np.stack([column(d) for d, _ in pairs])
    dni = np.stack([column(b) for _, b in pairs])
    figures = _core.score(settings, counts, per_second, total, column("altitude"), dhi, dni, computed,
                          None if measured_dni is None else _aligned(measured_dni, "measured_dni", index, n),
                          None if measured_dhi is None else _aligned(measured_dhi, "measured_dhi", index, n),
                          bool(keep_unclosed or keep_suspect))
    table = {}
    for line in figures["lines"]:
        row = table.setdefault(line["model"], {"rows": line["rows"]})
        for figure in ("mean", "mbe", "rmse", "mae", "mbe_percent", "rmse_percent"):
            row[f"{line['quantity']}_{figure}"] = line[figure]
    scores = pd.DataFrame.from_dict(table, orient="index").loc[figures["ranked"]]
    scores.index.name = "model"
    scores["rows"] = scores["rows"].astype(np.int64)
    scores.attrs["left_out"] = dict(figures["left_out"])
    scores.attrs["scored"] = figures["scored"]
    scores.attrs["summary"] = figures["summary"]
    return scores


def formats():
    """The names read() takes as format, as irradiance-split's --format."""
    return _core.format_names()


def read(path, format=None, *, keep_flagged=False):
    """Reads a station archive's or weather file's rows and what it says of
    itself, as irradiance-split reads it.

    path: a file, or a list of files of one station read as one series (a
    year of daily files). format: one of formats(); by default told from
    the content.

    Returns (data, metadata). data: a DataFrame with a time-zone aware
    DatetimeIndex (each row's stamp as the file gives it, in the file's
    clock) and the file's columns, the quantities named as the field's
    Python readers name them (ghi, dni, dhi, temp_air, temp_dew,
    relative_humidity, pressure in hPa, solar_zenith, their flags beside as
    ghi_flag, ...). Values the archive writes for none, or marks bad by a
    flag, are NaN (keep_flagged=True keeps the flagged ones).
    metadata: latitude, longitude, elevation (None where the file gives
    none), utc_offset ("+HH:MM"), interval (minutes), label (where a stamp
    stands in its interval: end, start, center, or offset by
    offset_seconds), format, station, and the notes of the reading.
    """
    import pandas as pd

    if isinstance(path, (str, bytes, os.PathLike)):
        paths = [os.fsdecode(path)]
    else:
        paths = [os.fsdecode(p) for p in path]
    raw = _core.read_archive(paths, None if format is None else str(format), bool(keep_flagged))
    metadata = raw["metadata"]
    seconds = raw["times"]
    stamps = np.where(seconds == np.iinfo(np.int64).min, np.datetime64("NaT"),
                      seconds.astype("datetime64[s]"))
    index = pd.DatetimeIndex(stamps.astype("datetime64[ns]")).tz_localize("UTC")
    offset = metadata["utc_offset"]
    if offset is not None and offset != "+00:00":
        sign = -1 if offset[0] == "-" else 1
        minutes = sign * (int(offset[1:3]) * 60 + int(offset[4:6]))
        index = index.tz_convert(datetime.timezone(datetime.timedelta(minutes=minutes)))
    columns = {}
    for place, (name, python_name, values) in enumerate(raw["columns"]):
        if not name:
            # An unnamed column: as pandas names one, and none that is empty.
            if isinstance(values, np.ndarray) and np.isnan(values).all():
                continue
            python_name = f"Unnamed: {place}"
        columns[python_name] = values
    data = pd.DataFrame(columns, index=index)
    data.index.name = "time"
    return data, metadata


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
