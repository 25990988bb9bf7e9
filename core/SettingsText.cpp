// SPDX-License-Identifier: GPL-3.0-or-later
#include "SettingsText.h"

#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <optional>

namespace SettingsText {
namespace {

// The INI syntax, as Qt's reader splits it: lines (a quoted part or a
// backslash may carry one over a line end), comments from a ";" that opens a
// line, sections, and "key=value" entries.

enum : unsigned char { Space = 1, Special = 2 };

constexpr std::array<unsigned char, 256> Traits = [] {
    std::array<unsigned char, 256> traits{};
    traits['\t'] = Space;
    traits[' '] = Space;
    traits['\n'] = Space | Special;
    traits['\r'] = Space | Special;
    traits['"'] = Special;
    traits[';'] = Special;
    traits['='] = Special;
    traits['\\'] = Special;
    return traits;
}();

unsigned char traitOf(char c)
{
    return Traits[static_cast<unsigned char>(c)];
}

struct Line {
    qsizetype start = 0;
    qsizetype length = 0;
    qsizetype equals = -1; // the first "=" outside quotes, or -1
};

// The next line from `pos`, which then stands past it. False at the end.
// Long for a reason shared by this file's readers and writers: each is one
// loop whose state lives in locals, in the order of the Qt reader or writer
// whose results it must match line for line; split, that state would be
// passed through every call and the two could no longer be read side by side.
bool nextLine(QByteArrayView data, qsizetype& pos, Line& line)
{
    const qsizetype size = data.size();
    bool inQuotes = false;
    line.equals = -1;
    qsizetype start = pos;
    while (start < size && (traitOf(data[start]) & Space))
        ++start;
    qsizetype i = start;
    while (i < size) {
        char ch = data[i];
        while (!(traitOf(ch) & Special)) {
            if (++i == size)
                goto lineEnd;
            ch = data[i];
        }
        ++i;
        if (ch == '=') {
            if (!inQuotes && line.equals == -1)
                line.equals = i - 1;
        } else if (ch == '\n' || ch == '\r') {
            if (i == start + 1) {
                ++start;
            } else if (!inQuotes) {
                --i;
                goto lineEnd;
            }
        } else if (ch == '\\') {
            if (i < size) {
                const char escaped = data[i++];
                if (i < size) {
                    const char next = data[i];
                    if ((escaped == '\n' && next == '\r') || (escaped == '\r' && next == '\n'))
                        ++i;
                }
            }
        } else if (ch == '"') {
            inQuotes = !inQuotes;
        } else { // ';'
            if (i == start + 1) {
                while (i < size && data[i] != '\n' && data[i] != '\r')
                    ++i;
                while (i < size && (traitOf(data[i]) & Space))
                    ++i;
                start = i;
            } else if (!inQuotes) {
                --i;
                goto lineEnd;
            }
        }
    }
lineEnd:
    pos = i;
    line.start = start;
    line.length = i - start;
    return line.length > 0;
}

int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// A key or section name as Qt reads it: "\" is the group separator "/",
// "%XX" and "%UXXXX" are characters, their digits read as Qt reads a number.
void unescapeKey(QByteArrayView written, QString& result)
{
    const QString decoded = QString::fromUtf8(written);
    const qsizetype size = decoded.size();
    qsizetype i = 0;
    while (i < size) {
        const QChar ch = decoded[i];
        if (ch == QLatin1Char('\\')) {
            result += QLatin1Char('/');
            ++i;
            continue;
        }
        if (ch != QLatin1Char('%') || i == size - 1) {
            result += ch;
            ++i;
            continue;
        }
        int digits = 2;
        qsizetype first = i + 1;
        if (decoded[first] == QLatin1Char('U')) {
            ++first;
            digits = 4;
        }
        // Qt's own number reading, spaces, sign and "0x" included: "%U 025",
        // "%U+025" and "%U0x25" are all "%".
        bool ok = first + digits <= size;
        char16_t value = 0;
        if (ok)
            value = QStringView(decoded).sliced(first, digits).toUShort(&ok, 16);
        if (!ok) {
            result += QLatin1Char('%');
            ++i;
            continue;
        }
        result += QChar(value);
        i = first + digits;
    }
}

// Whether the key written as `written` is `wanted` once unescaped. Most keys
// need no unescaping, and are compared as they are.
bool keyIs(QByteArrayView written, QStringView wanted, QString& scratch)
{
    const bool plain = std::none_of(written.begin(), written.end(), [](char c) {
        return c == '%' || c == '\\' || static_cast<unsigned char>(c) >= 0x80;
    });
    if (plain)
        return QLatin1StringView(written.data(), written.size()) == wanted;
    scratch.resize(0);
    unescapeKey(written, scratch);
    return scratch == wanted;
}

void chopTrailingSpaces(QString& text, qsizetype limit)
{
    qsizetype n = text.size();
    while (n > limit && (text[n - 1] == QLatin1Char(' ') || text[n - 1] == QLatin1Char('\t')))
        --n;
    text.truncate(n);
}

// One part of a value as text: Qt writes a text that starts with "@" with a
// second "@" before it; any other "@..." is kept as it is written.
void appendPart(QString& text, const QString& part)
{
    if (part.startsWith(QLatin1String("@@")))
        text += QStringView(part).sliced(1);
    else
        text += part;
}

int octValue(char c)
{
    return c >= '0' && c <= '7' ? c - '0' : -1;
}

int hexValue(char c)
{
    return hexValue(QLatin1Char(c));
}

// A value as Qt's reader unescapes it (quotes, escapes, and commas outside
// quotes that split it into parts), as text: parts are joined again with ",".
// One loop, long for the reason given at nextLine().
QString unescapeValue(QByteArrayView written)
{
    static constexpr char Escapes[][2] = {{'a', '\a'}, {'b', '\b'},  {'f', '\f'}, {'n', '\n'},
                                          {'r', '\r'}, {'t', '\t'},  {'v', '\v'}, {'"', '"'},
                                          {'?', '?'},  {'\'', '\''}, {'\\', '\\'}};
    QString text;
    QString part;
    bool split = false;
    bool inQuotes = false;
    bool partQuoted = false;
    QStringDecoder fromUtf8(QStringDecoder::Utf8);
    const qsizetype size = written.size();
    qsizetype i = 0;
    qsizetype chopLimit = 0;

    const auto skipSpaces = [&] {
        while (i < size && (written[i] == ' ' || written[i] == '\t'))
            ++i;
    };
    // An escape "\x..." or "\ooo": its digits from `i` on.
    const auto numericEscape = [&](char16_t value, int (*digit)(char), int shift) {
        while (i < size) {
            const int d = digit(written[i]);
            if (d < 0)
                break;
            value = static_cast<char16_t>((value << shift) + d);
            ++i;
        }
        part += QChar(value);
    };

    // A value that ends within an escape keeps its trailing spaces.
    bool endsInEscape = false;
    skipSpaces();
    chopLimit = part.size();
    while (i < size) {
        const char ch = written[i];
        if (ch == '\\') {
            ++i;
            endsInEscape = i >= size;
            if (endsInEscape)
                break;
            const char escaped = written[i++];
            const auto named = std::find_if(std::begin(Escapes), std::end(Escapes),
                                            [&](const char* e) { return e[0] == escaped; });
            if (named != std::end(Escapes)) {
                part += QLatin1Char((*named)[1]);
                chopLimit = part.size();
                continue;
            }
            if (escaped == 'x') {
                endsInEscape = i >= size;
                if (endsInEscape)
                    break;
                if (hexValue(written[i]) >= 0) {
                    numericEscape(0, hexValue, 4);
                    chopLimit = part.size();
                    continue;
                }
            } else if (octValue(escaped) >= 0) {
                numericEscape(static_cast<char16_t>(octValue(escaped)), octValue, 3);
                chopLimit = part.size();
                continue;
            } else if (escaped == '\n' || escaped == '\r') {
                if (i < size) {
                    const char next = written[i];
                    if ((next == '\n' || next == '\r') && next != escaped)
                        ++i;
                }
            }
            chopLimit = part.size();
        } else if (ch == '"') {
            ++i;
            partQuoted = true;
            inQuotes = !inQuotes;
            if (!inQuotes) {
                skipSpaces();
                chopLimit = part.size();
            }
        } else if (ch == ',' && !inQuotes) {
            if (!partQuoted)
                chopTrailingSpaces(part, chopLimit);
            if (split)
                text += QLatin1Char(',');
            split = true;
            appendPart(text, part);
            part.clear();
            partQuoted = false;
            ++i;
            skipSpaces();
            chopLimit = 0;
        } else {
            qsizetype j = i + 1;
            while (j < size && written[j] != '\\' && written[j] != '"' && written[j] != ',')
                ++j;
            part += fromUtf8(written.sliced(i, j - i));
            i = j;
        }
    }
    if (!partQuoted && !endsInEscape)
        chopTrailingSpaces(part, chopLimit);
    if (split)
        text += QLatin1Char(',');
    appendPart(text, part);
    return text;
}

// A key as Qt's writer escapes it.
QByteArray escapedKey(QStringView key)
{
    static constexpr char Hex[] = "0123456789ABCDEF";
    QByteArray result;
    result.reserve(key.size() * 3 / 2);
    for (const QChar qch : key) {
        const char16_t ch = qch.unicode();
        if (ch == '/') {
            result += '\\';
        } else if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') ||
                   (ch >= '0' && ch <= '9') || ch == '_' || ch == '-' || ch == '.') {
            result += static_cast<char>(ch);
        } else if (ch <= 0xFF) {
            result += '%';
            result += Hex[ch / 16];
            result += Hex[ch % 16];
        } else {
            result += "%U";
            for (int shift = 12; shift >= 0; shift -= 4)
                result += Hex[(ch >> shift) & 0xF];
        }
    }
    return result;
}

// A text value as Qt's writer escapes it; one loop, for the reason given at
// nextLine().
QByteArray escapedValue(QStringView value)
{
    QString text = value.toString();
    if (text.startsWith(QLatin1Char('@')))
        text.prepend(QLatin1Char('@'));
    QByteArray result;
    bool needsQuotes = false;
    bool escapeNextIfHex = false;
    for (const QChar qch : text) {
        const char16_t ch = qch.unicode();
        if (ch == ';' || ch == ',' || ch == '=')
            needsQuotes = true;
        if (escapeNextIfHex && hexValue(qch) >= 0) {
            result += "\\x" + QByteArray::number(ch, 16);
            continue;
        }
        escapeNextIfHex = false;
        switch (ch) {
        case '\0':
            result += "\\0";
            escapeNextIfHex = true;
            break;
        case '\a':
            result += "\\a";
            break;
        case '\b':
            result += "\\b";
            break;
        case '\f':
            result += "\\f";
            break;
        case '\n':
            result += "\\n";
            break;
        case '\r':
            result += "\\r";
            break;
        case '\t':
            result += "\\t";
            break;
        case '\v':
            result += "\\v";
            break;
        case '"':
        case '\\':
            result += '\\';
            result += static_cast<char>(ch);
            break;
        default:
            if (ch <= 0x1F) {
                result += "\\x" + QByteArray::number(ch, 16);
                escapeNextIfHex = true;
            } else {
                result += QStringView(&qch, 1).toUtf8();
            }
        }
    }
    if (needsQuotes || result.startsWith(' ') || result.endsWith(' '))
        result = '"' + result + '"';
    return result;
}

// Past the line end at `pos` ("\n", "\r\n" or "\r"), if there is one.
qsizetype lineEndAfter(QByteArrayView text, qsizetype pos)
{
    const bool returnFirst = pos < text.size() && text[pos] == '\r';
    if (returnFirst)
        ++pos;
    if (pos < text.size() && text[pos] == '\n')
        ++pos;
    return pos;
}

// The line that records `key` = `value`, as Qt's writer spells it.
QByteArray entryLine(QStringView key, QStringView value)
{
    return escapedKey(key) + '=' + escapedValue(value);
}

// Where the lines of `text` start: past a UTF-8 byte order mark, which Qt's
// reader skips from 6.8 on. Earlier versions (Debian 12 has 6.4) take it for
// part of the first line, and refuse a store that opens with a heading; the
// store reads it as the later reader does, so that a store either release
// reads opens on both.
qsizetype textStart(QByteArrayView text)
{
    return text.startsWith("\xEF\xBB\xBF") ? 3 : 0;
}

// The line of `text`, from 1, where `pos` stands: every "\n", "\r\n" and
// lone "\r" before it ends one.
qsizetype lineNumberAt(QByteArrayView text, qsizetype pos)
{
    qsizetype number = 1;
    for (qsizetype i = 0; i < pos; ++i)
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n')))
            ++number;
    return number;
}

// Where a section added to `text` goes. At its end, unless its last line
// would carry on into what follows (a quote left open, a "\" at its end):
// then where its first heading starts, which no line before carries into, or
// -1 when it has none.
qsizetype newSectionPlace(QByteArrayView text)
{
    const QByteArray probe = text.toByteArray() + "\n[]\n";
    qsizetype pos = textStart(probe);
    qsizetype firstHeading = -1;
    Line line;
    Line last;
    while (nextLine(probe, pos, line)) {
        if (firstHeading < 0 && probe[line.start] == '[')
            firstHeading = line.start;
        last = line;
    }
    const bool probeIsALine = last.start == text.size() + 1 && last.length == 2;
    if (probeIsALine)
        return text.size();
    return firstHeading < text.size() ? firstHeading : -1;
}

} // namespace

