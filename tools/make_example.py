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
        "'basin','Bundled example basin',500.0,'Basic','12/20/1999','01/31/2000','evap.csv','-999','-999'\n",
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
    return 0


if __name__ == "__main__":
    sys.exit(main())
