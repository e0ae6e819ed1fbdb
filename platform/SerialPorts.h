#pragma once
// The serial ports the system has, for the choice of the serial-port button. No port is opened.

#include <string>
#include <vector>

//! The names of every serial port of the system, in the order of SortPortNames.
std::vector<std::string> SerialPortNames();

//! Orders port names as a sorted list box does: by text, ignoring case, so "COM10" comes before
//! "COM2".
void SortPortNames(std::vector<std::string> &names);
