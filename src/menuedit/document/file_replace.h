#pragma once

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "menuedit/document/outcome.h"

namespace document {

// One file of a save: where it goes, what it holds, and the message for a file that
// cannot be created.
struct NewFile {
  std::filesystem::path target;
  std::string bytes;
  const char* open_error;
};

// Replaces every target with its bytes, all of them or none: the new files are complete on
// disk before the first is put in place, and while they are put in place the old ones stay
// under a marked name, to be put back should a later one fail. A target must be one the user
// may write; one that is a symbolic link has the file it names replaced, beside that file.
// The new files have no name until complete where the file system allows; elsewhere they are
// written under a name that marks them as ours, and what a killed save left behind is removed
// at the next save into that folder.
// A failure's reason is what the system said; a file that cannot be created (or may not be
// written) also gets its open error as the message.
Outcome replace_files(const std::vector<NewFile>& files);

// The name prefixes of our new files and of the old files kept aside meanwhile.
inline constexpr const char* TEMPORARY_PREFIX = ".norvane-save.";
inline constexpr const char* KEPT_PREFIX = ".norvane-old.";

// The system calls by which files are replaced, in one table, so that a test can make any of
// them fail.
struct ReplaceCalls {
  int (*open)(const char* path, int flags, mode_t mode);
  int (*mkostemp)(char* name, int flags);
  ssize_t (*read)(int fd, void* bytes, std::size_t size);
  ssize_t (*write)(int fd, const void* bytes, std::size_t size);
  int (*fchmod)(int fd, mode_t mode);
  int (*fsync)(int fd);
  int (*close)(int fd);
  int (*linkat)(int from_dir, const char* from, int to_dir, const char* to, int flags);
  int (*rename)(const char* from, const char* to);
  int (*unlink)(const char* path);
};

// The system's own.
extern ReplaceCalls replace_calls;

}  // namespace document
