/*
 * Keeps the duration bounds in two atomics and copies them from and to one settings file object.
 * USettingsInitialization must run first: until it has created that object, and again after
 * USettingsFinalization, loading and saving throw.
 */
#include "core/USettings.h"

#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/IniFile.h"
#include "platform/TextConv.h"

#include <memory>

std::atomic<int32_t> MinimalDuration { 500 };
std::atomic<int32_t> MaximalDuration { 5000 };
std::string IniFileName;

namespace {

constexpr const char *Section = "duration";
constexpr const char *MinimalKey = "minimal";
constexpr const char *MaximalKey = "maximal";
// Fallbacks for LoadSettings, equal to the initial values of the two atomics; change them
// together.
constexpr int32_t DefaultMinimal = 500;
constexpr int32_t DefaultMaximal = 5000;

std::unique_ptr<TIniFile> IniFile;

TIniFile &OpenIniFile()
{
    if (!IniFile) {
        throw Exception("The settings file is not open");
    }
    return *IniFile;
}

} // namespace

void LoadSettings()
{
    const TIniFile &file = OpenIniFile();
    MinimalDuration = file.ReadInteger(Section, MinimalKey, DefaultMinimal);
    MaximalDuration = file.ReadInteger(Section, MaximalKey, DefaultMaximal);
}

void SaveSettings()
{
    TIniFile &file = OpenIniFile();
    file.WriteInteger(Section, MinimalKey, MinimalDuration);
    file.WriteInteger(Section, MaximalKey, MaximalDuration);
}

void USettingsInitialization()
{
    USettingsInitialization(ChangeFileExt(ExecutablePath(), ".ini"));
}

void USettingsInitialization(const std::string &iniFileName)
{
    IniFileName = iniFileName;
    IniFile = std::make_unique<TIniFile>(IniFileName);
    LoadSettings();
}

void USettingsFinalization()
{
    // Its destructor runs after SaveSettings has returned or thrown, so the file object is
    // released either way.
    struct TReleaseIniFile
    {
        ~TReleaseIniFile() { IniFile.reset(); }
    } release;
    SaveSettings();
}
