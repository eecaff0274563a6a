#pragma once
// The deepest element of a parsed document, found without recursion (the document
// under test may be deeper than a recursive walk could go).
#include <tinyxml.h>

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace testsupport {

inline size_t TreeDepth(const TiXmlNode& root) {
    size_t deepest = 0;
    std::vector<std::pair<const TiXmlNode*, size_t>> todo{{&root, 0}};
    while (!todo.empty()) {
        auto [node, depth] = todo.back();
        todo.pop_back();
        for (const TiXmlNode* c = node->FirstChild(); c; c = c->NextSibling()) {
            const size_t d = c->ToElement() ? depth + 1 : depth;
            deepest = std::max(deepest, d);
            todo.push_back({c, d});
        }
    }
    return deepest;
}

}  // namespace testsupport
