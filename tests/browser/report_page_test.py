#!/usr/bin/python3
"""The report of irradiance-split in a real browser.

Makes pages with the built program and loads them in Debian's Chromium,
headless: the page's scripts run without an error and draw both charts
(the page marks itself when they have; the screenshot has the series'
colours in the chart area), the days' table is the file of --daily cell
for cell, text from the input shows as text, a long input stays within the
point budget and a few MB, and without the charting library the program
refuses with the package's name.

    report_page_test.py SPLIT_PROGRAM SOURCE_DIR
"""

import json
import os
import re
import subprocess
import sys
import tempfile
import unittest

import numpy as np
from matplotlib import image

SPLIT = sys.argv[1] if len(sys.argv) > 1 else "build/irradiance-split"
SOURCE = sys.argv[2] if len(sys.argv) > 2 else "."
TUCSON = os.path.join(SOURCE, "docs", "data", "measured", "tucson-uat-2018-10-18.csv")
TUCSON_SITE = ["--latitude", "32.22969", "--longitude", "-110.95534", "--utc-offset", "-07:00"]

# The series' colours as the page's style sets them, but the global's grey,
# which the grid and the text share.
SERIES_COLOURS = {"diffuse": (0x1F, 0x77, 0xB4), "direct normal": (0xFF, 0x7F, 0x0E), "sun": (0xBC, 0xBD, 0x22)}


def columns_in_colour(pixels, rgb):
    """The columns that hold a pixel of the colour, also where a thin line
    is blended into the white: the pixel's way from white points the
    colour's way."""
    away = 255.0 - pixels.reshape(-1, 3)
    towards = 255.0 - np.array(rgb, dtype=float)
    length = np.linalg.norm(away, axis=1)
    cosine = away @ towards / (np.maximum(length, 1e-9) * np.linalg.norm(towards))
    hit = ((cosine > 0.985) & (length > 40)).reshape(pixels.shape[:2])
    return hit.any(axis=0).sum()


def chromium(work, *args):
    """Runs Chromium headless on this machine's closed network, a fresh
    profile each time; returns what it wrote on standard output and error."""
    profile = tempfile.mkdtemp(dir=work)
    done = subprocess.run(
        ["chromium", "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
         "--disable-background-networking", "--disable-component-update", "--disable-sync",
         "--disable-extensions", "--user-data-dir=" + profile, "--enable-logging=stderr", "--v=0",
         "--hide-scrollbars", "--virtual-time-budget=10000", *args],
        capture_output=True, text=True, timeout=120)
    return done.stdout, done.stderr


def split(*args, env=None):
    return subprocess.run([SPLIT, *args], capture_output=True, text=True, env=env, timeout=300)


def table_cells(dom):
    """The rows of the days' table, each a list of its cells' texts."""
    body = re.search(r'<table class="days" id="days">.*?<tbody>(.*?)</tbody>', dom, re.S).group(1)
    return [re.findall(r"<td>(.*?)</td>", row) for row in re.findall(r"<tr[^>]*>(.*?)</tr>", body, re.S)]


def page_series(html):
    return json.loads(re.search(r'<script type="application/json" id="series">(.*?)</script>', html, re.S).group(1))


