#!/usr/bin/env python3
"""Writes the bundled example project, examples/basin.

A small made-up basin that exercises every table and series the program
reads. Run it from anywhere; it rewrites the folder in place. The daily
series are produced by a fixed formula, so the files are the same every time.
"""
import math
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
# Cells whose land use differs from their column's: a wetland that drains
# through its storage-to-outflow table, and a road.
LAND_USE_CELLS = {(6, 1): 640, (3, 5): 814}
# Besides the canals of column 2, a reach cell and a reservoir cell hold a
# canal.
REACH_CANAL_CELLS = {(4, 3)}
CANAL_RES_CELLS = {(6, 4)}


def land_use(i, j):
    return LAND_USE_CELLS.get((i, j), LAND_USE[j])


def has_canal(i, j):
    return j == 2 or (i, j) in REACH_CANAL_CELLS or (i, j) in CANAL_RES_CELLS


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
        canal = "Y" if has_canal(i, j) else "N"
        res = "Y" if (i, j) in RESERVOIR_CELLS else "N"
        excl = "Y" if (i, j) in EXCLUDED else "N"
        elev = elevation(i, j)
        area = 240000.0 if (i, j) == (3, 1) else 250000.0
        lines.append(
            f"'C{i:02d}{j:02d}',{i},{j},A,{reach},{canal},{res},{excl},0.5,{area:.1f},1,1,"
            f"{land_use(i, j)},'B1',{500 * j - 250},{500 * i - 250},{i},{j},{elev:.2f},2.0,"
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


def write_output_control():
    """Cells with daily output files, so that every kind of file is written:
    an upland cell (cell and groundwater files), a canal cell of irrigated
    citrus (also a canal and an irrigation file), a reach cell with a canal
    (also a canal file) and a cell of the pond."""
    write(
        "outputcontrol_grid.csv",
        "I,J,Label,Id\n"
        "2,1,'upland',1\n"
        "3,2,'canal',2\n"
        "4,3,'reach',3\n"
        "5,4,'pond',4\n" + canal_outlet_output_cells(),
    )


def canal_outlet_output_cells():
    """The pond's canal cell, whose outlet releases into the pond: its canal
    file shows what the outlet lets go."""
    return "6,4,'pondcanal',5\n"


def write_reach_output_control():
    """Reaches with daily output files: the head reach, whose file reports
    the link leaving it, and the lowest reach, whose first link brings the
    confluence's water in."""
    write(
        "outputcontrol_reachseg.csv",
        "Reach,Label,Spare\n"
        "1,'head',0.0\n"
        "3,'outlet',0.0\n",
    )


# Output polygons: named groups of cells, each cell counted with the share
# of it that lies in the polygon. The western upland takes in the unlisted
# corner cell (1, 1); the reach corridor takes the reach cells whole and
# half of each cell beside them; the pond its two cells.
POLYGONS = [
    ("upland west", [(i, 1, 1.0) for i in range(1, NUM_I + 1)]),
    ("reach corridor", [(i, j, 1.0 if j == 3 else 0.5) for i in range(1, NUM_I + 1) for j in (2, 3, 4)]),
    ("pond", [(i, j, 1.0) for i, j in sorted(RESERVOIR_CELLS)]),
]


def write_output_polygons():
    """The polygon table and one cell list per polygon."""
    write(
        "OutputPolygons.csv",
        "Name,Id\n" + "".join("'%s',%d\n" % (name, n) for n, (name, _) in enumerate(POLYGONS, start=1)),
    )
    for name, members in POLYGONS:
        write("outputpolygon_%s.csv" % name, "I,J,Weight\n" + "".join("%d,%d,%.2f\n" % m for m in members))


# The two cell tables. Land parameters follow the land use; the values are
# of a flat, sandy, subtropical basin: inches for soil storages, Manning n
# for overland roughness, mg/l for concentrations, ft for canal geometry.
LAND = {
    # code: interception, upper zone, overland n, interflow index, interflow
    # recession, lower-zone ET, lower zone, infiltration, infiltration ratio,
    # impervious share, retention
    110: (0.08, 0.6, 0.20, 1.5, 0.5, 0.40, 4.0, 0.12, 2.0, 0.25, 0.08),  # residential
    221: (0.12, 0.8, 0.25, 2.0, 0.6, 0.60, 5.0, 0.15, 2.0, 0.00, 0.05),  # citrus
    310: (0.10, 0.7, 0.30, 2.0, 0.6, 0.50, 5.0, 0.15, 2.0, 0.00, 0.05),  # rangeland
    410: (0.20, 1.0, 0.35, 2.5, 0.7, 0.70, 6.0, 0.20, 2.0, 0.00, 0.05),  # upland forest
    520: (0.05, 1.5, 0.40, 1.0, 0.5, 0.80, 8.0, 0.10, 1.5, 0.00, 0.05),  # lake shore
    640: (0.10, 1.2, 0.45, 1.0, 0.5, 0.80, 6.0, 0.05, 1.5, 0.00, 0.05),  # wetland
    814: (0.02, 0.3, 0.15, 1.0, 0.5, 0.20, 2.5, 0.08, 2.0, 0.45, 0.06),  # road
}
# Runoff event-mean concentrations, mg/l: nitrogen, phosphorus, suspended
# solids (basic runs) and CBOD (advanced runs).
RUNOFF = {
    110: (2.0, 0.35, 40.0, 8.0),
    221: (2.5, 0.40, 25.0, 4.0),
    310: (1.5, 0.10, 15.0, 3.0),
    410: (1.1, 0.05, 8.0, 2.0),
    520: (1.2, 0.07, 5.0, 2.5),
    640: (1.4, 0.09, 6.0, 5.0),
    814: (2.2, 0.30, 80.0, 10.0),
}
# Monthly crop coefficients on the day's evaporation, by land use.
PET_BASE = {110: 0.75, 221: 0.85, 310: 0.8, 410: 0.95, 520: 1.05, 640: 1.1, 814: 0.5}
PET_SEASON = [0.8, 0.85, 0.95, 1.0, 1.05, 1.1, 1.1, 1.1, 1.05, 0.95, 0.85, 0.8]
# Irrigated cells: citrus along the canals, and lawns of three residential
# cells watered from wells.
IRRIGATED_LAWNS = {(3, 1), (4, 1), (5, 1)}


def feature(i, j):
    if (i, j) in REACH_CANAL_CELLS:
        return "Reach-Canal"
    if (i, j) in CANAL_RES_CELLS:
        return "Can-Res"
    if (i, j) in RESERVOIR_CELLS:
        return "Reservoir"
    if j == 3:
        return "Reach"
    if j == 2:
        return "Canal"
    return "No Features"


def elevation(i, j):
    return 20.0 - 0.5 * i + 1.5 * abs(j - 3)


def fmt(v):
    return ("%.6g" % v) if isinstance(v, float) else str(v)


def leading(i, j):
    """The nine leading columns of both cell tables."""
    slope = 0.05 if land_use(i, j) == 640 else 0.2 + 0.05 * ((i + j) % 3)  # percent
    return [i, j, 100 * i + j, "'A'", f"'cell {i} {j}'", slope, 500.0, f"'{feature(i, j)}'", "'N'"]


def cell1_values(i, j):
    code = land_use(i, j)
    n, p, tss, cbod = RUNOFF[code]
    v = [0.0] * 239  # v[n] is value n
    v[1:10] = LAND[code][:9]
    v[11], v[12] = LAND[code][9], LAND[code][10]
    v[14] = 0.1  # impervious roughness
    if code == 640:
        # Ponded wetland: no outflow until the surface storage passes 2 in.
        v[13] = 1.0
        v[15:20] = [0.0, 0.0, 0.02, 0.08, 0.3]  # outflow, in per step
        v[20:25] = [0.0, 2.0, 4.0, 6.0, 12.0]  # storage, in
    v[25], v[26] = 0.01, 0.3  # runoff rating curve
    season = [1.0 + 0.15 * math.sin(2.0 * math.pi * (m - 4) / 12.0) for m in range(1, 13)]
    # Basic runs: nitrogen, its soluble share, phosphorus, its share, solids.
    v[27:39] = [round(n * s, 3) for s in season]
    v[39] = 0.6
    v[40:52] = [round(p * s, 3) for s in season]
    v[52] = 0.4
    v[53:65] = [round(tss * s, 2) for s in season]
    # Advanced runs: nitrogen and its ammonia and nitrate shares, phosphorus
    # and its inorganic share, CBOD, phytoplankton carbon.
    v[65:77] = v[27:39]
    v[77], v[78] = 0.1, 0.35
    v[79:91] = v[40:52]
    v[91] = 0.4
    v[92:104] = [round(cbod * s, 2) for s in season]
    v[104] = 1.0
    # Aquifer: conductivity ft/day, bottom elevation, porosity, drain.
    v[105], v[106], v[108], v[109], v[110] = 25.0, round(elevation(i, j) - 50.0, 2), 0.2, 8.0, 0.0
    gw_n = 1.5 if code == 221 else 0.5  # fertilised groves
    v[111:123] = [gw_n] * 12
    v[123] = 0.95
    v[124:136] = [0.04] * 12
    v[136] = 0.95
    # Advanced groundwater: ratios to runoff (ON-N, NH3-N, Nitr-N, OP-P,
    # IORG-P, DissOx, CBOD, Phyt-C), monthly N, P, CBOD and their shares.
    v[138:146] = [0.3, 0.5, 1.5, 0.2, 0.8, 0.3, 0.2, 0.0]
    v[146:158] = [gw_n + 0.1] * 12
    v[158], v[159] = 0.15, 0.7
    v[160:172] = [0.05] * 12
    v[172] = 0.8
    v[173:185] = [1.5] * 12
    if has_canal(i, j):
        # Length, depth below land, width, bed leakance, outlet capacity
        # (in/day over the land it drains), outlet open and close depths,
        # half-lives (sub-steps) of soluble phosphorus and solids.
        width = 20.0 if j == 2 else 10.0
        v[185:193] = [500.0, 6.0, width, 0.05, 0.0, 0.5, *canal_outlet_depths(i, j)]
        v[196], v[197] = 96.0, 240.0
        # The reaches' kinetic parameters: a cell row holds them 176
        # values on from their reaches.csv column (the reaeration rate
        # would fall beyond the row).
        for column, x in KINETICS.items():
            if column + 176 <= 238:
                v[column + 176] = x
    return v[1:]


def canal_outlet_depths(i, j):
    """Opening and closing depths of a canal's outlet, ft. The canals start
    3 ft deep and lose water to irrigation and the aquifer: their outlets
    open below that, so that they release at first and again after storms."""
    return (2.0, 1.5)


def cell2_values(i, j):
    code = land_use(i, j)
    w = [0.0] * 107  # w[n] is value n
    w[9:21] = [round(PET_BASE[code] * s, 3) for s in PET_SEASON]
    if code == 221 and has_canal(i, j):
        # Micro-jets under the canopy; 70 percent canal water, the rest
        # from wells.
        w[21], w[22], w[23], w[25], w[26] = 0.03, 1.1, 12.0, 70.0, 30.0
        w[28:33] = [0.0, 30.0, 70.0, 0.0, 0.0]
    elif (i, j) in IRRIGATED_LAWNS:
        # Sprinklers over the lawn, all from wells.
        w[21], w[22], w[23], w[25], w[26] = 0.02, 1.0, 12.0, 0.0, 100.0
        w[28:33] = [100.0, 0.0, 0.0, 0.0, 0.0]
    w[34] = 0.35  # lower-zone porosity
    w[35:47] = [0.5] * 12  # impervious build-up and rates (not used by a run)
    w[47:59] = [20.0] * 12
    w[59:71] = [0.1] * 12
    w[71:83] = [4.0] * 12
    w[83:95] = [10.0] * 12
    w[95:107] = [200.0] * 12
    return w[1:]


def write_cells():
    header = ",".join(["I", "J", "Id", "Zone", "Name", "Slope", "Length", "Feature", "Flag"])
    for name, values, count in (("CellData_1.csv", cell1_values, 238), ("CellData_2.csv", cell2_values, 106)):
        lines = [header + "," + ",".join("V%d" % n for n in range(1, count + 1)) + "\n"]
        for i, j in grid_cells():
            lines.append(",".join(fmt(x) for x in leading(i, j) + values(i, j)) + "\n")
        write(name, "".join(lines))
# The channel network. Reach cells lie down column 3 of the grid: reach 1
# takes rows 1-2, reach 2 rows 3-4, reach 3 rows 5-6. Reach 4 is a short
# tributary without cells of its own that takes the reservoir's outflow and
# joins reach 2, so reach 2 is a confluence; reach 3 discharges to the
# outfall (reach 0). Reaches start with their water at 8 ft and the outfall
# stands at 0 ft, so the beds lie below both: the network drains towards the
# outfall's level in its first hours and then carries the basin's water.
REACHES = [
    # number, length ft, width ft, bottom elevation ft, Manning n
    (1, 1000.0, 25.0, -6.0, 0.035),
    (2, 1000.0, 30.0, -7.0, 0.035),
    (3, 1000.0, 35.0, -8.0, 0.030),
    (4, 600.0, 12.0, -5.5, 0.045),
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


# Structures on three of the four links. A culvert joins reach 1 to reach 2
# (link 1); reach 2 spills over a weir into reach 3 (link 3), whose crest is
# set lower as the winter goes on; reach 3 drains to the outfall (link 4)
# through a gate that opens while it stands above 1 ft and shuts below
# 0.5 ft, and a pump lifts 15 cfs out of it while it stands above 2 ft.
# Link 2, from the tributary, stays an open channel.
WEIR_CREST = {12: 1.5, 1: 1.5, 2: 1.2, 3: 1.0}  # by month, ft; 1.5 otherwise
GATE_FILE = "gate_outfall.csv"


def write_structures():
    """The weir, pump, culvert and gate tables and the outfall gate's
    boundary file."""
    crest = [WEIR_CREST.get(month, 1.5) for month in range(1, 13)]
    write(
        "structures_Weirs.csv",
        "Label,From,To,Coef," + ",".join("Crest%d" % k for k in range(1, 13)) + ",Length\n"
        + "'spill to reach 3',2,3,3.0," + ",".join(str(c) for c in crest) + ",15.0\n",
    )
    # Pumping in never (reach 3 is never below -50 ft); pumping out while
    # reach 3 stands above 2 ft and the outfall below 5 ft.
    write(
        "structures_Pumps.csv",
        "Label,From,To,RateIn,RateOut,"
        + ",".join("%s%d" % (name, k) for name in ("InFromMax", "InToMin", "OutToMax", "OutFromMin")
                   for k in range(1, 13))
        + ",Text\n"
        + "'outfall pump',3,0,0.0,15.0,"
        + ",".join(str(v) for v in [-50.0] * 12 + [0.0] * 12 + [5.0] * 12 + [2.0] * 12)
        + ",'lifts storm water out of reach 3'\n",
    )
    write(
        "structures_Culverts.csv",
        "Label,From,To,Invert,Col5,Kind,Height,Coef,Col9\n"
        "'road culvert',1,2,-4.0,0.0,'box',5.0,1.5,0.0\n",
    )
    write(
        "structures_Gates.csv",
        "Label,From,To,Width,Sill,OpenSpeed,CloseSpeed,MaxOpening,"
        + ",".join("%s%d" % (name, k) for name in ("OpenAbove", "OpenTailBelow", "CloseBelow") for k in range(1, 13))
        + ",File\n"
        + "'outfall gate',3,0,4.0,-4.0,0.5,0.5,1.0,"
        + ",".join(str(v) for v in [1.0] * 12 + [3.0] * 12 + [0.5] * 12)
        + ",'%s'\n" % GATE_FILE,
    )
    # Sea levels at the outfall; the run reads the first two records.
    lines = ["Year,Month,Day,Level"]
    for n, (y, m, d) in enumerate(days(SERIES_FIRST, SERIES_LAST)):
        lines.append("%d,%d,%d,%.2f" % (y, m, d, 0.5 + 0.2 * math.sin(n / 7.0)))
    write(GATE_FILE, "\n".join(lines) + "\n")


# One storage pond on cells (5, 4) and (6, 4), two cells of 250,000 sq ft,
# and a settling basin without cells of its own that the pond feeds.
def write_reservoir():
    cols = {
        1: 1, 2: "'StoragePond'", 3: 15.0, 4: 0.0005, 5: 0.0, 6: 0.0, 7: 11.48, 8: "'pond'",
        9: 0.05, 10: 0.02, 11: 0.0, 12: 0.0, 13: 0.0, 14: 2.5, 53: 0.0, 54: 0.0,
    }
    cols.update({c - 11: v for c, v in KINETICS.items() if c - 11 <= 52})
    write(
        "Reservoirs.csv",
        ",".join("C%d" % c for c in range(1, 55)) + "\n" + ",".join(str(cols[c]) for c in range(1, 55)) + "\n"
        + settling_basin_line(cols),
    )
    write_reservoir_outlets()
    write("resgrid.csv", "ResId,I,J,Weight\n" + "".join("1,%d,%d,0.5\n" % ij for ij in sorted(RESERVOIR_CELLS)))


def settling_basin_line(pond_cols):
    """A Reservoirs.csv line for the settling basin: 2 acres on a bed at
    14 ft, settling faster than the pond."""
    cols = dict(pond_cols)
    cols.update({1: 2, 2: "'SettlingBasin'", 3: 14.0, 7: 2.0, 8: "'basin'", 14: 5.0})
    return ",".join(str(cols[c]) for c in range(1, 55)) + "\n"


# The outlets of the reservoirs, one of every kind. The reservoirs start
# 0.1 ft deep (the pond's surface at 15.1 ft): the weir, the spillway and the
# transfer run from the first day, the release while reach 3 stands low.
def write_reservoir_outlets():
    write(
        "connections.csv",
        "N,Type,Label,ResId,Reach,ToRes,DivFrac,DivQ,LowStage,LowQ,Level,Coef,Width,Exp,Exch\n"
        # weir outflow to reach 4 above 15.05 ft
        "1,5,'weir',1,4,0,0,0,0,0,15.05,3.0,10.0,0,0\n"
        # emergency discharge out of the basin above 15.08 ft
        "2,3,'spillway',1,0,0,0,0,0,0,15.08,3.1,25.0,0,0\n"
        # a fifth of the flow of reach 1's link above 2 cfs into the pond
        "3,1,'intake',1,1,0,0.2,2.0,0,0,0,0,0,0,0\n"
        # 0.05 cfs to reach 3 while its stage is below 16.5 ft
        "4,2,'release',1,3,0,0,0,16.5,0.05,0,0,0,0,0\n"
        # exchange with reach 2 through the bank
        "5,4,'seep',1,2,0,0,0,0,0,0,0,0,0,0.002\n"
        # transfer to the settling basin above 0.05 ft of depth
        "6,6,'pipe',1,0,2,0,0,0,0,0.05,0.5,4.0,1.5,0\n"
        # the basin's own weir to reach 3 above 14.05 ft
        "7,5,'basin weir',2,3,0,0,0,0,0,14.05,3.0,4.0,0,0\n",
    )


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
    write_output_control()
    write_reach_output_control()
    write_output_polygons()
    write_cells()
    write_network()
    write_structures()
    write_reservoir()
    write_boundaries()
    write_forcing()
    write_point_sources()
    return 0


# The outlet reach (3) meets a tidal river whose daily mean level swings
# about the outfall's level of 0 ft with the spring-neap cycle: the river
# fills the reach on high days and draws on it on low ones. The daily series
# covers two years, more than the other series.
LEVEL_REACH = 3
LEVEL_SERIES = "river_level.csv"
LEVEL_SERIES_LAST = (2001, 12, 31)


def write_boundaries():
    """The water-level boundary table, with one boundary on a level series
    (kind 'F'), and the river's daily level series: year, month, day, hour
    and level (ft)."""
    values = ",".join("0" for _ in range(6, 27))
    write(
        "transport.csv",
        "Seg,Kind,Level,File,Kind2,"
        + ",".join("Value%d" % c for c in range(6, 27))
        + ",File2\n"
        + "%d,'F',0.0,'%s','N',%s,''\n" % (LEVEL_REACH, LEVEL_SERIES, values),
    )
    lines = ["Year,Month,Day,Hour,Level"]
    for n, (y, m, d) in enumerate(days(SERIES_FIRST, LEVEL_SERIES_LAST)):
        level = 0.2 * math.sin(2.0 * math.pi * n / 14.77) + 0.03 * math.sin(n / 2.0)
        lines.append("%d,%d,%d,0,%.3f" % (y, m, d, level))
    write(LEVEL_SERIES, "\n".join(lines) + "\n")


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



# Point sources. A treated effluent enters reach 2 and an intake draws on
# reach 3; a small discharge enters the canal of the citrus cell (3, 2) on
# five days a week. Concentrations in mg/l: a basic run reads the first five
# (PN, PP, SN, SP, suspended solids), an advanced run all eight of a reach
# series in its own order (NH3-N, Nitr-N, IORG-P, Phyt-C, CBOD, DissOx,
# ON-N, OP-P). The cell series gives the five of a basic run, which an
# advanced run maps onto its own constituents.
REACH_SOURCES = [
    # reach, series, flow (cfs), concentrations
    (2, "ps_effluent", 1.5, (2.0, 0.5, 8.0, 1.0, 15.0, 6.0, 1.5, 0.3)),
    (3, "ps_intake", -0.2, (0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0)),
]
CELL_SOURCE = (3, 2, "ps_cell_3_2.csv", 0.005, (1.0, 0.2, 4.0, 0.4, 10.0))
CELL_SOURCE_WEEK_START = (1999, 12, 25)  # the first of its five days on


def write_point_sources():
    """The point-source tables and their daily series.

    Every series begins before the start date so that positioning passes
    over records. Reach series are written in both layouts: dated lines
    (month/day/year, flow, a spare value, concentrations) named by
    pointsource_reach.csv, and the earlier build's list records (year,
    month, day, flow, concentrations) named by pointsource_reach_beta.csv,
    which takes the place of pointsource_reach.csv in a run of tavo-beta.
    The cell series holds list records (year, month, day, flow, five
    concentrations) in both builds.
    """
    tables = {"": [], "_beta": []}
    for reach, series, flow, concs in REACH_SOURCES:
        dated = ["Date,Flow,Spare,C1,C2,C3,C4,C5,C6,C7,C8"]
        listed = ["Year,Month,Day,Flow,C1,C2,C3,C4,C5,C6,C7,C8"]
        for n, (y, m, d) in enumerate(days(SERIES_FIRST, SERIES_LAST)):
            q = flow * (1.0 + 0.1 * math.sin(n / 5.0))  # a slow daily swing
            c = ",".join("%.3f" % x for x in concs)
            dated.append("%02d/%02d/%04d,%.4f,0,%s" % (m, d, y, q, c))
            listed.append("%d,%d,%d,%.4f,%s" % (y, m, d, q, c))
        write(series + ".csv", "\n".join(dated) + "\n")
        write(series + "_beta.csv", "\n".join(listed) + "\n")
        tables[""].append("%d,'%s.csv'\n" % (reach, series))
        tables["_beta"].append("%d,'%s_beta.csv'\n" % (reach, series))
    for suffix, lines in tables.items():
        write("pointsource_reach%s.csv" % suffix, "Reach,SeriesFile\n" + "".join(lines))

    i, j, name, flow, concs = CELL_SOURCE
    write("PointSource_Grid.csv", "I,J,SeriesFile\n%d,%d,'%s'\n" % (i, j, name))
    lines = ["Year,Month,Day,Flow,PN,PP,SN,SP,TSS"]
    week_start = len(list(days(SERIES_FIRST, CELL_SOURCE_WEEK_START))) - 1
    for n, (y, m, d) in enumerate(days(SERIES_FIRST, SERIES_LAST)):
        q = flow if (n - week_start) % 7 < 5 else 0.0
        lines.append("%d,%d,%d,%.4f,%s" % (y, m, d, q, ",".join("%.3f" % x for x in concs)))
    write(name, "\n".join(lines) + "\n")


if __name__ == "__main__":
    sys.exit(main())
