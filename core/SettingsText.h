// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FileResult.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>

// The text of a settings file, in the INI syntax Qt's settings classes read and
// write (sections, escaped keys, quoted and escaped values), read and changed
// here without them: every value is text. A value Qt would decode as a typed
// value ("@Variant(...)", "@ByteArray(...)", "@Rect(...)") stays the text it
// is; only the "@@" that Qt writes for a text starting with "@" is undone.
// The text is scanned once from start to end, holding nothing per line, so a
// scan takes time and memory in proportion to the text and no more.
namespace SettingsText {

// How a scan of a whole text ended.
enum class Status {
    Parsed,
    Unparseable,  // a line Qt's reader reports as a format error
    TooManyLines, // more lines than the scan was allowed
};

// One entry of a text: `group` and `key` name it as Qt's settings do
// ("Clorvane" and the key within it).
struct Entry {
    bool present = false;
    QString value;
    // The entry's key and section as the text writes them, for a message
    // that must point at the line.
    QString writtenKey;
    QString writtenSection;
};

// Where an entry's lines are, for a change.
struct Scan {
    Status status = Status::Parsed;
    qsizetype lines = 0;
    // For Unparseable: why, and the line of the text (from 1, counting every
    // line end) where the first line that does not parse starts.
    FileError::Flaw flaw = FileError::Flaw::None;
    qsizetype flawLine = 0;
    // The value Qt's reader would give for the entry (the last of its lines,
    // by Qt's order of sections).
    Entry entry;
    // Every line that holds the entry's key: where it starts, its length, and
    // where its line end ends.
    struct EntryLine {
        qsizetype start;
        qsizetype length;
        qsizetype end;
    };
    QList<EntryLine> entryLines;
    // Of those, the line of the group's own section that the change rewrites in
    // place, or -1.
    qsizetype ownLine = -1;
    // Where a new line of the group goes: the start of the first line after
    // the heading of its own section (the end of the text when the heading is
    // the last line), or -1 when the text has no such section.
    qsizetype ownSectionStart = -1;
};

// Scans `text` whole: its status, and the entry `group`/`key` when `key` is
// not empty. The scan stops as TooManyLines past `maxLines` lines.
Scan scan(QByteArrayView text, QStringView group, QStringView key, qsizetype maxLines);

// `text`, scanned as `scanned` for the same entry, with the entry set to
// `value`: its line in the group's own section rewritten in place, or a new
// line added to that section; every other line that held the entry is removed.
// A text with no such section gets one at its end, or, where its last line
// would carry on into what follows (a quote left open, a "\" at its end),
// before its first heading, or at its start with a "[General]" heading after
// it when it has none. All else is kept byte for byte. `addedLines`, when
// given, is set to the lines added.
QByteArray withEntry(QByteArrayView text, const Scan& scanned, QStringView group, QStringView key,
                     QStringView value, qsizetype* addedLines = nullptr);

} // namespace SettingsText
