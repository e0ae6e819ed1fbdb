#pragma once
// Files and the process's surroundings. Paths are byte strings (UTF-8) handed to POSIX as they
// are.

#include <string>

//! The full path of the running executable.
std::string ExecutablePath();

//! The folder named by the environment variable "temp" when it is set and not empty, otherwise
//! the system's temporary folder; without a trailing "/" (unless it is the root folder itself).
std::string TempFolder();

//! A fresh random GUID in its braced upper-case text form: {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}.
std::string CreateGUIDString();

//! Creates or truncates the file and writes bytes to it. Throws EFCreateError
//! "Cannot create file "<path>". <reason>" when it cannot be created, EWriteError when the
//! bytes cannot all be written.
void SaveBytesToFile(const std::string &path, const std::string &bytes);

//! Like SaveBytesToFile, but the file is replaced only once all of bytes are on disk: they go to a
//! temporary file in the same folder first, which then takes the file's place. On any failure the
//! file stays as it was and no temporary file is left. An existing file that cannot be opened for
//! writing is refused even where its folder would allow the replacement; it keeps its permission
//! bits. A symbolic link is written through, one whose target does not exist yet included: the
//! target is created, and the link stays as it is also when the target cannot be written.
void SaveBytesToFileAtomic(const std::string &path, const std::string &bytes);

//! Creates a new file readable by its owner only and writes bytes to it; fails with EFCreateError
//! when the path already exists (a symbolic link included). A failed write removes the file again.
void CreateFileExclusive(const std::string &path, const std::string &bytes);

//! Removes the file; false when it could not be removed.
bool DeleteFile(const std::string &path);
