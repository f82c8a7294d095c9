"""What split takes and gives: pandas in, pandas out with the index kept;
numpy in, a dict out; the command line's refusals, word for word; the same
numbers whatever the threads."""
import threading

import numpy as np
import pandas as pd
import pytest

import irradiance_split
from conftest import refusal

n = 6
moments = pd.date_range("2026-06-21 06:00", periods=n, freq="2h", tz="Asia/Tokyo", name="when")
readings = np.array([120.0, 480.5, 800.0, np.nan, 610.25, 90.0])


def test_pandas_in_pandas_out():
    series = pd.Series(readings, index=moments, name="ghi")
    frame = irradiance_split.split(series, model="erbs,dirint")
    assert frame.index.equals(moments) and frame.index.name == "when"
    assert list(frame.columns) == ["altitude", "erbs_diffuse", "erbs_direct_normal", "dirint_diffuse",
                                   "dirint_direct_normal", "error"]
    assert frame["erbs_diffuse"].dtype == np.float32 and frame["dirint_diffuse"].dtype == np.float64
    # The missing reading: its row flagged, every value NaN.
    assert frame["error"].tolist() == [None, None, None, "missing ghi", None, None]
    assert frame.drop(columns="error").iloc[3].isna().all()
    assert frame.drop(columns="error").drop(index=moments[3]).notna().all().all()
    # An index in another zone, or the times given beside a plain array: the
    # same moments, the same numbers.
    other = irradiance_split.split(pd.Series(readings, index=moments.tz_convert("UTC")), model="erbs,dirint")
    beside = irradiance_split.split(readings, moments, model="erbs,dirint")
    pd.testing.assert_frame_equal(frame.reset_index(drop=True), other.reset_index(drop=True))
    pd.testing.assert_frame_equal(frame, beside)


def test_numpy_in_dict_out():
    utc = moments.tz_convert("UTC").tz_localize(None).to_numpy()
    result = irradiance_split.split(readings, utc)
    assert isinstance(result, dict)
    assert list(result) == ["altitude", "diffuse", "direct_normal", "error"]
    assert all(isinstance(v, np.ndarray) and v.shape == (n,) for v in result.values())
    assert result["diffuse"].dtype == np.float32 and result["error"].dtype == object
    frame = irradiance_split.split(pd.Series(readings, index=moments))
    for name in ("altitude", "diffuse", "direct_normal"):
        np.testing.assert_array_equal(result[name], frame[name].to_numpy())
    # Minutes, seconds or nanoseconds: the same moments.
    minutes = irradiance_split.split(readings, utc.astype("datetime64[m]"))
    np.testing.assert_array_equal(result["diffuse"], minutes["diffuse"])


@pytest.mark.parametrize("arguments, words", [
    (dict(times=moments.tz_localize(None)), "tz_localize"),
    (dict(ghi=pd.Series(readings, index=moments.tz_localize(None)), times=None), "tz_localize"),
    (dict(ghi=readings[:4]), "ghi has 4 readings, times 6"),
    (dict(dew_point=np.zeros(5), model="dirint"), "ghi has 6 readings, dew_point 5"),
    (dict(times=None), "times are needed"),
    (dict(times=np.arange(n)), "datetime64"),
])
def test_readings_refused(arguments, words):
    call = dict(ghi=readings, times=moments)
    call.update(arguments)
    with pytest.raises(ValueError, match=words):
        irradiance_split.split(call.pop("ghi"), call.pop("times"), **call)


# Each refusal with the command line's words, the Python argument named
# where the command line names its option.
refused_options = [
    (dict(latitude=91), ["--latitude", "91", "--longitude", "139.26", "--utc-offset", "+09:00"]),
    (dict(longitude=-180.5), ["--latitude", "36.2", "--longitude", "-180.5", "--utc-offset", "+09:00"]),
    (dict(utc_offset="UTC+9"), ["--latitude", "36.2", "--longitude", "139.26", "--utc-offset", "UTC+9"]),
    (dict(interval=0), ["--interval", "0"]),
    (dict(interval=7.5), ["--interval", "7.5"]),
    (dict(interval=5, label="middle"), ["--interval", "5", "--label", "middle"]),
    (dict(model="erbs,foo"), ["--model", "erbs,foo"]),
    (dict(model=["disc", "sun"]), ["--model", "disc,sun"]),
    (dict(elevation=9000.5), ["--elevation", "9000.5"]),
    (dict(delta_t=-90000.0), ["--delta-t", "-90000.0"]),
    (dict(min_altitude=float("nan")), ["--min-altitude", "nan"]),
]


@pytest.mark.parametrize("options, command_line", refused_options)
def test_options_refused_in_the_command_lines_words(program, options, command_line):
    words = refusal(program, *command_line)
    for option in ("--latitude", "--longitude", "--utc-offset", "--interval", "--label", "--model", "--elevation",
                   "--delta-t", "--min-altitude"):
        words = words.replace(option, option[2:].replace("-", "_"))
    # Before any work: the readings here would be refused too.
    with pytest.raises(ValueError) as refused:
        irradiance_split.split(readings[:2], moments, **options)
    assert str(refused.value) == words


def test_label_needs_an_interval():
    with pytest.raises(ValueError, match="give interval too"):
        irradiance_split.split(readings, moments, label="start")


def test_threads_give_the_same_numbers():
    """Readings cut into runs per thread: DIRINT's neighbours across the
    cuts, gaps at them, and the days' terms each thread keeps."""
    rng = np.random.default_rng(7)
    count = 50_000
    times = np.datetime64("2023-03-01T00:00", "s") + np.arange(count) * np.timedelta64(17, "m")
    ghi = rng.uniform(-5, 1100, count)
    for cut in (count // 2, count // 3, 2 * count // 3):
        ghi[cut - 1:cut + 1] = np.nan
    runs = [irradiance_split.split(ghi, times, model="all", interval=15, threads=t) for t in (1, 2, 3)]
    for other in runs[1:]:
        for name, values in runs[0].items():
            np.testing.assert_array_equal(values, other[name], err_msg=name)


def test_calculator_from_several_threads():
    """The statements' state is the process's: calls from threads at once
    give what calls one after the other give."""
    rng = np.random.default_rng(3)
    batches = []
    for k in range(6):
        times = np.datetime64("2026-01-01T00:00", "s") + np.arange(20_000) * np.timedelta64(600 + k, "s")
        batches.append((rng.uniform(0, 1000, 20_000), times))
    alone = [irradiance_split.split(g, t, model="erbs", interval=10) for g, t in batches]
    together = [None] * len(batches)

    def run(k):
        together[k] = irradiance_split.split(*batches[k], model="erbs", interval=10)

    threads = [threading.Thread(target=run, args=(k,)) for k in range(len(batches))]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    for a, b in zip(alone, together):
        for name in ("altitude", "diffuse", "direct_normal"):
            np.testing.assert_array_equal(a[name], b[name])
