// A folder of the user's own at a name anyone could have taken first, as under the shared temporary
// folder: used only when it is a real folder (no link) that belongs to the user and that nobody else may
// write in, else replaced by a fresh one of the user's own beside it.
#pragma once

#include <filesystem>

namespace platform {

/// wanted when it is, or can be made, such a folder (made with mode 0700); else a new folder named
/// after it with a unique ending, made for this call. Throws std::runtime_error naming both places
/// and why neither served when no folder can be made at all.
std::filesystem::path privateFolder(const std::filesystem::path& wanted);

} // namespace platform
