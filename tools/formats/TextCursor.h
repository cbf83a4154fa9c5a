#pragma once
// Walks the words of a mesh text file held in memory. A word ends at white space or at '#',
// which starts a comment running to the end of its line (OFF and OBJ allow comments anywhere,
// including right after a number). Never reads past the end of the text.

#include <cstddef>
#include <string_view>

// text without the UTF-8 byte-order mark that some editors put before the first line.
std::string_view WithoutByteOrderMark(std::string_view text);

class TextCursor {
public:
    explicit TextCursor(std::string_view text) : text_(text) {}

    // The next word on the current line, or empty when the line (or the text) has no more.
    std::string_view WordOnLine();
    // The next word on this or any later line, or empty at the end of the text.
    std::string_view NextWord();
    // The rest of the current line up to a comment, without blanks at either end (names that
    // may contain spaces, such as OBJ material names); the line is left at its end.
    std::string_view RestOfLine();
    // Moves to the start of the next line, skipping whatever is left of this one.
    void SkipLine();

    bool AtEnd() const { return pos_ >= text_.size(); }
    // The 1-based line of the current position.
    long long Line() const { return line_; }
    // Bytes not yet read.
    std::size_t Remaining() const { return text_.size() - pos_; }

private:
    void SkipBlanksAndComment();

    std::string_view text_;
    std::size_t pos_ = 0;
    long long line_ = 1;
};
