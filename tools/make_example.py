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


# The grid: 6 rows (i) by 5 columns (j) at 500 ft. A reach runs down column
# 3, canals lie along column 2, and two cells of column 4 drain to a
# reservoir. Cells (1, 1) and (6, 5) are not listed; (1, 5) is listed but
# excluded. Columns 1 to 3 take their rain from gauge 1, columns 4 and 5 from
# gauge 2.
NUM_I, NUM_J = 6, 5
UNLISTED = {(1, 1), (6, 5)}
EXCLUDED = {(1, 5)}
RESERVOIR_CELLS = {(5, 4), (6, 4)}
LAND_USE = {1: 110, 2: 221, 3: 410, 4: 310, 5: 520}  # by column


def grid_cells():
    """Listed cells in grid-table order (row by row)."""
    return [(i, j) for i in range(1, NUM_I + 1) for j in range(1, NUM_J + 1) if (i, j) not in UNLISTED]


def downstream(i, j):
    """The cell a cell drains to: towards the reach, (0, 0) on the reach and
    in the reservoir."""
    if j == 3 or (i, j) in RESERVOIR_CELLS:
        return 0, 0
    return i, j + 1 if j < 3 else j - 1


def write_grid():
    lines = ["Name,I,J,Zone,Reach,Canal,Res,Exclude,Slope,AltArea,Soil,Geo,LandUse,Basin,"
             "Xc,Yc,Row,Col,Elev,Depth,Label,Remark,Area,Flag\n"]
    for i, j in grid_cells():
        reach = "Y" if j == 3 else "N"
        canal = "Y" if j == 2 else "N"
        res = "Y" if (i, j) in RESERVOIR_CELLS else "N"
        excl = "Y" if (i, j) in EXCLUDED else "N"
        elev = 20.0 - 0.5 * i + 1.5 * abs(j - 3)
        area = 240000.0 if (i, j) == (3, 1) else 250000.0
        lines.append(
            f"'C{i:02d}{j:02d}',{i},{j},A,{reach},{canal},{res},{excl},0.5,{area:.1f},1,1,"
            f"{LAND_USE[j]},'B1',{500 * j - 250},{500 * i - 250},{i},{j},{elev:.2f},2.0,"
            f"'cell {i} {j}','example basin',{area:.1f},0\n"
        )
    write("TavoGrid.csv", "".join(lines))

    # Area factors by land-use band (the urban code 221 has its own).
    write(
        "area_adjustments.csv",
        "Band,Factor\n1,1.0\n2,1.0\n3,0.9\n4,1.0\n5,1.0\n6,1.05\n7,1.0\n8,1.0\n9,1.0\n",
    )

    lines = ["Id,Name,I,J,ToRow,ToCol\n"]
    for k, (i, j) in enumerate(grid_cells(), start=1):
        to_row, to_col = downstream(i, j)
        lines.append(f"{k},{k},{i},{j},{to_row},{to_col}\n")
    write("flowlines.csv", "".join(lines))

    # Rain map: the gauge count line, a header, then one line per cell.
    lines = [f"{GAUGES}\n", "I,J,Gauge\n"]
    for i, j in grid_cells():
        gauge = 0 if (i, j) in EXCLUDED else (1 if j <= 3 else GAUGES)
        lines.append(f"{i},{j},{gauge}\n")
    write("RFmap_index.csv", "".join(lines))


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
    write_grid()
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
