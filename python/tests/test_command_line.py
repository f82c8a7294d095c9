"""split gives irradiance-split's numbers: the same readings through the
command line and through the module, every model, with sites, intervals and
labels. The calculator's singles are compared by their printed digits, the
precise models' doubles at the decimals the command line prints."""
import csv
import math

import numpy as np
import pandas as pd
import pytest

import irradiance_split
from conftest import decimal_text, measured, run_program, single_text

# The stations' files with their site options (docs/data/measured/README.md),
# and how the module gets the readings: a pandas Series with the station's
# clock in its index, or numpy UTC datetime64 beside a numpy array.
stations = [
    pytest.param("golden-rmis-2019-02.csv", dict(latitude=39.742, longitude=-105.18, utc_offset="-07:00",
                 interval=5, label="end", elevation=1790), "all", "pandas", id="golden-5min-end-all"),
    pytest.param("lamont-sgp-2019-07-05.csv", dict(latitude=36.605, longitude=-97.485, utc_offset="-06:00",
                 interval=1, label="start", min_altitude=5), "erbs,dirint,disc", "numpy",
                 id="lamont-1min-start-gaps"),
    pytest.param("tucson-uat-2018-10-18.csv", dict(latitude=32.22969, longitude=-110.95534, utc_offset="-07:00"),
                 "erbs", "numpy", id="tucson-instants-calculator"),
]

option_names = dict(latitude="--latitude", longitude="--longitude", utc_offset="--utc-offset", interval="--interval",
                    label="--label", elevation="--elevation", min_altitude="--min-altitude", delta_t="--delta-t")


def command_line_options(options, model):
    args = ["--model", model]
    for name, value in options.items():
        args += [option_names[name], str(value)]
    return args


def cell_name(column, models):
    """The command line's column for one of the module's."""
    if column == "altitude":
        return "altitude_deg"
    return column + "_w_m2"


def mismatches(result, rows):
    """Where the module's numbers are not the command line's text."""
    found = []
    columns = [c for c in result if c != "error"]
    for i, row in enumerate(rows):
        flagged = row["error"] != ""
        if flagged != (result["error"][i] is not None):
            found.append((i, "error", row["error"], result["error"][i]))
            continue
        for column in columns:
            values = np.asarray(result[column])
            value = float(values[i])
            if flagged:
                shown = "" if math.isnan(value) else repr(value)
            elif values.dtype == np.float32:
                shown = single_text(value)
            else:
                shown = decimal_text(value, 4 if column == "altitude" else 2)
            if shown != row[cell_name(column, columns)]:
                found.append((i, column, row[cell_name(column, columns)], shown))
    return found


@pytest.mark.parametrize("name, options, model, face", stations)
def test_stations_as_on_the_command_line(program, name, options, model, face):
    text = (measured / name).read_text()
    rows = run_program(program, text, "--total-column", "ghi", *command_line_options(options, model))
    table = pd.read_csv(measured / name)
    times = pd.DatetimeIndex(pd.to_datetime(table["timestamp"]))
    assert times.tz is not None
    if face == "pandas":
        frame = irradiance_split.split(pd.Series(table["ghi"].to_numpy(), index=times), model=model, **options)
        assert frame.index.equals(times)
        result = {c: frame[c].to_numpy() for c in frame.columns}
    else:
        utc = times.tz_convert("UTC").tz_localize(None).to_numpy()
        result = irradiance_split.split(table["ghi"].to_numpy(), utc, model=model, **options)
    assert len(rows) == len(table)
    assert mismatches(result, rows) == []
    # The files hold flagged rows and computed ones alike.
    assert any(r["error"] == "" for r in rows)


def test_seconds_weather_and_run_options_as_on_the_command_line(program):
    """The default site, seconds and fractions of them dropped (also before
    1970), UTC stamps, pressure, dew point and clear-sky cells, empty and
    unusable ones among them, --delta-t and --elevation; every model."""
    readings = [
        ("2026-06-21T02:40:00Z", 610, 1013.2, 12.5, 850),
        ("2026-06-21T02:50:29.9Z", 640, "", 13.0, 870),
        ("2026-06-21T03:00:30Z", 800, 0, "", ""),
        ("2026-06-21T03:10:59.999Z", 220.5, -3, 14.25, 880),
        ("2026-06-21T03:20:00Z", "", 1000, 14, 890),
        ("2026-06-21T03:30:01Z", 760.25, 990.5, -2.5, 300),
        ("2026-06-21T05:20:00Z", 500, 1001, 9, 700),
        ("2026-12-21T23:59:59.5Z", 3.25, "", "", ""),
        ("1969-12-31T23:59:59.75Z", 0, 1020, 0, 0),
        ("1969-12-31T06:15:00.5Z", 412, 1020, 3, 600),
        ("2000-02-29T04:30:15Z", 900, 1005, 1, 950),
    ]
    lines = ["timestamp,total,pressure,dew_point,clear_sky"]
    lines += [",".join(str(v) for v in r) for r in readings]
    options = dict(interval=10, label="center", delta_t=69.2, elevation=250)
    rows = run_program(program, "\n".join(lines) + "\n", "--pressure-column", "pressure", "--dew-point-column",
                       "dew_point", "--clear-sky-column", "clear_sky", *command_line_options(options, "all"))

    def column(k):
        return np.array([np.nan if r[k] == "" else float(r[k]) for r in readings])

    times = np.array([r[0].rstrip("Z") for r in readings], dtype="datetime64[ns]")
    result = irradiance_split.split(column(1), times, model="all", pressure=column(2), dew_point=column(3),
                                    clear_sky_ghi=column(4), **options)
    assert mismatches(result, rows) == []
    # One gap; the other rows computed.
    assert [r["error"] != "" for r in rows].count(True) == 1
