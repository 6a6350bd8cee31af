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


# The channel network. Reach cells lie down column 3 of the grid: reach 1
# takes rows 1-2, reach 2 rows 3-4, reach 3 rows 5-6. Reach 4 is a short
# tributary without cells of its own that takes the reservoir's outflow and
# joins reach 2, so reach 2 is a confluence; reach 3 discharges to the
# outfall (reach 0).
REACHES = [
    # number, length ft, width ft, bottom elevation ft, Manning n
    (1, 1000.0, 25.0, 14.0, 0.035),
    (2, 1000.0, 30.0, 13.0, 0.035),
    (3, 1000.0, 35.0, 12.0, 0.030),
    (4, 600.0, 12.0, 14.5, 0.045),
]
REACH_LINKS = [(1, 2), (4, 2), (2, 3), (3, 0)]
REACH_CELLS = [(1, 1, 3), (1, 2, 3), (2, 3, 3), (2, 4, 3), (3, 5, 3), (3, 6, 3)]

# Kinetic parameters by reaches.csv column (26-63); a reservoir line holds
# the same values 11 columns to the left.
KINETICS = {
    26: 0.3, 27: 0.02, 28: 0.0, 29: 2.0, 30: 1.066, 31: 0.0, 32: 250.0, 33: 0.025,
    34: 0.001, 35: 0.1, 36: 1.08, 37: 0.1, 38: 0.02, 39: 0.176, 40: 0.02, 41: 1.08,
    42: 0.1, 43: 0.0, 44: 2.0, 45: 0.09, 46: 1.045, 47: 0.1, 48: 0.5, 49: 0.001,
    50: 0.024, 51: 0.03, 52: 1.08, 53: 1.0, 54: 0.5, 55: 0.001, 56: 2.67, 57: 0.002,
    58: 0.2, 59: 1.047, 60: 0.5, 61: 0.2, 62: 1.08, 63: 0.5,
}


def write_network():
    header = ",".join("C%d" % c for c in range(1, 64))
    lines = [header + "\n"]
    for n, length, width, bottom, manning in REACHES:
        cols = {
            1: n, 2: n, 3: length, 4: 0.0, 5: 0.0, 6: 0.0, 7: 0.0, 8: 0, 9: "'R'", 10: "'N'",
            11: width, 12: bottom, 13: manning, 14: 0.001,
            15: 96.0, 16: 192.0,          # half-lives of SP and TSS, steps
            17: 1.99, 18: 1.98, 19: 0.0,  # PP and SN factors x 2
            20: 2.0,                      # PN conservative
            21: 0.0, 22: 0.0, 23: 0.0, 24: 0.0, 25: 0.05,
        }
        cols.update(KINETICS)
        lines.append(",".join(str(cols[c]) for c in range(1, 64)) + "\n")
    write("reaches.csv", "".join(lines))
    write("reachcon.csv", "FromReach,ToReach\n" + "".join("%d,%d\n" % link for link in REACH_LINKS))
    write("reachgrid.csv", "Reach,I,J,Weight\n" + "".join("%d,%d,%d,1.0\n" % rc for rc in REACH_CELLS))


# One storage pond on cells (5, 4) and (6, 4), two cells of 250,000 sq ft.
# It spills over a weir into the tributary reach 4 and, above a higher
# level, out of the basin through an emergency outlet.
def write_reservoir():
    cols = {
        1: 1, 2: "'StoragePond'", 3: 15.0, 4: 0.0005, 5: 0.0, 6: 0.0, 7: 11.48, 8: "'pond'",
        9: 0.05, 10: 0.02, 11: 0.0, 12: 0.0, 13: 0.0, 14: 2.5, 53: 0.0, 54: 0.0,
    }
    cols.update({c - 11: v for c, v in KINETICS.items() if c - 11 <= 52})
    write(
        "Reservoirs.csv",
        ",".join("C%d" % c for c in range(1, 55)) + "\n" + ",".join(str(cols[c]) for c in range(1, 55)) + "\n",
    )
    write(
        "connections.csv",
        "N,Type,Label,ResId,Reach,ToRes,DivFrac,DivQ,LowStage,LowQ,Level,Coef,Width,Exp,Exch\n"
        # weir outflow to reach 4 above 18.0 ft
        "1,5,'weir',1,4,0,0,0,0,0,18.0,3.0,10.0,0,0\n"
        # emergency discharge out of the basin above 19.5 ft
        "2,3,'spillway',1,0,0,0,0,0,0,19.5,3.1,25.0,0,0\n",
    )
    write("resgrid.csv", "ResId,I,J,Weight\n" + "".join("1,%d,%d,0.5\n" % ij for ij in sorted(RESERVOIR_CELLS)))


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
    write_network()
    write_reservoir()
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
