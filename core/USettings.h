#pragma once
// The program's configuration: the bounds of an occultation's duration, in milliseconds. Loaded
// from the settings file beside the executable at start-up and written back at the end.

#include <atomic>
#include <cstdint>
#include <string>

//! Written by the user-interface thread, read by the trial thread; no lock joins the two.
extern std::atomic<int32_t> MinimalDuration;
extern std::atomic<int32_t> MaximalDuration;
//! The settings file: the executable's path with the extension ".ini".
extern std::string IniFileName;

void LoadSettings();
//! Throws EIniFileException when the file cannot be written; stops at the first key that fails.
void SaveSettings();

//! Start-up step: names the settings file after the executable and loads the bounds.
void USettingsInitialization();
//! The same on a given settings file (tests).
void USettingsInitialization(const std::string &iniFileName);
//! Shut-down step: saves the bounds, then releases the settings file, also when the save throws.
void USettingsFinalization();
