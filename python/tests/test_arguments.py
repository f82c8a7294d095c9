"""What split takes and gives: pandas in, pandas out with the index kept;
numpy in, a dict out; the site required and the clock taken from times of
one offset; the command line's refusals, word for word; the same numbers
whatever the threads."""
import datetime
import threading
import zoneinfo

import numpy as np
import pandas as pd
import pytest
import pytz

import irradiance_split
from irradiance_split import calculator_site
from conftest import refusal

# Readings at random hours: the light's checks have their say, not the point here.
no_light_checks = pytest.mark.filterwarnings("ignore::irradiance_split.SplitWarning")

n = 6
moments = pd.date_range("2026-06-21 06:00", periods=n, freq="2h", tz="Asia/Tokyo", name="when")
readings = np.array([120.0, 480.5, 800.0, np.nan, 610.25, 90.0])


@no_light_checks
def test_pandas_in_pandas_out():
    series = pd.Series(readings, index=moments, name="ghi")
    frame = irradiance_split.split(series, model="erbs,dirint", **calculator_site)
    assert frame.index.equals(moments) and frame.index.name == "when"
    assert list(frame.columns) == ["altitude", "erbs_diffuse", "erbs_direct_normal", "dirint_diffuse",
                                   "dirint_direct_normal", "error", "ghi", "erbs_dni", "erbs_dhi", "dirint_dni",
                                   "dirint_dhi"]
    assert frame["erbs_diffuse"].dtype == np.float32 and frame["dirint_diffuse"].dtype == np.float64
    # The missing reading: its row flagged, every value NaN.
    assert frame["error"].tolist() == [None, None, None, "missing ghi", None, None]
    assert frame.drop(columns="error").iloc[3].isna().all()
    assert frame.drop(columns="error").drop(index=moments[3]).notna().all().all()
    # The field's names hold the same values; ghi is the global as split.
    for model in ("erbs", "dirint"):
        np.testing.assert_array_equal(frame[f"{model}_dni"], frame[f"{model}_direct_normal"])
        np.testing.assert_array_equal(frame[f"{model}_dhi"], frame[f"{model}_diffuse"])
    np.testing.assert_array_equal(frame["ghi"], readings.astype(np.float32))
    # An index in another zone, or the times given beside a plain array: the
    # same moments, the same numbers.
    other = irradiance_split.split(pd.Series(readings, index=moments.tz_convert("UTC")), model="erbs,dirint",
                                   **calculator_site)
    beside = irradiance_split.split(readings, moments, model="erbs,dirint", **calculator_site)
    pd.testing.assert_frame_equal(frame.reset_index(drop=True), other.reset_index(drop=True))
    pd.testing.assert_frame_equal(frame, beside)


@no_light_checks
def test_numpy_in_dict_out():
    utc = moments.tz_convert("UTC").tz_localize(None).to_numpy()
    result = irradiance_split.split(readings, utc, **calculator_site)
    assert isinstance(result, dict)
    assert list(result) == ["altitude", "diffuse", "direct_normal", "error", "ghi", "dni", "dhi"]
    assert all(isinstance(v, np.ndarray) and v.shape == (n,) for v in result.values())
    assert result["diffuse"].dtype == np.float32 and result["error"].dtype == object
    frame = irradiance_split.split(pd.Series(readings, index=moments), **calculator_site)
    for name in ("altitude", "diffuse", "direct_normal", "dni", "dhi", "ghi"):
        np.testing.assert_array_equal(result[name], frame[name].to_numpy())
    # Minutes, seconds or nanoseconds: the same moments.
    minutes = irradiance_split.split(readings, utc.astype("datetime64[m]"), **calculator_site)
    np.testing.assert_array_equal(result["diffuse"], minutes["diffuse"])


@no_light_checks
@pytest.mark.parametrize("zone", ["Etc/GMT-9", "UTC+09:00", datetime.timezone(datetime.timedelta(hours=9)),
                                  pytz.FixedOffset(540), zoneinfo.ZoneInfo("Etc/GMT-9")],
                         ids=["Etc/GMT-9", "UTC+09:00 text", "datetime.timezone", "pytz.FixedOffset", "zoneinfo"])
def test_the_clock_of_times_in_a_zone_of_one_offset(zone):
    """Times in a zone of one offset say the clock; the calculator's erbs
    reads its minutes in it."""
    given = irradiance_split.split(readings, moments, model="erbs,disc", **calculator_site)
    site = dict(latitude=calculator_site["latitude"], longitude=calculator_site["longitude"])
    by_zone = irradiance_split.split(readings, moments.tz_convert(zone), model="erbs,disc", **site)
    pd.testing.assert_frame_equal(given.reset_index(drop=True), by_zone.reset_index(drop=True))
    # UTC is such a zone too: the clock +00:00, the same moments.
    utc = irradiance_split.split(readings, moments.tz_convert("UTC"), model="erbs,disc", **site)
    np.testing.assert_array_equal(utc["disc_direct_normal"], given["disc_direct_normal"])
    assert utc.attrs["irradiance_split"]["utc_offset"] == "+00:00"


@pytest.mark.parametrize("call, words", [
    (dict(), "latitude and longitude"),
    (dict(latitude=36.2), "longitude"),
    (dict(longitude=139.26, utc_offset="+09:00"), "latitude"),
    (dict(metadata={"latitude": 36.2}), "longitude"),
])
def test_the_site_is_required(call, words):
    with pytest.raises(TypeError, match=f"{words} .*irradiance_split.calculator_site"):
        irradiance_split.split(readings, moments.tz_convert("UTC"), **call)


