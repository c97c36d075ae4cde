/*
 * Builds the redirect table once, on the first call, by expanding the list of platform calls so
 * that each name is paired with the address of its sim-prefixed counterpart.
 */
#include "simulator_imports.h"

#include "sim/entry_points.h"

namespace {

template <typename Function>
const void* entry(Function* function) {
    return reinterpret_cast<const void*>(function);
}

}  // namespace

const std::vector<ImportRedirect>& simulatorImports() {
    static const std::vector<ImportRedirect> imports = {
#define BRELDRAVO_REDIRECT_CALL(name, bytes, dll, result, parameters, arguments) \
    {#dll ".dll", #name, entry(&sim##name)},
        BRELDRAVO_PLATFORM_CALLS(BRELDRAVO_REDIRECT_CALL, BRELDRAVO_REDIRECT_CALL)
#undef BRELDRAVO_REDIRECT_CALL
    };
    return imports;
}
