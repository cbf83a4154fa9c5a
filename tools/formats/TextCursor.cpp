/*
 * Moves one position through a text word by word or line by line. SkipBlanksAndComment is the
 * shared first step; WordOnLine and RestOfLine stop at a newline or '#', and only SkipLine crosses
 * a newline and counts it in line_.
 */
#include "TextCursor.h"

namespace {

bool IsBlank(char c)
{
    // '\n' is left out because it ends a line, and only SkipLine crosses it.
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

}  // namespace

std::string_view WithoutByteOrderMark(std::string_view text)
{
    return text.substr(0, 3) == "\xEF\xBB\xBF" ? text.substr(3) : text;
}

void TextCursor::SkipBlanksAndComment()
{
    while (pos_ < text_.size() && IsBlank(text_[pos_]))
        ++pos_;
    // The comment is consumed up to, but not including, its '\n', so the caller's SkipLine still
    // counts that line.
    if (pos_ < text_.size() && text_[pos_] == '#')
        while (pos_ < text_.size() && text_[pos_] != '\n')
            ++pos_;
}

std::string_view TextCursor::WordOnLine()
{
    SkipBlanksAndComment();
    const std::size_t start = pos_;
    while (pos_ < text_.size() && !IsBlank(text_[pos_]) && text_[pos_] != '\n' &&
           text_[pos_] != '#')
        ++pos_;
    return text_.substr(start, pos_ - start);
}

std::string_view TextCursor::NextWord()
{
    for (;;) {
        std::string_view word = WordOnLine();
        // An empty word with text left means a blank or comment-only line, which is skipped.
        if (!word.empty() || AtEnd())
            return word;
        SkipLine();
    }
}

std::string_view TextCursor::RestOfLine()
{
    SkipBlanksAndComment();
    const std::size_t start = pos_;
    while (pos_ < text_.size() && text_[pos_] != '\n' && text_[pos_] != '#')
        ++pos_;
    std::size_t end = pos_;
    // Blanks before a comment or a trailing '\r' are trimmed: "name  # c" gives "name".
    while (end > start && IsBlank(text_[end - 1]))
        --end;
    return text_.substr(start, end - start);
}

void TextCursor::SkipLine()
{
    while (pos_ < text_.size() && text_[pos_] != '\n')
        ++pos_;
    // A last line without '\n' leaves pos_ at the end and line_ unchanged.
    if (pos_ < text_.size()) {
        ++pos_;
        ++line_;
    }
}
