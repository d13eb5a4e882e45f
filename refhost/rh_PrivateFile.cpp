#include "rh_PrivateFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace tarnwick::refhost {

int PreparePrivateFile(const std::string& path, TExistingFile existing) {
  constexpr mode_t kOwnerOnly = S_IRUSR | S_IWUSR;
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kOwnerOnly);
  const bool created = fd >= 0;
  if (fd < 0 && errno == EEXIST) {
    if (existing == TExistingFile::Keep) return 0;
    fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  }
  if (fd < 0) return errno;
  // The umask may have taken bits from the mode asked for at creation; an existing file may
  // have had more.
  int failure = ::fchmod(fd, kOwnerOnly) == 0 ? 0 : errno;
  if (::close(fd) != 0 && failure == 0) failure = errno;
  if (failure != 0 && created) ::unlink(path.c_str());
  return failure;
}

}  // namespace tarnwick::refhost
