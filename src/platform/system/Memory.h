#pragma once

#include <cstddef>

namespace ilumerio {

/// Asks the system to back the whole 2 MiB pages that lie within the `size` bytes at `start` with large pages, so
/// that memory not yet touched there comes in one fault for each 2 MiB instead of one for each 4 KiB. Contents and
/// ownership stay as they are; where the system offers no large pages nothing changes.
void AdviseLargePages(void* start, size_t size);

/// Brings in the pages that lie within the `size` bytes at `start` at once, in one call rather than one fault for
/// each page as they are first written. Contents stay as they are.
void FaultInPages(void* start, size_t size);

}  // namespace ilumerio
