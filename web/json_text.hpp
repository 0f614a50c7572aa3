#pragma once
// A small JSON writer for the results handed from the WebAssembly core to
// JavaScript: objects, arrays, strings, integers and doubles, written in order.

#include <cmath>
#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/number_text.hpp"

namespace kalvenor::web {

class JsonText {
  public:
    JsonText& begin_object() { return open('{'); }
    JsonText& end_object() { return close('}'); }
    JsonText& begin_array() { return open('['); }
    JsonText& end_array() { return close(']'); }

    // The key of the next value in an object.
    JsonText& key(std::string_view name) {
        separate();
        quoted(name);
        text_ += ':';
        after_key_ = true;
        return *this;
    }

    JsonText& value(std::string_view s) {
        separate();
        quoted(s);
        return *this;
    }
    JsonText& value(const char* s) { return value(std::string_view(s)); }
    JsonText& value(bool b) {
        separate();
        text_ += b ? "true" : "false";
        return *this;
    }
    template <std::integral T>
    requires(!std::same_as<T, bool>) JsonText& value(T n) {
        separate();
        text_ += std::to_string(n);
        return *this;
    }
    // Read back exactly by JavaScript's own number parsing. JSON has no infinities
    // and no NaN: those are written as null.
    JsonText& value(double d) {
        separate();
        text_ += std::isfinite(d) ? shortest_text(d) : "null";
        return *this;
    }
    JsonText& null() {
        separate();
        text_ += "null";
        return *this;
    }
    template <typename T>
    JsonText& value(const std::optional<T>& v) {
        return v ? value(*v) : null();
    }

    const std::string& text() const { return text_; }

  private:
    JsonText& open(char c) {
        separate();
        text_ += c;
        first_ = true;
        return *this;
    }
    JsonText& close(char c) {
        text_ += c;
        first_ = false;
        return *this;
    }
    void separate() {
        if (after_key_) {
            after_key_ = false;
            return;
        }
        if (!first_) text_ += ',';
        first_ = false;
    }
    void quoted(std::string_view s) {
        static constexpr char kHex[] = "0123456789abcdef";
        text_ += '"';
        // Runs of characters that need no escape are copied whole: reports are long.
        std::size_t run = 0;
        for (std::size_t i = 0; i < s.size(); ++i) {
            const auto u = static_cast<unsigned char>(s[i]);
            if (u >= 0x20 && s[i] != '"' && s[i] != '\\') continue;  // UTF-8 passes as it is
            text_.append(s, run, i - run);
            run = i + 1;
            if (u < 0x20) {
                text_ += "\\u00";
                text_ += kHex[u >> 4];
                text_ += kHex[u & 0xF];
            } else {
                text_ += '\\';
                text_ += s[i];
            }
        }
        text_.append(s, run, s.size() - run);
        text_ += '"';
    }

    std::string text_;
    bool first_ = true;
    bool after_key_ = false;
};

}  // namespace kalvenor::web
