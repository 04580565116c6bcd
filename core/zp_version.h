#pragma once

// Version of the library and of every deliverable built on it.
inline constexpr const char* kZpLibraryVersion = "5.03";
