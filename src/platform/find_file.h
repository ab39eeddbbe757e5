#pragma once

#include <optional>
#include <string>

#include "platform/file_system.h"

namespace piyomaru {

/// The regular file that `path` names. When nothing has that exact name, a
/// regular file of the same name without regard to ASCII case in the same
/// directory (files copied from DOS disks carry names such as PIYOMARU.DAT),
/// the first in byte order. Nothing when `path` names something that is not
/// a regular file, or no such file exists.
std::optional<std::string> findFileIgnoringCase(FileSystem& fileSystem, const std::string& path);

}  // namespace piyomaru
