// Size of the remote data area: the shared mapping the manager's shell
// creates for a remote controller, whose address reaches an instrument with
// command 109. Instruments that write a record of variable length into it
// keep that record within this size.
#pragma once

#include <cstddef>

inline constexpr std::size_t RemoteDataAreaSize = 0x10000000; // 256 MiB
