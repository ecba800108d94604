/*
 * Passes requests for surfaces to the process-wide provider, holding a reference of its own so
 * that a provider replaced meanwhile lives until the call returns.
 */
#include "platform/graph/Surface.h"

#include "platform/graph/Replaceable.h"

namespace ilumerio::graph {
namespace {

Replaceable<SurfaceProvider> g_Provider;

}  // namespace

void SetSurfaceProvider(std::shared_ptr<SurfaceProvider> provider) {
    g_Provider.Set(std::move(provider));
}

std::unique_ptr<Surface> CreateSurface(uint32_t parent, const Rect& rect) {
    const auto provider = g_Provider.Get();
    return provider ? provider->CreateSurface(parent, rect) : nullptr;
}

}  // namespace ilumerio::graph
