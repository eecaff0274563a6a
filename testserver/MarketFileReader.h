#pragma once
// The pieces the readers of the market file's sections share: the reader of
// attributes with the file's rules (numbers, texts in Windows-1251, lists) and
// the error that names the line.
#include <algorithm>
#include <charconv>
#include <functional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#include "common/TextBoundary.h"

namespace qxa {

namespace testserver {

namespace marketfile {

// What is wrong with the file, with its line.
struct FileError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Reader {
public:
    explicit Reader(std::string_view xml) : m_xml(xml) {}

    size_t LineOf(ptrdiff_t offset) const {
        if (offset < 0) return 0;
        const auto end = m_xml.begin() + std::min<size_t>(static_cast<size_t>(offset), m_xml.size());
        return 1 + static_cast<size_t>(std::count(m_xml.begin(), end, '\n'));
    }

    [[noreturn]] void Fail(const pugi::xml_node& node, const std::string& what) const {
        std::ostringstream s;
        s << "line " << LineOf(node.offset_debug()) << ": <" << node.name();
        if (const auto id = node.attribute("id")) s << " id=\"" << id.value() << "\"";
        s << ">: " << what;
        throw FileError(s.str());
    }

    // The element's attributes must all be among `known`.
    void Only(const pugi::xml_node& node, std::initializer_list<const char*> known) const {
        for (const auto& a : node.attributes()) {
            const std::string_view name = a.name();
            if (std::none_of(known.begin(), known.end(), [&](const char* k) { return name == k; }))
                Fail(node, "unknown attribute '" + std::string(name) + "'");
        }
        for (const auto& child : node.children()) {
            if (child.type() == pugi::node_element) Fail(child, "unexpected element");
        }
    }

    // An integer in [lo, hi], decimal or 0x hexadecimal; `fallback` when absent
    // and not required.
    int64_t Number(const pugi::xml_node& node, const char* name, int64_t lo, int64_t hi, bool required,
                   int64_t fallback = 0) const {
        const pugi::xml_attribute a = node.attribute(name);
        if (!a) {
            if (required) Fail(node, std::string("attribute '") + name + "' is required");
            return fallback;
        }
        int64_t v = 0;
        if (!ParseNumber(a.value(), v) || v < lo || v > hi) {
            Fail(node, std::string("attribute '") + name + "': '" + a.value() + "' is not a number from " +
                           std::to_string(lo) + " to " + std::to_string(hi));
        }
        return v;
    }

    // A text of at most `limit` Windows-1251 characters.
    std::string Text(const pugi::xml_node& node, const char* name, size_t limit, bool required = false) const {
        const pugi::xml_attribute a = node.attribute(name);
        if (!a && required) Fail(node, std::string("attribute '") + name + "' is required");
        const std::string utf8 = a.value();
        std::string text = Utf8ToCp1251(utf8);
        // The converter writes '?' for what the code page lacks.
        if (std::count(text.begin(), text.end(), '?') != std::count(utf8.begin(), utf8.end(), '?'))
            Fail(node, std::string("attribute '") + name + "' is not representable in Windows-1251");
        if (text.size() > limit) {
            Fail(node, std::string("attribute '") + name + "' is longer than " + std::to_string(limit) + " characters");
        }
        return text;
    }

    double Decimal(const pugi::xml_node& node, const char* name) const {
        const pugi::xml_attribute a = node.attribute(name);
        if (!a) return 0;
        const std::string_view s = a.value();
        double v = 0;
        const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        if (ec != std::errc() || end != s.data() + s.size() || s.empty())
            Fail(node, std::string("attribute '") + name + "': '" + a.value() + "' is not a number");
        return v;
    }

    // A list of `count` (or any number when 0) integers in [lo, hi], separated by spaces or commas.
    std::vector<int64_t> Numbers(const pugi::xml_node& node, const char* name, size_t count, int64_t lo,
                                 int64_t hi) const {
        std::vector<int64_t> out;
        std::string s = node.attribute(name).value();
        std::replace(s.begin(), s.end(), ',', ' ');
        std::istringstream words(s);
        std::string word;
        while (words >> word) {
            int64_t v = 0;
            if (!ParseNumber(word.c_str(), v) || v < lo || v > hi)
                Fail(node, std::string("attribute '") + name + "': '" + word + "' is not a number from " +
                               std::to_string(lo) + " to " + std::to_string(hi));
            out.push_back(v);
        }
        if (count != 0 && node.attribute(name) && out.size() != count)
            Fail(node, std::string("attribute '") + name + "' wants " + std::to_string(count) + " numbers");
        return out;
    }

    // Decimal, or hexadecimal with 0x.
    static bool ParseNumber(std::string_view s, int64_t& v) {
        int base = 10;
        if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
            s.remove_prefix(2);
            base = 16;
        }
        if (s.empty()) return false;
        const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, base);
        return ec == std::errc() && end == s.data() + s.size();
    }

private:
    std::string_view m_xml;
};

template <typename T>
T As(int64_t v) {
    return static_cast<T>(v);
}

// The records of one section, with their ids checked for repeats.
template <typename Id>
class Ids {
public:
    Ids(const Reader& r, const char* what) : m_r(r), m_what(what) {}
    void Add(const pugi::xml_node& node, Id id) {
        if (!m_ids.insert(id).second) m_r.Fail(node, std::string("repeats ") + m_what + " id " + std::to_string(id));
    }
    void Require(const pugi::xml_node& node, const char* attribute, Id id) const {
        if (!m_ids.count(id))
            m_r.Fail(node, std::string("attribute '") + attribute + "' names no " + m_what + " " + std::to_string(id));
    }

private:
    const Reader& m_r;
    const char* m_what;
    std::set<Id> m_ids;
};

// Each child of a section must be `item`.
inline void ForEach(const Reader& r, const pugi::xml_node& section, const char* item,
                    const std::function<void(const pugi::xml_node&)>& read) {
    for (const auto& e : section.children()) {
        if (e.type() != pugi::node_element) continue;
        if (std::string_view(e.name()) != item) r.Fail(e, std::string("unexpected element (<") + item + "> expected)");
        read(e);
    }
}

}  // namespace marketfile

}  // namespace testserver

}  // namespace qxa
