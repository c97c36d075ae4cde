// The page's files, embedded into the tool at build time (see
// embed_assets.cmake): nothing is fetched at run time.
#pragma once

#include <cstddef>
#include <string_view>

namespace dravo::gui {

struct Asset {
    std::string_view path;  // "/app.js"
    std::string_view contentType;
    std::string_view body;
};

// The asset served at path; nullptr when there is none.
const Asset* findAsset(std::string_view path);

// The page's file a GET of path is answered with ("/" is the index).
inline const Asset* pageFile(std::string_view path) {
    return findAsset(path == "/" ? "/index.html" : path);
}

}  // namespace dravo::gui
