// SPDX-License-Identifier: GPL-3.0-or-later
#include "DocumentFiles.h"

#include "FileReplace.h"
#include "Module1.h"
#include "RegularFile.h"

namespace DocumentFiles {
namespace {

enum class Unscramble { No, Yes };

// One buffer sized from the file's length, unscrambled chunk by chunk as it
// arrives, while the chunk is still in the cache the read just filled: the
// document is never held twice and its bytes go through memory once. Every
// chunk but the last is unscrambled up to a whole number of the scrambler's
// periods, so that the next one starts where the pad starts.
ReadResult readWhole(const QString& path, Unscramble unscramble)
{
    qint64 unscrambled = 0;
    const auto unscrambleUpTo = [&unscrambled](QByteArray& bytes, qint64 end) {
        if (end > unscrambled)
            Module1::CryptText(bytes.data() + unscrambled,
                               static_cast<std::size_t>(end - unscrambled));
        unscrambled = end;
    };
    RegularFile::Progress progress;
    if (unscramble == Unscramble::Yes)
        progress = [&](QByteArray& bytes, qint64 filled) {
            unscrambleUpTo(bytes, filled - filled % Module1::P);
        };
    ReadResult result = RegularFile::readWhole(path, RegularFile::MaxDocumentSize, progress);
    if (result.ok && unscramble == Unscramble::Yes)
        unscrambleUpTo(result.bytes, result.bytes.size());
    return result;
}

// The last two bytes of an unscrambled read, scrambled back: the file's stored
// line end as it is on disk.
QByteArray storedLineEnd(const QByteArray& unscrambled)
{
    QByteArray lineEnd = unscrambled.right(2);
    const auto first = static_cast<std::size_t>(unscrambled.size() - 2);
    for (std::size_t i = 0; i < 2; ++i)
        lineEnd[i] = static_cast<char>(lineEnd[i] ^ Module1::padByte(first + i));
    return lineEnd;
}

} // namespace

SecuredDocument readSecuredDocumentWithLineEnd(const QString& path)
{
    SecuredDocument document{readWhole(path, Unscramble::Yes), {}};
    ReadResult& text = document.text;
    if (!text.ok)
        return document;
    if (text.bytes.size() < 2) {
        text.ok = false;
        text.bytes.clear();
        text.error.kind = FileError::Kind::TooShort;
        return document;
    }
    document.lineEnd = storedLineEnd(text.bytes);
    text.bytes.chop(2);
    return document;
}

ReadResult readSecuredDocument(const QString& path)
{
    return readSecuredDocumentWithLineEnd(path).text;
}

WriteResult writeSecuredDocument(const QString& path, QByteArray text, QByteArrayView lineEnd,
                                 const FileReplace::BeforeItTakesThePlace& before)
{
    const QByteArray bytes = Module1::CryptText(std::move(text));
    // The line end goes out as a write of its own: appending it would copy the
    // whole document into a larger buffer.
    return FileReplace::writeWhole(path, {QByteArrayView(bytes), lineEnd}, before);
}

ReadResult readPlainDocument(const QString& path)
{
    return readWhole(path, Unscramble::No);
}

} // namespace DocumentFiles
