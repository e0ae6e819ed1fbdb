#pragma once
// The main of a benchmark program that needs a QApplication: one that lives on main's stack, so
// that it goes before Qt's own statics do.

//! Runs the program's benchmarks inside a QApplication, on the offscreen platform unless
//! QT_QPA_PLATFORM says otherwise; returns main's status.
int RunBenchmarksInQtApplication(int argc, char **argv);
