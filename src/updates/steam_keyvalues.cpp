/*
 * Parses Valve KeyValues text into a keyvalues tree using one cursor over a string view.
 * read_section first moves the cursor to the line that opens the named section, then entry reads
 * that section recursively. skip_space, quoted and entry all advance the same offset, so each one
 * starts where the last stopped. Any malformed or cut-off text makes the whole read give nothing.
 */
#include "updates/steam_keyvalues.h"

#include <algorithm>

#include "base/ascii_case.h"

namespace {

bool same_key(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return ascii_lower(x) == ascii_lower(y); });
}

class reader {
public:
    explicit reader(std::string_view text) : text_(text) {}

    // Blanks, line ends and comments.
    void skip_space() {
        // A lone slash is no comment: the skip stops there, and the entry reading next fails on
        // it.
        while (at_ < text_.size()) {
            const char c = text_[at_];
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
                ++at_;
            } else if (text_.substr(at_, 2) == "//") {
                const std::size_t end = text_.find('\n', at_);
                at_ = end == std::string_view::npos ? text_.size() : end + 1;
            } else {
                return;
            }
        }
    }

    std::optional<std::string> quoted() {
        if (at_ >= text_.size() || text_[at_] != '"') return std::nullopt;
        std::string out;
        for (++at_; at_ < text_.size(); ++at_) {
            char c = text_[at_];
            if (c == '"') {
                ++at_;
                return out;
            }
            if (c == '\\' && at_ + 1 < text_.size()) {
                c = text_[++at_];
                if (c == 'n') c = '\n';
                if (c == 't') c = '\t';
            }
            out += c;
        }
        return std::nullopt;  // cut off inside a string
    }

    // An entry: a key, then its value or its section.
    std::optional<keyvalues> entry(int depth) {
        // Nesting deeper than 64 sections fails the read instead of recursing further.
        if (depth > 64) return std::nullopt;
        keyvalues read;
        std::optional<std::string> key = quoted();
        if (!key) return std::nullopt;
        read.key = std::move(*key);
        skip_space();
        if (at_ < text_.size() && text_[at_] == '"') {
            read.value = quoted();
            if (!read.value) return std::nullopt;
            return read;
        }
        if (at_ >= text_.size() || text_[at_] != '{') return std::nullopt;
        ++at_;
        for (;;) {
            skip_space();
            if (at_ >= text_.size()) return std::nullopt;  // cut off inside a section
            if (text_[at_] == '}') {
                ++at_;
                return read;
            }
            // Children are read one level deeper and kept in text order. The matching closing
            // brace ends this section and moves the cursor past it.
            std::optional<keyvalues> child = entry(depth + 1);
            if (!child) return std::nullopt;
            read.children.push_back(std::move(*child));
        }
    }

    // Onto the first line that starts with the quoted name and opens its section,
    // whatever lines come before it.
    bool to_section(std::string_view name) {
        const std::string quoted_name = "\"" + std::string(name) + "\"";
        // Only a line's start counts, after blanks and tabs, so a line where the name follows
        // another key is skipped. The brace may sit on a later line, because skip_space also
        // crosses line ends and comments.
        for (std::size_t line = 0; line < text_.size();) {
            at_ = line;
            while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t')) ++at_;
            const std::size_t start = at_;
            if (same_key(text_.substr(at_, quoted_name.size()), quoted_name)) {
                at_ += quoted_name.size();
                skip_space();
                if (at_ < text_.size() && text_[at_] == '{') {
                    // The cursor goes back to the quoted name, so entry reads it as the key.
                    at_ = start;
                    return true;
                }
            }
            const std::size_t end = text_.find('\n', line);
            if (end == std::string_view::npos) return false;
            line = end + 1;
        }
        return false;
    }

private:
    std::string_view text_;
    std::size_t at_ = 0;
};

}  // namespace

// An empty path gives this entry. Each key takes the first matching child, so a later duplicate is
// never reached, and a path through a value gives null.
const keyvalues* keyvalues::find(std::initializer_list<std::string_view> path) const {
    const keyvalues* at = this;
    for (const std::string_view key : path) {
        const auto found =
            std::ranges::find_if(at->children, [&](const keyvalues& child) { return same_key(child.key, key); });
        if (found == at->children.end()) return nullptr;
        at = &*found;
    }
    return at;
}

std::optional<keyvalues> read_section(std::string_view text, std::string_view name) {
    reader read(text);
    if (!read.to_section(name)) return std::nullopt;
    return read.entry(0);
}