// One pass over the lines, long for the reason given at nextLine().
Scan scan(QByteArrayView text, QStringView group, QStringView key, qsizetype maxLines)
{
    Scan result;
    const auto flawAt = [&](FileError::Flaw flaw, qsizetype at) {
        if (result.status == Status::Unparseable)
            return;
        result.status = Status::Unparseable;
        result.flaw = flaw;
        result.flawLine = lineNumberAt(text, at);
    };
    const QString ownSection = group.toString() + QLatin1Char('/');
    const QString wanted = ownSection + key.toString();

    QString section;        // as Qt names it: empty, or ending in "/"
    QString writtenSection; // as the text writes it
    bool sectionMayHold = !key.isEmpty();
    bool inOwnSection = false;
    bool headingJustRead = false;
    // Of the entry's lines, Qt's reader keeps the one of the last section by
    // name, and within a section the last.
    std::optional<QString> winnerSection;
    Line winnerLine;
    QString scratch;

    qsizetype pos = textStart(text);
    Line line;
    while (nextLine(text, pos, line)) {
        if (++result.lines > maxLines) {
            result.status = Status::TooManyLines;
            return result;
        }
        const QByteArrayView written = text.sliced(line.start, line.length);
        if (headingJustRead && inOwnSection && result.ownSectionStart < 0)
            result.ownSectionStart = line.start;
        headingJustRead = false;
        if (written.startsWith('[')) {
            qsizetype close = written.indexOf(']');
            if (close < 0) {
                flawAt(FileError::Flaw::UnclosedHeading, line.start);
                close = written.size();
            }
            const QByteArrayView name = written.sliced(1, close - 1).trimmed();
            writtenSection = QString::fromUtf8(name);
            section.clear();
            if (name.compare("general", Qt::CaseInsensitive) != 0) {
                if (name.compare("%general", Qt::CaseInsensitive) == 0)
                    section = QString::fromLatin1(name.sliced(1));
                else
                    unescapeKey(name, section);
                section += QLatin1Char('/');
            }
            sectionMayHold = !key.isEmpty() && wanted.startsWith(section);
            inOwnSection = section == ownSection;
            headingJustRead = true;
            continue;
        }
        if (line.equals < 0) {
            if (!written.startsWith(';'))
                flawAt(FileError::Flaw::NoEquals, line.start);
            continue;
        }
        if (!sectionMayHold)
            continue;
        const QByteArrayView writtenKey = written.first(line.equals - line.start).trimmed();
        if (!keyIs(writtenKey, QStringView(wanted).sliced(section.size()), scratch))
            continue;
        const qsizetype start = line.start;
        result.entryLines.append({start, line.length, lineEndAfter(text, start + line.length)});
        if (inOwnSection)
            result.ownLine = result.entryLines.size() - 1;
        if (!winnerSection || !(section < *winnerSection)) {
            winnerSection = section;
            winnerLine = line;
            result.entry.writtenKey = QString::fromUtf8(writtenKey);
            result.entry.writtenSection = writtenSection;
        }
    }
    if (headingJustRead && inOwnSection && result.ownSectionStart < 0)
        result.ownSectionStart = text.size();
    if (winnerSection) {
        result.entry.present = true;
        result.entry.value = unescapeValue(text.sliced(
            winnerLine.equals + 1, winnerLine.start + winnerLine.length - winnerLine.equals - 1));
    }
    return result;
}

