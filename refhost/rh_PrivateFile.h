// Files of the host that hold names and identity numbers (the database, the workbooks): only
// their owner may read or write them, whatever the umask of the process.
#pragma once

#include <string>

namespace tarnwick::refhost {

// What to do with a file that is already there.
enum class TExistingFile {
  Keep,     // leave it, content and mode, as it is (a database the user named)
  Private,  // take its mode to owner-only too: it is about to be written anew
};

// Makes sure `path` names a regular file with mode 0600 before a writer (SQLite, the workbook
// writer) opens it by name, so that no other user can read the content at any moment. A
// missing file is created empty; an existing one keeps its content, and its mode when told to.
// Answers 0, or the errno of the failure (the file is then as it was).
int PreparePrivateFile(const std::string& path, TExistingFile existing);

}  // namespace tarnwick::refhost
