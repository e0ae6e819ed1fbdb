#include "platform/Files.h"

#include "platform/Exceptions.h"

#include <QUuid>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {

std::string Reason(int error)
{
    return std::system_category().message(error);
}

EFCreateError CreateError(const std::string &path, int error)
{
    return EFCreateError("Cannot create file \"" + path + "\". " + Reason(error));
}

EWriteError WriteError(const std::string &path, int error)
{
    return EWriteError("Cannot write to file \"" + path + "\". " + Reason(error));
}

//! 0 when every byte was written, otherwise the errno of the failure.
int WriteAll(int fd, const std::string &bytes)
{
    const char *data = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        // write may take fewer bytes than it is given: after 4 of 10 the loop goes on with the
        // other 6. An interrupted call wrote nothing and is repeated.
        const ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        data += written;
        left -= static_cast<size_t>(written);
    }
    return 0;
}

//! Owns a descriptor; Close reports what close(2) said, the destructor closes quietly.
class TFileHandle
{
public:
    explicit TFileHandle(int fd) : FFd(fd) { }
    ~TFileHandle()
    {
        if (FFd >= 0) {
            ::close(FFd);
        }
    }
    TFileHandle(const TFileHandle &) = delete;
    TFileHandle &operator=(const TFileHandle &) = delete;

    int Get() const { return FFd; }
    int Close()
    {
        const int fd = FFd;
        // Forgotten before the close, even one that fails, so the destructor cannot close the
        // number again after another thread has been given it.
        FFd = -1;
        return ::close(fd) == 0 ? 0 : errno;
    }

private:
    int FFd;
};

// "a.txt" gives ".", "/a.txt" gives "/" and "/x/a.txt" gives "/x".
std::string ParentFolder(const std::string &path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string RandomSuffix()
{
    std::random_device device;
    std::uniform_int_distribution<uint64_t> any;
    static constexpr char Hex[] = "0123456789abcdef";
    uint64_t bits = any(device);
    std::string suffix;
    for (int i = 0; i < 16; ++i, bits >>= 4) {
        suffix += Hex[bits & 0xf];
    }
    return suffix;
}

//! Where a write to path lands: path itself, or where its chain of symbolic links ends, which
//! need not exist yet. A relative link is read from the link's own folder.
std::string FinalTarget(const std::string &path)
{
    // The system's own limit on links followed in one lookup.
    constexpr int MaxLinks = 40;
    std::string target = path;
    for (int followed = 0;; ++followed) {
        struct stat info
        { };
        if (::lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            return target;
        }
        if (followed == MaxLinks) {
            throw CreateError(path, ELOOP);
        }
        std::error_code error;
        const std::string next = std::filesystem::read_symlink(target, error).string();
        if (error) {
            throw CreateError(path, error.value());
        }
        if (std::filesystem::path(next).is_absolute()) {
            target = next;
        } else {
            const size_t slash = target.find_last_of('/');
            target = slash == std::string::npos ? next : target.substr(0, slash + 1) + next;
        }
    }
}

// Makes a rename in the folder last through a power loss. Errors are ignored, as the file is
// already in place by then.
void SyncFolder(const std::string &folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

std::string ExecutablePath()
{
    std::error_code error;
    const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        throw Exception("Cannot find the path of the program's executable. " + error.message());
    }
    return path.string();
}

std::string TempFolder()
{
    std::string folder;
    // Environment names are case-sensitive here, so this reads "temp" and not "TEMP".
    const char *temp = std::getenv("temp");
    if (temp && *temp) {
        folder = temp;
    } else {
        std::error_code error;
        folder = std::filesystem::temp_directory_path(error).string();
        if (error || folder.empty()) {
            folder = "/tmp";
        }
    }
    // Callers can add "/" and a name: "/tmp//" becomes "/tmp", while the root "/" stays.
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    return folder;
}

std::string CreateGUIDString()
{
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper().toStdString();
}

void SaveBytesToFile(const std::string &path, const std::string &bytes)
{
    // O_TRUNC empties an existing file at once, so a later failure leaves it incomplete;
    // SaveBytesToFileAtomic keeps the old contents.
    TFileHandle file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (file.Get() < 0) {
        throw CreateError(path, errno);
    }
    if (const int error = WriteAll(file.Get(), bytes)) {
        throw WriteError(path, error);
    }
    // Closed by hand because some file systems report a failed write only at close, and the
    // destructor drops that result.
    if (const int error = file.Close()) {
        throw WriteError(path, error);
    }
}

void SaveBytesToFileAtomic(const std::string &path, const std::string &bytes)
{
    const std::string target = FinalTarget(path);

    // Renaming would replace a file that the user made read-only; refuse what we could not
    // write in place. O_NONBLOCK keeps a FIFO from blocking the check.
    bool exists = false;
    mode_t mode = 0;
    {
        TFileHandle existing(::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (existing.Get() >= 0) {
            struct stat info
            { };
            if (::fstat(existing.Get(), &info) != 0) {
                throw CreateError(path, errno);
            }
            if (!S_ISREG(info.st_mode)) {
                throw CreateError(path, EINVAL);
            }
            exists = true;
            mode = info.st_mode & 07777;
        } else if (errno != ENOENT) {
            throw CreateError(path, errno);
        }
    }

    const std::string folder = ParentFolder(target);
    std::string tempPath;
    int fd = -1;
    for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
        tempPath = folder + "/.velnara-save-" + RandomSuffix();
        // 0666 so that a new file gets the mode the umask allows, as a plain create would.
        fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) {
            break;
        }
    }
    if (fd < 0) {
        throw CreateError(path, errno);
    }
    TFileHandle file(fd);
    const auto fail = [&](int error) {
        ::unlink(tempPath.c_str());
        return WriteError(path, error);
    };
    if (exists && ::fchmod(file.Get(), mode) != 0) {
        throw fail(errno);
    }
    if (const int error = WriteAll(file.Get(), bytes)) {
        throw fail(error);
    }
    if (::fsync(file.Get()) != 0) {
        throw fail(errno);
    }
    if (const int error = file.Close()) {
        throw fail(error);
    }
    if (::rename(tempPath.c_str(), target.c_str()) != 0) {
        throw fail(errno);
    }
    SyncFolder(folder);
}

void CreateFileExclusive(const std::string &path, const std::string &bytes)
{
    // O_EXCL makes the open fail if the name exists, even as a link. Mode 0600 lets only the owner
    // read and write.
    TFileHandle file(
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (file.Get() < 0) {
        throw CreateError(path, errno);
    }
    int error = WriteAll(file.Get(), bytes);
    // The file is closed in either case, and the first error is the one reported.
    if (const int closeError = file.Close(); error == 0) {
        error = closeError;
    }
    // The exclusive open proves that this call created the file, so removing it cannot destroy an
    // earlier one.
    if (error) {
        ::unlink(path.c_str());
        throw WriteError(path, error);
    }
}

bool DeleteFile(const std::string &path)
{
    return ::unlink(path.c_str()) == 0;
}
