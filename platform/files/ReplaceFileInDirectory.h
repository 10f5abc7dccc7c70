#pragma once

#include <string>

/// Puts content into the file name (a plain name) in the real directory in one step: written to
/// a new temporary beside it (created exclusively, never through a link), synced, given mode
/// 0644 and renamed over name, which replaces a symbolic link or any other file there rather than
/// following it. A reader sees the old file or the whole new one, never a part. False when the
/// directory cannot be opened or a step fails; the temporary is then removed.
bool ReplaceFileInDirectory(const std::string& directory, const std::string& name,
                            const std::string& content);
