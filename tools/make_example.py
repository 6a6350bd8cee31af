#!/usr/bin/env python3
"""Writes the bundled example project, examples/basin.

A small made-up basin that exercises every table and series the program
reads. Run it from anywhere; it rewrites the folder in place. The daily
series are produced by a fixed formula, so the files are the same every time.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
PROJECT = os.path.join(HERE, "..", "examples", "basin")


def write(name, text):
    path = os.path.join(PROJECT, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", newline="\n") as f:
        f.write(text)


def main():
    os.makedirs(os.path.join(PROJECT, "output"), exist_ok=True)
    write("output/.gitkeep", "")

    # The parameter record. The forcing file names are relative to the
    # folder the program is started in: the README starts it inside the
    # project folder.
    write(
        "modelparams.csv",
        "RunName,Description,CellSize,TransportOption,StartDate,EndDate,EvapFile,SolarFile,TempFile\n"
        "'basin','Bundled example basin',500.0,'Basic','12/25/1999','03/05/2000','evap.csv','-999','-999'\n",
    )

    # Runoff build-up and removal coefficients: three basic lines, three
    # advanced lines.
    write(
        "Chem_Parms.csv",
        "Label,Coef1,Coef2,Coef3,Coef4,Coef5\n"
        "'basic build-up',1.5,0.002,0.015,0.008,0.30\n"
        "'basic wash-off',0.8,0.001,0.010,0.004,0.20\n"
        "'basic limit',5.0,0.010,0.050,0.020,1.00\n"
        "'advanced build-up',2.0,0.003,0.02,0.01,0.35\n"
        "'advanced wash-off',2.0,0.003,0.02,0.01,0.35\n"
        "'advanced limit',2.0,0.003,0.02,0.01,0.35\n",
    )
    write_forcing()
    return 0


def days(first, last):
    """Calendar days from first to last inclusive, as (year, month, day)."""
    import datetime
    d = datetime.date(*first)
    end = datetime.date(*last)
    while d <= end:
        yield d.year, d.month, d.day
        d += datetime.timedelta(days=1)


GAUGES = 2
SERIES_FIRST = (1999, 12, 1)
SERIES_LAST = (2000, 3, 10)


def write_forcing():
    """Daily evaporation (no header) and hourly rainfall of every gauge.

    The series begin before the run's start date and end after its end date,
    so that positioning has records to pass over. Rain falls in a few storms
    whose depth differs between the gauges.
    """
    import math
    evap = []
    rain = ["Year,Month,Day,Hour," + ",".join("Gauge%d" % (g + 1) for g in range(GAUGES))]
    for n, (y, m, d) in enumerate(days(SERIES_FIRST, SERIES_LAST)):
        # Winter evaporation, rising slowly towards spring.
        evap.append("%d,%d,%d,%.3f" % (y, m, d, 0.04 + 0.0008 * n + 0.01 * math.sin(n / 3.0)))
        storm = (n % 9 == 2) or (n % 23 == 5)
        for h in range(1, 25):
            vals = []
            for g in range(GAUGES):
                if storm and 6 <= h <= 14:
                    depth = (0.02 + 0.03 * math.sin((h - 6) * math.pi / 8.0)) * (1.0 + 0.4 * g)
                else:
                    depth = 0.0
                vals.append("%.4f" % depth)
            rain.append("%d,%d,%d,%d,%s" % (y, m, d, h, ",".join(vals)))
    write("evap.csv", "\n".join(evap) + "\n")
    write("rainfall.csv", "\n".join(rain) + "\n")


if __name__ == "__main__":
    sys.exit(main())
