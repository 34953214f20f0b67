/*
 * Keeps the process's one current backend in a plain, non-owning pointer that starts null.
 */
#include "engine/render/RenderBackend.h"

namespace eng {
namespace {

RenderBackend* currentBackend = nullptr;

} // namespace

RenderBackend* RenderBackend::current() {
    return currentBackend;
}
void RenderBackend::setCurrent(RenderBackend* backend) {
    currentBackend = backend;
}

} // namespace eng
