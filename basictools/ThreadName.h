#pragma once

#include <cstddef>
#include <string_view>

// The most a thread's name may hold where the system keeps the shortest
// names (Linux keeps 15 bytes and drops a longer name altogether).
inline constexpr std::size_t kMaxThreadNameLength = 15;

// Names the calling thread as debuggers and process lists show it, so that
// the plug-in's threads are told apart from the host's. A longer name is
// cut to kMaxThreadNameLength bytes, never inside a UTF-8 sequence.
void NameCurrentThread(std::string_view name) noexcept;