QByteArray withEntry(QByteArrayView text, const Scan& scanned, QStringView group, QStringView key,
                     QStringView value, qsizetype* addedLines)
{
    qsizetype added = 1;
    const QByteArray line = entryLine(key, value);
    const bool endsLine = text.isEmpty() || text.endsWith('\n') || text.endsWith('\r');
    // Each change replaces [from, to) with `bytes`; none overlap.
    struct Change {
        qsizetype from;
        qsizetype to;
        QByteArray bytes;
    };
    QList<Change> changes;
    for (qsizetype n = 0; n < scanned.entryLines.size(); ++n) {
        const Scan::EntryLine& at = scanned.entryLines[n];
        // The entry's own line is rewritten and keeps its line end; any other
        // goes with its line end.
        if (n == scanned.ownLine)
            changes.append({at.start, at.start + at.length, line});
        else
            changes.append({at.start, at.end, {}});
    }
    if (scanned.ownLine < 0 && scanned.ownSectionStart >= 0) {
        const qsizetype at = scanned.ownSectionStart;
        const bool lineBefore = at == text.size() && !endsLine;
        changes.append({at, at, (lineBefore ? "\n" : "") + line + '\n'});
    } else if (scanned.ownLine < 0) {
        const QByteArray section = '[' + escapedKey(group) + "]\n" + line + '\n';
        const qsizetype at = newSectionPlace(text);
        added = 2;
        if (at == text.size()) {
            changes.append({at, at, (endsLine ? "" : "\n") + section});
        } else if (at >= 0) {
            changes.append({at, at, section});
        } else {
            // What the text holds before any heading stays in the root section.
            const qsizetype start = textStart(text);
            changes.append({start, start, section + "[General]\n"});
            added = 3;
        }
    }
    if (addedLines)
        *addedLines = added;
    // An insertion comes before a line removed from the same place.
    std::stable_sort(changes.begin(), changes.end(), [](const Change& a, const Change& b) {
        return a.from < b.from || (a.from == b.from && a.to == a.from && b.to != b.from);
    });

    QByteArray result;
    result.reserve(text.size() + line.size() + group.size() + 8);
    qsizetype copied = 0;
    for (const Change& change : changes) {
        result += text.sliced(copied, change.from - copied);
        result += change.bytes;
        copied = change.to;
    }
    result += text.sliced(copied);
    return result;
}

} // namespace SettingsText