class report_page(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="irr-report-test-")

    def path(self, name):
        return os.path.join(self.work, name)

    def test_draws_both_charts_without_a_script_error_and_its_table_is_the_daily_file(self):
        page, days = self.path("tucson.html"), self.path("tucson-days.csv")
        made = split("-q", *TUCSON_SITE, "--total-column", "ghi", "--interval", "1", "--label", "center",
                     "--min-altitude", "5", "--report", page, "--daily", days, "-o", self.path("rows.csv"), TUCSON)
        self.assertEqual(made.returncode, 0, made.stderr)

        dom, log = chromium(self.work, "--dump-dom", "file://" + page)
        self.assertNotIn("Uncaught", log)
        self.assertIsNone(re.search(r"<html[^>]*data-script-errors", dom), "a script failed")
        self.assertTrue(re.search(r'<body[^>]*data-drawn="yes"', dom), "the charts were not drawn")
        # Each chart draws on canvases of its own: the main one with its
        # range selector, and the altitude's.
        self.assertGreaterEqual(len(re.findall(r"<canvas", dom)), 4)
        with open(days) as f:
            # The file's last line may say what its sums left out.
            daily = [line.rstrip("\n").split(",") for line in f if not line.startswith("#")][1:]
        self.assertEqual(table_cells(dom), daily)

        shot = self.path("tucson.png")
        chromium(self.work, "--window-size=1200,1000", "--screenshot=" + shot, "file://" + page)
        pixels = (image.imread(shot)[:, :, :3] * 255).round().astype(int)
        # A drawn line runs across the chart: its colour in hundreds of
        # columns, where the legend's words of the same colour take a few dozen.
        for name, rgb in SERIES_COLOURS.items():
            self.assertGreater(columns_in_colour(pixels, rgb), 300, f"the {name} line is not drawn")

    def test_text_from_the_input_is_shown_as_text(self):
        hostile = '<script>document.title="owned"</script>'
        csv = self.path("hostile.csv")
        with open(csv, "w") as f:
            f.write(f'timestamp,"{hostile.replace(chr(34), chr(34) * 2)}"\n2026-06-21 12:00,800\n')
        page = self.path("hostile.html")
        made = split("-q", "--interval", "1", "--total-column", hostile, "--report", page, "-o", "/dev/null", csv)
        self.assertEqual(made.returncode, 0, made.stderr)
        with open(page) as f:
            html = f.read()
        self.assertNotIn(hostile, html)
        self.assertIn("&lt;script&gt;", html)
        dom, _ = chromium(self.work, "--dump-dom", "file://" + page)
        self.assertTrue(re.search(r'<body[^>]*data-drawn="yes"', dom), "the charts were not drawn")
        self.assertNotIn("owned", re.search(r"<title>(.*?)</title>", dom, re.S).group(1))

    def test_a_long_input_stays_within_the_point_budget_and_a_few_megabytes(self):
        # Three million minute readings: more than five years.
        csv = self.path("long.csv")
        start = np.datetime64("2026-01-01T00:00")
        stamps = np.datetime_as_string(start + np.arange(3_000_000).astype("timedelta64[m]"), unit="m")
        minutes = np.arange(3_000_000) % 1440
        totals = np.clip((minutes - 300) * (1140 - minutes) // 180, 0, None)
        with open(csv, "w") as f:
            f.write("timestamp,total\n")
            f.write("".join(f"{s},{t}\n" for s, t in zip(stamps, totals)))
        page = self.path("long.html")
        made = split("-q", "--interval", "1", "--min-altitude", "5", "--report", page, "-o", "/dev/null", csv)
        self.assertEqual(made.returncode, 0, made.stderr)
        size = os.path.getsize(page)
        self.assertLess(size, 6 << 20)
        with open(page) as f:
            series = page_series(f.read())
        self.assertTrue(series["bucketed"])
        self.assertLessEqual(len(series["points"]), 100_000 + 1000)  # and the gaps' breaks
        self.assertGreater(len(series["points"]), 50_000)
        dom, log = chromium(self.work, "--dump-dom", "file://" + page)
        self.assertTrue(re.search(r'<body[^>]*data-drawn="yes"', dom), "the charts were not drawn")

    def test_without_the_charting_library_the_program_names_the_package(self):
        env = dict(os.environ, IRRADIANCE_SPLIT_DYGRAPHS=self.path("nowhere"))
        refused = split("--interval", "1", "--report", self.path("none.html"), TUCSON, env=env)
        self.assertEqual(refused.returncode, 2)
        self.assertIn("install the package libjs-dygraphs", refused.stderr)
        self.assertEqual(refused.stdout, "")
        self.assertFalse(os.path.exists(self.path("none.html")))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
