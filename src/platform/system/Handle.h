#pragma once

#include <memory>
#include <type_traits>

namespace ilumerio {

template <auto Free>
struct FreeWith {
    template <typename T>
    void operator()(T* object) const {
        if constexpr (std::is_invocable_v<decltype(Free), T*>) {
            Free(object);
        } else {
            Free(&object);
        }
    }
};

/// Owns an object of a C library: `Handle<FILE, fclose>`. `Free` may also take the pointer's address, as FFmpeg's do.
template <typename T, auto Free>
using Handle = std::unique_ptr<T, FreeWith<Free>>;

}  // namespace ilumerio