year_in_denver = pd.date_range("2026-01-01 12:00", periods=n, freq="30D", tz="America/Denver")


@pytest.mark.parametrize("times, clock", [
    (moments, "+09:00"),                                   # Asia/Tokyo: one offset since 1951
    (moments.tz_convert("America/Denver"), "-06:00"),      # all in summer time
    (moments.tz_convert(zoneinfo.ZoneInfo("America/Phoenix")), "-07:00"),
])
def test_a_zone_of_one_offset_at_every_reading_gives_the_clock(times, clock):
    site = dict(latitude=36.2, longitude=139.26)
    pd.testing.assert_frame_equal(irradiance_split.split(readings, times, **site),
                                  irradiance_split.split(readings, times, utc_offset=clock, **site))


@pytest.mark.parametrize("times", [
    year_in_denver,                                        # across daylight saving
    year_in_denver.tz_convert(zoneinfo.ZoneInfo("America/Denver")),
    moments.tz_convert("UTC").tz_localize(None).to_numpy(),  # numpy: no zone
], ids=["America/Denver", "zoneinfo Denver", "numpy"])
def test_a_clock_not_fixed_by_the_times_must_be_given(times):
    site = dict(latitude=36.2, longitude=139.26)
    with pytest.raises(TypeError, match="needs utc_offset"):
        irradiance_split.split(readings, times, **site)
    # Given, or said by read()'s metadata, it is taken.
    irradiance_split.split(readings, times, utc_offset="+09:00", **site)
    irradiance_split.split(readings, times, metadata={"utc_offset": "+09:00"}, **site)


def test_a_series_and_times_that_name_other_moments_are_refused():
    """The rows would keep the index's moments and hold other moments'
    values: the noon row 15:00's."""
    series = pd.Series(readings, index=moments)
    later = moments + pd.Timedelta(hours=3)
    with pytest.raises(ValueError, match="ghi's index and times name different moments"):
        irradiance_split.split(series, later, **calculator_site)
    with pytest.raises(ValueError, match="different moments"):
        irradiance_split.split(series, moments[::-1], **calculator_site)
    # Its own moments, in another zone or as numpy UTC: the same split.
    same = irradiance_split.split(series, moments.tz_convert("UTC"), **calculator_site)
    utc = moments.tz_convert("UTC").tz_localize(None).to_numpy()
    pd.testing.assert_frame_equal(same, irradiance_split.split(series, utc, **calculator_site))
    # An index of places, not moments: times say them, the index is kept.
    places = irradiance_split.split(pd.Series(readings), moments, **calculator_site)
    assert places.index.equals(pd.RangeIndex(n))
    np.testing.assert_array_equal(places["diffuse"], same["diffuse"])


@pytest.mark.parametrize("arguments, words", [
    (dict(times=moments.tz_localize(None)), "tz_localize"),
    (dict(ghi=pd.Series(readings, index=moments.tz_localize(None)), times=None), "tz_localize"),
    (dict(ghi=readings[:4]), "ghi has 4 readings, times 6"),
    (dict(dew_point=np.zeros(5), model="dirint"), "ghi has 6 readings, dew_point 5"),
    (dict(times=None), "times are needed"),
    (dict(times=np.arange(n)), "datetime64"),
])
def test_readings_refused(arguments, words):
    call = dict(ghi=readings, times=moments, **calculator_site)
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
        irradiance_split.split(readings[:2], moments, **{**calculator_site, **options})
    assert str(refused.value) == words


def test_label_needs_an_interval():
    with pytest.raises(ValueError, match="give interval too"):
        irradiance_split.split(readings, moments, label="start", **calculator_site)


@no_light_checks
def test_threads_give_the_same_numbers():
    """Readings cut into runs the threads take in turn (twelve here):
    DIRINT's neighbours across the cuts, gaps at them, and the days' terms
    each run works out."""
    rng = np.random.default_rng(7)
    count = 200_000
    times = np.datetime64("2023-03-01T00:00", "s") + np.arange(count) * np.timedelta64(17, "m")
    ghi = rng.uniform(-5, 1100, count)
    for cut in (count // 2, count // 3, 2 * count // 3):
        ghi[cut - 1:cut + 1] = np.nan
    runs = [irradiance_split.split(ghi, times, model="all", interval=15, threads=t, **calculator_site)
            for t in (1, 2, 3)]
    for other in runs[1:]:
        for name, values in runs[0].items():
            np.testing.assert_array_equal(values, other[name], err_msg=name)


@no_light_checks
def test_calculator_from_several_threads():
    """The statements' state is the process's: calls from threads at once
    give what calls one after the other give."""
    rng = np.random.default_rng(3)
    batches = []
    for k in range(6):
        times = np.datetime64("2026-01-01T00:00", "s") + np.arange(20_000) * np.timedelta64(600 + k, "s")
        batches.append((rng.uniform(0, 1000, 20_000), times))
    alone = [irradiance_split.split(g, t, model="erbs", interval=10, **calculator_site) for g, t in batches]
    together = [None] * len(batches)

    def run(k):
        together[k] = irradiance_split.split(*batches[k], model="erbs", interval=10, **calculator_site)

    threads = [threading.Thread(target=run, args=(k,)) for k in range(len(batches))]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    for a, b in zip(alone, together):
        for name in ("altitude", "diffuse", "direct_normal"):
            np.testing.assert_array_equal(a[name], b[name])
