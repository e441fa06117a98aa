#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velotrak {

// Writes a small text file whole (the rider's config file): the folders of
// `path` made when missing, the new bytes in a file of their own beside it,
// synced and renamed over it, so that a reader at any moment finds the old
// file or the new one, whole, never a part. A file that exists keeps its
// mode, and a symbolic link stays one: the file it names is replaced.
// Returns nothing, or the host's words for what failed ("PATH: Permission
// denied"); on a failure the old file stays as it was.
std::optional<std::string> replace_text_file(const std::string& path, std::string_view bytes);

}  // namespace velotrak
