#include "DocumentFiles.h"

#include "Module1.h"

#include <QFile>
#include <QSaveFile>

namespace DocumentFiles {
namespace {

enum class Unscramble { No, Yes };

// A whole multiple of the scrambler's period, so that every chunk but the last
// starts where the pad starts, and small enough to be unscrambled while it is
// still in the cache the read just filled.
constexpr qint64 ReadChunk = qint64(Module1::P) * 1024;

ReadResult readWhole(const QString& path, Unscramble unscramble)
{
    ReadResult result;
    result.error.path = path;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        result.error.reason = file.errorString();
        return result;
    }
    // One buffer sized from the file's length, read in chunks that are
    // unscrambled as they arrive: the document is never held twice and its
    // bytes go through memory once. A file that grows while it is read (or
    // reports no length, like a pipe) is finished with readAll.
    const qint64 length = qMax<qint64>(file.size(), 0);
    QByteArray& bytes = result.bytes;
    bytes.resize(length);
    qint64 filled = 0;
    qint64 unscrambled = 0;
    const auto unscrambleUpTo = [&](qint64 end) {
        if (unscramble == Unscramble::Yes && end > unscrambled)
            Module1::CryptText(bytes.data() + unscrambled,
                               static_cast<std::size_t>(end - unscrambled));
        unscrambled = end;
    };
    while (filled < bytes.size()) {
        const qint64 got = file.read(bytes.data() + filled, qMin(ReadChunk, bytes.size() - filled));
        if (got <= 0)
            break;
        filled += got;
        unscrambleUpTo(filled - filled % Module1::P);
    }
    bytes.truncate(filled);
    if (filled == length && file.error() == QFileDevice::NoError)
        bytes.append(file.readAll());
    if (file.error() != QFileDevice::NoError) {
        result.error.reason = file.errorString();
        bytes.clear();
        return result;
    }
    unscrambleUpTo(bytes.size());
    result.ok = true;
    return result;
}

// A short write sets no error of its own: writing the rest either goes on or
// fails with the system's reason (a full disk, say), which the user is shown.
bool writeAll(QFileDevice& file, const char* data, qint64 size)
{
    while (size > 0) {
        const qint64 written = file.write(data, size);
        if (written <= 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

} // namespace

ReadResult readUnscrambled(const QString& path)
{
    return readWhole(path, Unscramble::Yes);
}

bool dropStoredLineEnd(QByteArray& unscrambled)
{
    if (unscrambled.size() < 2)
        return false;
    unscrambled.chop(2);
    return true;
}

ReadResult readSecuredDocument(const QString& path)
{
    ReadResult result = readUnscrambled(path);
    if (result.ok && !dropStoredLineEnd(result.bytes)) {
        result.ok = false;
        result.bytes.clear();
        result.error.kind = FileError::Kind::TooShort;
    }
    return result;
}

WriteResult writeSecuredDocument(const QString& path, QByteArray text)
{
    WriteResult result;
    result.error.path = path;
    QByteArray bytes = Module1::CryptText(std::move(text));
    // The line end goes out as a write of its own: appending it would copy the
    // whole document into a larger buffer.
    static constexpr char LineEnd[] = "\r\n";

    // Written beside the target and renamed over it, so an interrupted or failed
    // save leaves the previous document whole. A writable file in a directory
    // we cannot create files in is still saved, directly.
    QSaveFile file(path);
    file.setDirectWriteFallback(true);
    // Unbuffered: a write that fails must fail here, with its reason. Left in a
    // buffer, a small document would meet a full disk only when committed, and
    // the commit would go through with the file empty.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        result.error.reason = file.errorString();
        return result;
    }
    if (!writeAll(file, bytes.constData(), bytes.size()) || !writeAll(file, LineEnd, 2)) {
        result.error.reason = file.errorString();
        file.cancelWriting();
        return result;
    }
    if (!file.commit()) {
        result.error.reason = file.errorString();
        return result;
    }
    result.ok = true;
    return result;
}

ReadResult readPlainDocument(const QString& path)
{
    return readWhole(path, Unscramble::No);
}

} // namespace DocumentFiles
